#include "words/WordLookup.h"

#include "base/AsciiText.h"
#include "service/ServiceCatalogue.h"
#include "words/IdleReplay.h"
#include "words/SearchHistory.h"
#include "words/WordButtons.h"

namespace lexora {

std::size_t Utf16Length(std::string_view utf8)
{
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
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
    web_.Navigate(catalogue_.SearchUrl(searchBox_.Text(), identity_(), version_));
    SelectWholeText();
}

void WordLookup::GotFocus()
{
    SelectWholeText();
}

void WordLookup::MouseMove()
{
    if (foreground_.IsMainWindowInFront()) {
        searchBox_.GiveFocus();
    }
}

void WordLookup::DocumentComplete(const std::string& address, const std::optional<std::string>& bodyHtml)
{
    if (replay_.IsAutoPlaying()) {
        replay_.ArmNextStep();
        return;
    }
    const std::string prefix = catalogue_.SearchPrefix();
    const std::size_t prefixAt = address.find(prefix);
    if (!bodyHtml || prefixAt == std::string::npos || bodyHtml->find(kNotFoundMarker) != std::string::npos) {
        return;
    }
    const std::string lowerHtml = AsciiLower(*bodyHtml);
    if (lowerHtml.find(kContentMarker) == std::string::npos) {
        return;
    }
    std::string word = address.substr(prefixAt + prefix.size());
    word = word.substr(0, word.find('&'));

    searchBox_.SetText(word);
    if (!history_.IsEmpty()) {
        buttons_.Enable(WordButton::Previous);
    }
    buttons_.Enable(WordButton::Next);
    if (!IsValidWord(word)) {
        return;  // shown, not recorded
    }
    history_.AddToHistory(word, lowerHtml.find(kEmptyAudioMarker) != std::string::npos);
}

void WordLookup::SelectWholeText()
{
    searchBox_.SetSelection(0, Utf16Length(searchBox_.Text()));
}

}  // namespace lexora
