#pragma once
// Every address of the web service, built from one base URL. Values are inserted
// as they are: the service expects identity, version and searched word unescaped.

#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// The base URL built into the program, unless `overrideUrl` (the environment
// variable LEXORA_SERVICE_URL) names another one. A missing final "/" is added.
std::string ResolveServiceBaseUrl(const std::optional<std::string>& overrideUrl);

enum class ReportEvent { FirstRun, Start, Quit, Update };

// The event name as the service knows it ("fistrun" is the service's spelling).
std::string_view ReportEventName(ReportEvent event);

class ServiceCatalogue {
public:
    explicit ServiceCatalogue(std::string baseUrl);

    const std::string& BaseUrl() const { return baseUrl_; }  // also the online probe

    std::string ReportUrl(ReportEvent event, std::string_view identity, std::string_view version) const;
    std::string AdvertTextUrl() const;        // "cs/adtxt.txt"
    std::string VersionTextUrl() const;       // "/cs/ver.txt": the main program asks with two slashes
    std::string UpdaterVersionTextUrl() const;  // "cs/ver.txt"
    std::string MainPageUrl() const;          // "cs/main.asp"
    std::string AdvertPageUrl() const;        // "cs/ad.asp"
    std::string SearchPrefix() const;         // base URL + "cs/search.asp?w="
    std::string SearchUrl(std::string_view word, std::string_view identity, std::string_view version) const;
    std::string ProgramDownloadUrl() const;   // "down/lexoradict.exe"
    std::string ProgramSignatureUrl() const;  // "down/lexoradict.exe.sig"

private:
    std::string baseUrl_;
};

}  // namespace lexora
