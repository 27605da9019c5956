/*
 * Sends the search box text to the service's search address. When a result page completes, it
 * judges from the page's address and body whether a word was found; if so, it writes the word from
 * the address back into the box, enables the word buttons and records valid words in the history.
 * During an auto-replay cycle a completed page only arms the next step. The helpers undo percent
 * escapes in the address's word and count UTF-16 units for selecting the box's text.
 */
#include "words/WordLookup.h"

#include "base/AsciiText.h"
#include "base/Utf8.h"
#include "service/ServiceCatalogue.h"
#include "words/IdleReplay.h"
#include "words/SearchHistory.h"
#include "words/WordButtons.h"

#include <vector>

namespace lexora {

namespace {

bool IsControlCharacter(std::string_view bytes, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    // The lead 0xC2 followed by 0x80 to 0x9F encodes a C1 control; only reached for a complete
    // sequence, so the second byte exists.
    return lead < 0x20 || lead == 0x7F ||
           (lead == 0xC2 && static_cast<unsigned char>(bytes[at + 1]) < 0xA0);  // C0, DEL, C1
}

}  // namespace

std::string UndoPercentEscapes(std::string_view text)
{
    // Each byte the text stands for, with the text it came from ("%27" or the byte itself).
    std::string bytes;
    std::vector<std::string_view> sources;
    for (std::size_t i = 0; i < text.size();) {
        // A '%' followed by two hex digits is one escaped byte; otherwise the '%' is taken
        // literally.
        const int high = text[i] == '%' && i + 2 < text.size() ? AsciiHexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? AsciiHexValue(text[i + 2]) : -1;
        const std::size_t taken = low >= 0 ? 3 : 1;
        // "%27" yields the byte 0x27, with "%27" kept as its source.
        bytes += low >= 0 ? static_cast<char>(high * 16 + low) : text[i];
        sources.push_back(text.substr(i, taken));
        i += taken;
    }
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = static_cast<unsigned char>(bytes[at]) < 0x80 ? 1 : Utf8SequenceLength(bytes, at);
        // Bytes that form no valid sequence, and control characters, keep the text they were
        // written as ("%0A" stays "%0A"), while "%C3%A9" becomes the two bytes of é.
        const bool keepAsWritten = length == 0 || IsControlCharacter(bytes, at);
        const std::size_t taken = length == 0 ? 1 : length;
        // The whole sequence goes one way or the other, so a valid multi-byte character is never
        // split between escaped and decoded forms.
        for (std::size_t i = at; i < at + taken; ++i) {
            if (keepAsWritten) {
                decoded += sources[i];
            } else {
                decoded += bytes[i];
            }
        }
        at += taken;
    }
    return decoded;
}

std::size_t Utf16Length(std::string_view utf8)
{
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Counts only lead bytes: "é" (2 bytes) gives 1 unit, a four-byte character gives 2.
        if ((byte & 0xC0) != 0x80) {
            units += byte >= 0xF0 ? 2 : 1;  // four-byte sequences need a surrogate pair
        }
    }
    return units;
}

WordLookup::WordLookup(SearchBox& searchBox, BrowserView& web, const ForegroundWindow& foreground,
                       const ServiceCatalogue& catalogue, IdentitySource identity, std::string version,
                       SearchHistory& history, WordButtons& buttons, IdleReplay& replay)
    : searchBox_(searchBox),
      web_(web),
      foreground_(foreground),
      catalogue_(catalogue),
      identity_(std::move(identity)),
      version_(std::move(version)),
      history_(history),
      buttons_(buttons),
      replay_(replay)
{
}

void WordLookup::SearchWord()
{
    web_.Navigate(SearchAddress(searchBox_.Text()));
    SelectWholeText();
}

std::string WordLookup::SearchAddress(std::string_view text) const
{
    return catalogue_.SearchUrl(text, identity_(), version_);
}

void WordLookup::GotFocus()
{
    SelectWholeText();
}

void WordLookup::MouseMove()
{
    // Only when the main window is in front, so the pointer passing over a background window does
    // not take focus.
    if (foreground_.IsMainWindowInFront()) {
        searchBox_.GiveFocus();
    }
}

void WordLookup::DocumentComplete(const std::string& address, const std::optional<std::string>& bodyHtml)
{
    // During a cycle pages are neither judged nor recorded.
    if (replay_.IsAutoPlaying()) {
        replay_.ArmNextStep();
        return;
    }
    JudgeResultPage(address, bodyHtml);
}

void WordLookup::JudgeResultPage(const std::string& address, const std::optional<std::string>& bodyHtml)
{
    const std::string prefix = catalogue_.SearchPrefix();
    const std::size_t prefixAt = address.find(prefix);
    // The not-found marker is matched in the body's own case, the content marker below in ASCII
    // lower case.
    if (!bodyHtml || prefixAt == std::string::npos || bodyHtml->find(kNotFoundMarker) != std::string::npos) {
        return;
    }
    const std::string lowerHtml = AsciiLower(*bodyHtml);
    if (lowerHtml.find(kContentMarker) == std::string::npos) {
        return;
    }
    // The word runs from just after the search prefix to the first '&', or to the end of the
    // address.
    std::string_view rest = std::string_view(address).substr(prefixAt + prefix.size());
    const std::string word = UndoPercentEscapes(rest.substr(0, rest.find('&')));

    searchBox_.SetText(word);
    // Previous-word needs something to step back to; next-word is enabled on any judged page.
    if (!history_.IsEmpty()) {
        buttons_.Enable(WordButton::Previous);
    }
    buttons_.Enable(WordButton::Next);
    if (!IsValidWord(word)) {
        return;  // shown, not recorded
    }
    // The empty-audio flag comes from the lower-cased body; a new word moves the cursor and is
    // saved.
    history_.AddToHistory(word, lowerHtml.find(kEmptyAudioMarker) != std::string::npos);
}

void WordLookup::SelectWholeText()
{
    // The end is given in UTF-16 units, as Utf16Length counts them, not in bytes.
    searchBox_.SetSelection(0, Utf16Length(searchBox_.Text()));
}

}  // namespace lexora
