#include "windows/WindowsAnsiCodec.h"

#include "windows/WideText.h"

#include <windows.h>

namespace lexora {
namespace {

constexpr UINT kCodePage = 936;

// Windows gives the code page's user-defined areas (0xAAA1 to 0xAFFE, 0xF8A1 to
// 0xFEFE, 0xA140 to 0xA7A0) the private-use characters U+E000 to U+E765; iconv
// maps them to nothing. They carry no agreed character, so here too they are no
// character, either way: the two backends agree on every byte pair and every
// character of the Basic Multilingual Plane.
bool IsPrivateUse(wchar_t c)
{
    return c >= 0xE000 && c <= 0xF8FF;
}

// One character of the code page (one byte, or a lead byte with its trail byte)
// as UTF-8; empty when the code page does not map exactly these bytes to one character.
std::string DecodeCharacter(std::string_view bytes)
{
    wchar_t wide[4];
    const int length = ::MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                             static_cast<int>(bytes.size()), wide, 4);
    // A pair read as two characters (a lead byte with a trail it does not take) is no pair.
    if (length != 1 || IsPrivateUse(wide[0])) return {};
    return Utf8FromWide(std::wstring_view(wide, 1));
}

// One UTF-8 sequence in the code page; empty when it is no valid UTF-8 or the code
// page has no code of its own for it (no look-alike stands in).
std::string EncodeCharacter(std::string_view utf8)
{
    wchar_t wide[4];
    const int wideLength = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                                 static_cast<int>(utf8.size()), wide, 4);
    if (wideLength <= 0 || IsPrivateUse(wide[0])) return {};
    char ansi[8];
    BOOL usedDefault = FALSE;
    const int length = ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, wideLength, ansi,
                                             static_cast<int>(sizeof ansi), "?", &usedDefault);
    if (length <= 0 || usedDefault) return {};
    return std::string(ansi, static_cast<std::size_t>(length));
}

}  // namespace

std::string WindowsAnsiCodec::DecodePair(std::uint8_t lead, std::uint8_t trail) const
{
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    const std::string text = DecodeCharacter(std::string_view(pair, 2));
    return text.empty() ? "?" : text;
}

std::string WindowsAnsiCodec::Decode(std::string_view ansi) const
{
    return DecodeAnsiText(ansi, DecodeCharacter);
}

std::string WindowsAnsiCodec::Encode(std::string_view utf8) const
{
    return EncodeAnsiText(utf8, EncodeCharacter);
}

}  // namespace lexora
