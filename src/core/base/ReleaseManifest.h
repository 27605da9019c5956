#pragma once
// What a published update is, in one small text signed with the release key: the
// version, the length and the SHA-256 of the program file. The updater checks the
// signature before it downloads the program, installs only a newer version, and
// only a file of exactly this length and digest.
//
//   version=0.9.917
//   length=8151040
//   sha256=<64 lower-case hex digits>
//
// Three lines in this order, each ending in a line feed, nothing else.

#include "base/Version.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

inline constexpr const char* kManifestFileName = "lexoradict.manifest";
inline constexpr const char* kManifestSignatureFileName = "lexoradict.manifest.sig";
inline constexpr std::size_t kLongestManifest = 160;

struct ReleaseManifest {
    VersionRecord version{};
    std::uint64_t length = 0;
    std::string sha256;  // 64 lower-case hex digits

    bool operator==(const ReleaseManifest&) const = default;
};

std::string FormatReleaseManifest(const ReleaseManifest& manifest);

// nullopt for any text that FormatReleaseManifest does not write.
std::optional<ReleaseManifest> ParseReleaseManifest(std::string_view text);

}  // namespace lexora
