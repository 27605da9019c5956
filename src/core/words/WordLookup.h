#pragma once
// Looking a word up on the service and judging the result page: the search
// address, the search box's own events and what a completed document means.

#include "words/WordPorts.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

class IdleReplay;
class SearchHistory;
class ServiceCatalogue;
class WordButtons;

// The machine identity sent with every search.
using IdentitySource = std::function<std::string()>;

// Result-page markers.
inline constexpr std::string_view kContentMarker = "<div class=content>";     // in the lower-cased HTML
inline constexpr std::string_view kNotFoundMarker = "没有找到相关";            // in the HTML as received
inline constexpr std::string_view kEmptyAudioMarker = "<h4 id=audioplayer></h4>";  // in the lower-cased HTML

class WordLookup {
public:
    WordLookup(SearchBox& searchBox, BrowserView& web, const ForegroundWindow& foreground,
               const ServiceCatalogue& catalogue, IdentitySource identity, std::string version,
               SearchHistory& history, WordButtons& buttons, IdleReplay& replay);

    // Navigates `web` to the search page for the box's text exactly as typed and
    // selects the whole text, so that the next key replaces it.
    void SearchWord();
    // The search page's address for `text`, as SearchWord asks for it.
    std::string SearchAddress(std::string_view text) const;

    void GotFocus();
    // Focus for the box only while the main window is in front.
    void MouseMove();

    // A document finished loading in `web`. During a replay it only arms the next
    // step. Otherwise a page of the service's search that shows an entry puts the
    // searched word into the box, enables the word buttons and records a valid word.
    // The word is the address text after the search prefix up to the first "&", with
    // the browser engine's %-escapes undone (UndoPercentEscapes): the word the
    // service looked up, as the user typed it.
    // A document without a readable body (nullopt) is no successful look-up.
    void DocumentComplete(const std::string& address, const std::optional<std::string>& bodyHtml);
    // A document of another view (the look-up pop-up) finished loading: judged and
    // recorded as a completed document of `web` is, whether or not a replay runs.
    void JudgeResultPage(const std::string& address, const std::optional<std::string>& bodyHtml);

private:
    void SelectWholeText();

    SearchBox& searchBox_;
    BrowserView& web_;
    const ForegroundWindow& foreground_;
    const ServiceCatalogue& catalogue_;
    IdentitySource identity_;
    std::string version_;
    SearchHistory& history_;
    WordButtons& buttons_;
    IdleReplay& replay_;
};

// `text` with its %-escapes undone where they stand for UTF-8 characters: "it%27s"
// gives "it's", "ice%20cream" "ice cream", "%E8%8B%B9%E6%9E%9C" "苹果". An escape
// that is part of no valid UTF-8 character ("%FF", a lone "%E8"), or that stands for
// a control character (a search box holds one line), stays as it is, and so does
// everything that is no escape ("+", a "%" without two hex digits).
std::string UndoPercentEscapes(std::string_view text);

// Number of UTF-16 code units of a UTF-8 text (the box's character count).
std::size_t Utf16Length(std::string_view utf8);

}  // namespace lexora
