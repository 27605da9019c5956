#pragma once
// Letter case of ASCII letters only: the program's markers, names and words are
// ASCII, and every other byte (UTF-8 sequences included) must stay as it is.

#include <string>
#include <string_view>

namespace lexora {

constexpr char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        c = AsciiLower(c);
    }
    return lower;
}

}  // namespace lexora
