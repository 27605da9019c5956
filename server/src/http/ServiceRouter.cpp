/*
 * Maps each request target to a Reply. Route parses the target with ParseTarget, compares the raw
 * path against a fixed list, and hands off to the page, lookup, audio, report and release helpers,
 * each of which checks its parameters first. Handle and HandleQuickly share Route. In quick mode,
 * audio requests, and unknown words whose suggestions are unavailable, give nullopt instead of a
 * reply. Failures become HTML pages through Error, except where an empty plain-text body is sent.
 */
#include "http/ServiceRouter.h"

#include <algorithm>
#include <ctime>

#include "http/QueryText.h"
#include "index/ChineseText.h"
#include "pages/AdvertText.h"

namespace lexora {
namespace {

constexpr std::string_view kHtml = "text/html; charset=utf-8";
constexpr size_t kMaxWordBytes = 100;

// Limits are in bytes, and only bytes below 0x20 and DEL are refused, so UTF-8 text such as
// Chinese words passes.
bool IsPrintable(std::string_view text, size_t maxBytes)
{
    return text.size() <= maxBytes && std::none_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

bool IsEventName(std::string_view text)
{
    // Accepts one to 32 ASCII letters, digits, '_' or '-'.
    return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

std::string UtcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills the local tm rather than a shared static one; the form YYYY-MM-DDTHH:MM:SSZ
    // needs 20 of the 32 bytes.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

// The lookup, the Chinese lookup and the suggester all read the same dictionary; the advert text
// is built once from baseUrl and served as stored.
ServiceRouter::ServiceRouter(const DictionaryIndex& dictionary, ReportIntake& reports, const ReleaseFolder& release,
                             Pronouncer& pronouncer, std::string_view baseUrl, std::string hunspellFolder)
    : lookup_(dictionary), chinese_(dictionary), suggester_(dictionary, std::move(hunspellFolder)),
      reports_(reports), release_(release), pronouncer_(pronouncer), pages_(dictionary.Notice()),
      advertText_(AdvertTextBody(baseUrl))
{
}

Reply ServiceRouter::Handle(std::string_view target, std::string_view clientAddress) const
{
    // With quickly false, audio is served and the full suggester is used.
    return *Route(target, clientAddress, false);
}

std::optional<Reply> ServiceRouter::HandleQuickly(std::string_view target, std::string_view clientAddress) const
{
    return Route(target, clientAddress, true);
}

std::optional<Reply> ServiceRouter::Route(std::string_view target, std::string_view clientAddress, bool quickly) const
{
    const std::optional<RequestTarget> request = ParseTarget(target);
    // A target ParseTarget cannot read answers 400; examples are one not starting with '/' and one
    // with a broken %XX escape.
    if (!request) {
        return Error(400, "请求地址格式不正确");
    }
    const std::string& path = request->path;
    // Paths compare exactly and undecoded, so "/cs/search%2Easp" or a trailing slash falls through
    // to 404.
    if (path == "/") {
        return Reply{200, std::string(kHtml), pages_.HomePage()};
    }
    if (path == "/cs/search.asp") {
        return Search(request->Parameter("w"), quickly);
    }
    if (path == "/cs/audio.asp") {
        // Audio is left to the full path.
        if (quickly) {
            return std::nullopt;
        }
        return Audio(request->Parameter("w"), request->Parameter("v"));
    }
    if (path == "/cs/sendinfo.asp") {
        return RecordReport(request->Parameter("a"), request->Parameter("hs"), request->Parameter("v"), clientAddress);
    }
    if (path == "/cs/status") {
        return Reply{200, "text/plain; charset=utf-8", reports_.StatusText()};
    }
    if (path == "/cs/main.asp") {
        return Reply{200, std::string(kHtml), pages_.MainPage()};
    }
    if (path == "/cs/ad.asp") {
        return Reply{200, std::string(kHtml), pages_.AdvertPage()};
    }
    if (path == "/cs/adtxt.txt") {
        return Reply{200, "text/plain; charset=GBK", advertText_};
    }
    if (path == "/cs/ver.txt") {
        return VersionText();
    }
    if (path == "/down/lexoradict.exe") {
        return ReleaseFile(ReleaseFolder::File::Program);
    }
    if (path == "/down/lexoradict.exe.sig") {
        return ReleaseFile(ReleaseFolder::File::Signature);
    }
    if (path == "/down/lexoradict.manifest") {
        return ReleaseFile(ReleaseFolder::File::Manifest);
    }
    if (path == "/down/lexoradict.manifest.sig") {
        return ReleaseFile(ReleaseFolder::File::ManifestSignature);
    }
    return Error(404, "没有这个页面");
}

std::optional<Reply> ServiceRouter::Search(std::string_view word, bool quickly) const
{
    if (!IsPrintable(word, kMaxWordBytes)) {
        return Error(400, "查询的单词太长或含有控制字符");
    }
    // Text with any Han character goes to the Chinese lookup and gets no suggestions; everything
    // else goes to the English lookup.
    if (ContainsHan(word)) {
        const std::optional<ChineseAnswer> answer = chinese_.Look(word);
        if (!answer) {
            return Reply{200, std::string(kHtml), pages_.NotFoundPage(word)};
        }
        return Reply{200, std::string(kHtml), pages_.ChineseResultPage(*answer, lookup_)};
    }
    const std::optional<LookupResult> result = lookup_.Look(word);
    if (!result) {
        const std::optional<std::vector<std::string>> suggestions =
            quickly ? suggester_.SuggestQuickly(word) : suggester_.Suggest(word);
        // An absent suggestion list propagates as nullopt, which HandleQuickly passes on as no
        // reply.
        if (!suggestions) {
            return std::nullopt;
        }
        return Reply{200, std::string(kHtml), pages_.NotFoundPage(word, *suggestions)};
    }
    // Pronunciation symbols are looked up for the searched form the lookup reports, not for the
    // text as typed.
    return Reply{200, std::string(kHtml), pages_.ResultPage(*result, pronouncer_.Symbols(result->searched))};
}

// The searched form of a known word, spoken; unknown words have no audio.
Reply ServiceRouter::Audio(std::string_view word, std::string_view voice) const
{
    if (!IsPrintable(word, kMaxWordBytes)) {
        return Error(400, "查询的单词太长或含有控制字符");
    }
    if (voice != "gb" && voice != "us") {
        return Error(400, "没有这种口音");
    }
    const std::optional<LookupResult> result = lookup_.Look(word);
    if (!result) {
        return Error(404, "没有这个单词的发音");
    }
    const std::shared_ptr<const std::string> file =
        pronouncer_.Audio(result->searched, voice == "gb" ? Accent::British : Accent::American);
    // A known word without audio from the pronouncer gets 503 with an empty body.
    if (!file) {
        return {503, "text/plain", ""};
    }
    return {200, "audio/wav", file};
}

Reply ServiceRouter::RecordReport(std::string_view event, std::string_view identity, std::string_view version,
                                  std::string_view clientAddress) const
{
    // The identity may be 128 printable bytes and the version 32; any breach of these limits, or a
    // bad event name, answers 400.
    if (!IsEventName(event) || !IsPrintable(identity, 128) || !IsPrintable(version, 32)) {
        return Error(400, "报告格式不正确");
    }
    const UsageReport report{std::string(event), std::string(identity), std::string(version), UtcNow(),
                             std::string(clientAddress)};
    // "OK" means stored or queued. The program reads no other answer; neither carries a
    // body (see VersionText).
    switch (reports_.Take(report)) {
    // Queued answers 200 "OK", Refused answers 429 and Dropped answers 503; the latter two have an
    // empty body.
    case ReportIntake::Outcome::Queued:
        return {200, "text/plain; charset=utf-8", "OK"};
    case ReportIntake::Outcome::Refused:
        return {429, "text/plain", ""};
    case ReportIntake::Outcome::Dropped:
        break;
    }
    return {503, "text/plain", ""};
}

Reply ServiceRouter::VersionText() const
{
    std::optional<std::string> version = release_.VersionText();
    if (!version) {
        // An empty answer means "no version information" to both programs.
        return {503, "text/plain", ""};
    }
    return {200, "text/plain", std::move(*version)};
}

Reply ServiceRouter::ReleaseFile(ReleaseFolder::File file) const
{
    std::shared_ptr<const std::string> content = release_.Content(file);
    // An unpublished file gets a 404 page; a published one is sent as application/octet-stream.
    if (!content) {
        return Error(404, "尚未发布");
    }
    return {200, "application/octet-stream", std::move(content)};
}

Reply ServiceRouter::Error(int status, std::string_view message) const
{
    // Every error page carries the status it is sent with.
    return {status, std::string(kHtml), pages_.ErrorPage(status, message)};
}

}  // namespace lexora
