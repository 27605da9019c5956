#pragma once
// UTF-8, the program's text inside, to and from UTF-16, the text of the system's
// wide-character functions. Bytes that are no UTF-8 become U+FFFD.

#include <string>
#include <string_view>

namespace lexora {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace lexora
