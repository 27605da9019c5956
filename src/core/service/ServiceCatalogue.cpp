#include "service/ServiceCatalogue.h"

#ifndef LEXORA_BUILTIN_SERVICE_URL
#error "LEXORA_BUILTIN_SERVICE_URL must be defined by the build"
#endif

namespace lexora {

std::string ResolveServiceBaseUrl(const std::optional<std::string>& overrideUrl)
{
    std::string url = overrideUrl && !overrideUrl->empty() ? *overrideUrl : std::string(LEXORA_BUILTIN_SERVICE_URL);
    if (url.empty() || url.back() != '/') {
        url += '/';
    }
    return url;
}

std::string_view ReportEventName(ReportEvent event)
{
    switch (event) {
    case ReportEvent::FirstRun:
        return "fistrun";
    case ReportEvent::Start:
        return "start";
    case ReportEvent::Quit:
        return "quit";
    case ReportEvent::Update:
        return "update";
    }
    return {};
}

ServiceCatalogue::ServiceCatalogue(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}

std::string ServiceCatalogue::ReportUrl(ReportEvent event, std::string_view identity, std::string_view version) const
{
    std::string url = baseUrl_ + "cs/sendinfo.asp?a=";
    url += ReportEventName(event);
    url += "&hs=";
    url += identity;
    url += "&v=";
    url += version;
    return url;
}

std::string ServiceCatalogue::AdvertTextUrl() const { return baseUrl_ + "cs/adtxt.txt"; }
std::string ServiceCatalogue::VersionTextUrl() const { return baseUrl_ + "/cs/ver.txt"; }
std::string ServiceCatalogue::UpdaterVersionTextUrl() const { return baseUrl_ + "cs/ver.txt"; }
std::string ServiceCatalogue::MainPageUrl() const { return baseUrl_ + "cs/main.asp"; }
std::string ServiceCatalogue::AdvertPageUrl() const { return baseUrl_ + "cs/ad.asp"; }
std::string ServiceCatalogue::SearchPrefix() const { return baseUrl_ + "cs/search.asp?w="; }
std::string ServiceCatalogue::ProgramDownloadUrl() const { return baseUrl_ + "down/lexoradict.exe"; }
std::string ServiceCatalogue::ProgramSignatureUrl() const { return baseUrl_ + "down/lexoradict.exe.sig"; }

std::string ServiceCatalogue::SearchUrl(std::string_view word, std::string_view identity,
                                        std::string_view version) const
{
    std::string url = SearchPrefix();
    url += word;
    url += "&hs=";
    url += identity;
    url += "&v=";
    url += version;
    return url;
}

}  // namespace lexora
