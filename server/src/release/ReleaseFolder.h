#pragma once
// The published release: a folder holding "ver.txt" (the version text),
// "lexoradict.exe" (the program file), "lexoradict.exe.sig" (its signature), and
// "lexoradict.manifest" with "lexoradict.manifest.sig" (what the update is, signed).
// Only these fixed names are ever opened; nothing from a request reaches a path.

#include <optional>
#include <string>

namespace lexora {

inline constexpr const char* kProgramFileName = "lexoradict.exe";
inline constexpr const char* kSignatureFileName = "lexoradict.exe.sig";
inline constexpr const char* kVersionFileName = "ver.txt";

// True for the version form "major.minor.revision": plain decimal, no leading zeros.
bool IsVersionText(std::string_view text);

class ReleaseFolder {
public:
    // `defaultVersion` is published while the folder has no "ver.txt".
    ReleaseFolder(std::string folder, std::string defaultVersion);

    // The version text exactly as clients compare it: the file's content without a
    // byte-order mark or surrounding white space (a stray line break would make it
    // differ from every version); empty when the file holds no version text.
    std::optional<std::string> VersionText() const;

    enum class File { Program, Signature, Manifest, ManifestSignature };
    std::optional<std::string> Read(File file) const;

    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::string defaultVersion_;
};

}  // namespace lexora
