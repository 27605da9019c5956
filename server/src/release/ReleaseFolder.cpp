#include "release/ReleaseFolder.h"

#include "base/ReleaseManifest.h"
#include "base/Version.h"
#include "linux/PosixFileSystem.h"

#include <filesystem>

namespace lexora {
bool IsVersionText(std::string_view text) { return ParseVersionText(text).has_value(); }

ReleaseFolder::ReleaseFolder(std::string folder, std::string defaultVersion)
    : folder_(std::move(folder)), defaultVersion_(std::move(defaultVersion))
{
}

std::optional<std::string> ReleaseFolder::VersionText() const
{
    const std::string path = folder_ + "/" + kVersionFileName;
    std::optional<std::string> text = PosixFileSystem().ReadFile(path);
    if (!text) {
        // Only a release without the file publishes the default; one that cannot be read publishes nothing.
        std::error_code unknown;
        return std::filesystem::exists(path, unknown) || unknown ? std::nullopt : std::optional(defaultVersion_);
    }
    if (text->starts_with("\xEF\xBB\xBF")) {
        text->erase(0, 3);
    }
    const size_t first = text->find_first_not_of(" \t\r\n");
    const size_t last = text->find_last_not_of(" \t\r\n");
    *text = first == std::string::npos ? "" : text->substr(first, last - first + 1);
    if (!IsVersionText(*text)) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> ReleaseFolder::Read(File file) const
{
    const char* name = file == File::Program     ? kProgramFileName
                       : file == File::Signature ? kSignatureFileName
                       : file == File::Manifest  ? kManifestFileName
                                                 : kManifestSignatureFileName;
    return PosixFileSystem().ReadFile(folder_ + "/" + name);
}

}  // namespace lexora
