#pragma once
// The service's HTML pages, in Simplified Chinese and UTF-8. The fixed pages are
// built once; the home page is the clients' online probe (every 3 s per client).

#include <string>
#include <string_view>

#include "index/ChineseLookup.h"
#include "index/WordLookup.h"
#include "speech/Pronouncer.h"

namespace lexora {

std::string HtmlEscape(std::string_view text);
// Every byte but letters, digits and "-._~" as %XX, for a query value.
std::string PercentEncode(std::string_view text);

class PageRenderer {
public:
    // `notice`: the data sources' attribution and licences, shown on the home page.
    explicit PageRenderer(std::string_view notice);

    const std::string& HomePage() const { return homePage_; }
    const std::string& MainPage() const { return mainPage_; }      // for a view of about 500 × 157 pixels
    const std::string& AdvertPage() const { return advertPage_; }  // for a view of about 500 × 60 pixels

    // Holds "<div class=content>", the marker the program recognises a dictionary entry
    // by, and the audio-player heading "<h4 id=audioplayer>": with the searched form's
    // phonetic symbols and play buttons when `symbols` are known, empty otherwise.
    std::string ResultPage(const LookupResult& result, const std::optional<PhoneticSymbols>& symbols) const;
    // A Chinese word with its readings (pinyin, English equivalents), or a phrase word by
    // word. Holds "<div class=content>" too, and no audio-player heading. Equivalents that
    // `english` answers are links to their result pages.
    std::string ChineseResultPage(const ChineseAnswer& answer, const WordLookup& english) const;
    // Holds "没有找到相关" and no content block; `suggestions` as links, best first.
    std::string NotFoundPage(std::string_view word, const std::vector<std::string>& suggestions = {}) const;
    std::string ErrorPage(int status, std::string_view message) const;

private:
    std::string homePage_;
    std::string mainPage_;
    std::string advertPage_;
};

}  // namespace lexora
