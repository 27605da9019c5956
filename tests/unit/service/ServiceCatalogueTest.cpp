/*
 * Checks that ServiceCatalogue builds each service address by appending a fixed path and query to
 * its base URL. It also checks that the base is the built-in one unless an override is given, and
 * that an override is normalised the way the embedded browser writes a completed document's
 * address, so search-prefix matching against completed addresses holds.
 */
#include "service/ServiceCatalogue.h"

#include <gtest/gtest.h>

namespace lexora {
namespace {

// The base ends in '/', so paths such as "cs/main.asp" are appended with no separator added.
const ServiceCatalogue kService("http://dict.example/");

TEST(ServiceCatalogueTest, AddressesFollowTheBaseUrlDirectly)
{
    EXPECT_EQ(kService.BaseUrl(), "http://dict.example/");
    EXPECT_EQ(kService.MainPageUrl(), "http://dict.example/cs/main.asp");
    EXPECT_EQ(kService.AdvertPageUrl(), "http://dict.example/cs/ad.asp");
    EXPECT_EQ(kService.AdvertTextUrl(), "http://dict.example/cs/adtxt.txt");
    // The version text address has a second slash after the base, and the updater's does not; both
    // forms are fixed here.
    EXPECT_EQ(kService.VersionTextUrl(), "http://dict.example//cs/ver.txt");
    EXPECT_EQ(kService.UpdaterVersionTextUrl(), "http://dict.example/cs/ver.txt");
    EXPECT_EQ(kService.ProgramDownloadUrl(), "http://dict.example/down/lexoradict.exe");
    EXPECT_EQ(kService.ManifestUrl(), "http://dict.example/down/lexoradict.manifest");
    EXPECT_EQ(kService.ManifestSignatureUrl(), "http://dict.example/down/lexoradict.manifest.sig");
}

TEST(ServiceCatalogueTest, ReportsCarryEventIdentityAndVersionUnescaped)
{
    EXPECT_EQ(kService.ReportUrl(ReportEvent::Start, "WD-WCAV12345678", "1.0.25"),
              "http://dict.example/cs/sendinfo.asp?a=start&hs=WD-WCAV12345678&v=1.0.25");
    EXPECT_EQ(kService.ReportUrl(ReportEvent::Quit, "", "1.0.25"),
              "http://dict.example/cs/sendinfo.asp?a=quit&hs=&v=1.0.25");
    EXPECT_EQ(kService.ReportUrl(ReportEvent::FirstRun, "X", "0.9.916"),
              "http://dict.example/cs/sendinfo.asp?a=fistrun&hs=X&v=0.9.916");
    // Values go into the query unescaped, so a space and a '&' in the identity appear raw.
    EXPECT_EQ(kService.ReportUrl(ReportEvent::Update, "a b&c", "1.1.916"),
              "http://dict.example/cs/sendinfo.asp?a=update&hs=a b&c&v=1.1.916");
}

TEST(ServiceCatalogueTest, SearchAddressKeepsTheWordAsTyped)
{
    EXPECT_EQ(kService.SearchUrl("it's", "X", "1.2.3"), "http://dict.example/cs/search.asp?w=it's&hs=X&v=1.2.3");
    EXPECT_EQ(kService.SearchUrl("", "", "1.2.3"), "http://dict.example/cs/search.asp?w=&hs=&v=1.2.3");
    EXPECT_EQ(kService.SearchPrefix(), "http://dict.example/cs/search.asp?w=");
}

// Both nullopt and an empty string select LEXORA_BUILTIN_SERVICE_URL. An override gains a trailing
// '/', its scheme and host are lowercased, and a default port is dropped.
TEST(ServiceCatalogueTest, BaseUrlIsBuiltInUnlessOverridden)
{
    EXPECT_EQ(ResolveServiceBaseUrl(std::nullopt), LEXORA_BUILTIN_SERVICE_URL);
    EXPECT_EQ(ResolveServiceBaseUrl(std::string()), LEXORA_BUILTIN_SERVICE_URL);
    EXPECT_EQ(ResolveServiceBaseUrl(std::string("http://127.0.0.1:9000/")), "http://127.0.0.1:9000/");
    EXPECT_EQ(ResolveServiceBaseUrl(std::string("http://127.0.0.1:9000")), "http://127.0.0.1:9000/");
    EXPECT_EQ(ResolveServiceBaseUrl(std::string("HTTP://Dict.Example:80")), "http://dict.example/");
}

// As the browser engine writes the address of a completed document back.
TEST(ServiceCatalogueTest, BaseUrlIsWrittenAsTheBrowserEngineWritesIt)
{
    // A port is dropped only when it is the scheme's default, 80 for http and 443 for https, after
    // leading zeros are removed. An empty port is also dropped. User info keeps its case while an
    // IPv6 host is lowercased. A query with no path gains '/', and a string without a scheme is
    // returned unchanged.
    const struct {
        const char* given;
        const char* normal;
    } cases[] = {
        {"http://dict.example/", "http://dict.example/"},
        {"HTTP://DICT.Example/Dict/", "http://dict.example/Dict/"},    // the path keeps its case
        {"http://dict.example:80/", "http://dict.example/"},
        {"https://dict.example:443/x/", "https://dict.example/x/"},
        {"https://dict.example:80/", "https://dict.example:80/"},      // not https's default
        {"http://dict.example:443/", "http://dict.example:443/"},
        {"http://dict.example:0080/", "http://dict.example/"},
        {"http://dict.example:08390/", "http://dict.example:8390/"},
        {"http://dict.example:/", "http://dict.example/"},
        {"http://User:Pw@Dict.Example:80/", "http://User:Pw@dict.example/"},
        {"http://[::1]:80/", "http://[::1]/"},
        {"http://[FE80::1]:8390/", "http://[fe80::1]:8390/"},
        {"http://dict.example:80?x=A", "http://dict.example/?x=A"},
        {"dict.example:80", "dict.example:80"},                         // no scheme: as written
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormaliseBaseUrl(c.given), c.normal) << c.given;
    }
    // A mixed-case override with port 80 must yield a search prefix that the completed address
    // starts with, at position 0.
    const ServiceCatalogue service(ResolveServiceBaseUrl(std::string("HTTP://Dict.Example:80")));
    const std::string completed = "http://dict.example/cs/search.asp?w=it%27s&hs=X&v=1.2.3";
    EXPECT_EQ(completed.find(service.SearchPrefix()), 0u);
}

}  // namespace
}  // namespace lexora
