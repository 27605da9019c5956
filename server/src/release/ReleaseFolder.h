#pragma once
// The published release: a folder holding "ver.txt" (the version text),
// "lexoradict.exe" (the program file), "lexoradict.exe.sig" (its signature), and
// "lexoradict.manifest" with "lexoradict.manifest.sig" (what the update is, signed).
// Only these fixed names are ever opened; nothing from a request reaches a path.

#include <memory>
#include <mutex>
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
    // The file's content, read once and shared by every answer while the file stays the
    // same (same inode, size and times): any number of downloads hold one copy. nullptr
    // when the file is missing, no regular file or cannot be read.
    std::shared_ptr<const std::string> Content(File file) const;

    const std::string& Folder() const { return folder_; }

private:
    struct Loaded {
        std::string identity;  // device, inode, size and times when it was read
        std::shared_ptr<const std::string> content;
    };

    std::string folder_;
    std::string defaultVersion_;
    mutable std::mutex mutex_;  // held while a file is read, so that it is read once
    mutable Loaded loaded_[4];  // by File
};

}  // namespace lexora
