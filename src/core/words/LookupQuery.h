#pragma once
// What a text from outside the search box (a command line, a selection, another
// process) may look up: one short line of real text, or nothing.

#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// The longest query, in characters (Unicode code points).
inline constexpr std::size_t kMaxQueryCharacters = 64;

// The query a text asks for: its first line with blanks, quotes and punctuation
// around it removed, cut to kMaxQueryCharacters. A tab inside the line counts as
// a blank. Nothing usable gives nullopt: invalid UTF-8 anywhere in the text, a
// control character or a replacement character (U+FFFD, where a decoder met bytes
// that were no text) in the line, a web address (which would go to the service as
// it is) or nothing left after the trimming.
std::optional<std::string> QueryFromText(std::string_view text);

}  // namespace lexora
