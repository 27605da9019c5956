#include "release/ReleaseFolder.h"

#include "base/ReleaseManifest.h"
#include "base/Version.h"
#include "linux/PosixFileSystem.h"

#include <sys/stat.h>

#include <ctime>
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

std::shared_ptr<const std::string> ReleaseFolder::Content(File file) const
{
    const char* name = file == File::Program     ? kProgramFileName
                       : file == File::Signature ? kSignatureFileName
                       : file == File::Manifest  ? kManifestFileName
                                                 : kManifestSignatureFileName;
    const std::string path = folder_ + "/" + name;
    Loaded& loaded = loaded_[static_cast<int>(file)];
    const std::lock_guard lock(mutex_);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        loaded = {};
        return nullptr;
    }
    // Taken before reading: a file changed while it is read differs from it at the next request.
    std::string identity = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
                           std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
                           std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(info.st_ctim.tv_sec) + "." +
                           std::to_string(info.st_ctim.tv_nsec);
    if (loaded.content && loaded.identity == identity) {
        return loaded.content;
    }
    // Answers still sending the previous content keep it until they end.
    loaded = {};
    std::optional<std::string> content = PosixFileSystem().ReadFile(path);
    if (!content) {
        return nullptr;
    }
    auto shared = std::make_shared<const std::string>(std::move(*content));
    // File times move in ticks of a few milliseconds: a file written in the last second could be
    // written again without its identity changing, so it is read again until it has settled.
    if (info.st_mtim.tv_sec + 1 < std::time(nullptr)) {
        loaded = {std::move(identity), shared};
    }
    return shared;
}

}  // namespace lexora
