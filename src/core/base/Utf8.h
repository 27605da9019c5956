#pragma once
// Checking UTF-8 where text comes from outside (settings files, addresses).

#include <cstddef>
#include <string_view>

namespace lexora {

// Length of the well-formed multi-byte UTF-8 sequence at `at`, or 0 when the bytes
// there are not one (an ASCII byte, a stray continuation, an overlong form, a
// surrogate, beyond U+10FFFF, cut off).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// How many bytes a sequence starting with `lead` claims by its lead byte alone: 2 to
// 4, or 1 for an ASCII byte and a byte that leads nothing. The code page converters
// step over a sequence by it, so that a bad sequence becomes one "?".
std::size_t Utf8LeadLength(unsigned char lead);

}  // namespace lexora
