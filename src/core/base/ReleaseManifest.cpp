/*
 * Writes and reads the three-line release manifest. The parser is strict enough that it accepts
 * only text the formatter could have written: it caps the size, takes the lines in a fixed order,
 * rejects trailing text, and refuses numbers that are not in the formatter's canonical form.
 */
#include "base/ReleaseManifest.h"

#include <charconv>

namespace lexora {
namespace {

// The value of the line "<name>=<value>\n" at the start of `text`, which then moves past it.
std::optional<std::string_view> TakeLine(std::string_view& text, std::string_view name)
{
    // Fails without consuming anything when there is no line feed left or the line does not begin
    // with exactly the name followed by "=". "versionx=1" fails because the byte after the name
    // must be "=". The value may hold any bytes except a line feed.
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos || !text.starts_with(name) || text.substr(name.size(), 1) != "=") {
        return std::nullopt;
    }
    const std::string_view value = text.substr(name.size() + 1, end - name.size() - 1);
    text.remove_prefix(end + 1);
    return value;
}

bool IsDigest(std::string_view hex)
{
    return hex.size() == 64 && hex.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

std::string FormatReleaseManifest(const ReleaseManifest& manifest)
{
    return "version=" + VersionText(manifest.version) + "\nlength=" + std::to_string(manifest.length) +
           "\nsha256=" + manifest.sha256 + "\n";
}

std::optional<ReleaseManifest> ParseReleaseManifest(std::string_view text)
{
    // Checked before any parsing, so an oversized text is rejected without being scanned.
    if (text.size() > kLongestManifest) {
        return std::nullopt;
    }
    const std::optional<std::string_view> version = TakeLine(text, "version");
    const std::optional<std::string_view> length = TakeLine(text, "length");
    const std::optional<std::string_view> sha256 = TakeLine(text, "sha256");
    if (!version || !length || !sha256 || !text.empty()) {
        return std::nullopt;
    }
    ReleaseManifest manifest;
    const std::optional<VersionRecord> record = ParseVersionText(*version);
    const auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), manifest.length);
    // Besides errors from from_chars (no digits, overflow beyond 64 bits), this rejects trailing
    // bytes and leading zeros: "0" passes, but "08151040" fails, because the formatter never
    // writes that form.
    if (!record || error != std::errc() || end != length->data() + length->size() || length->empty() ||
        (length->size() > 1 && length->front() == '0') || !IsDigest(*sha256)) {
        return std::nullopt;
    }
    manifest.version = *record;
    manifest.sha256 = std::string(*sha256);
    return manifest;
}

}  // namespace lexora
