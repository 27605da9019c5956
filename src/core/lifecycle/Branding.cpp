/*
 * Starts from the built-in caption and URL and replaces both with the branding file's values
 * whenever that path is a regular file. A key missing from the file still overwrites its default
 * with whatever ReadIniString returns for it.
 */
#include "lifecycle/Branding.h"

#include "base/FileSystem.h"
#include "lifecycle/ProfileFile.h"

namespace lexora {

Subtitle ReadSubtitle(const FileSystem& files, const AnsiCodec& codec, const std::string& programFolder,
                      const std::string& builtInUrl)
{
    Subtitle subtitle{std::string(kBuiltInSubtitleCaption), builtInUrl};
    const std::string file = programFolder + "/" + std::string(kBrandingFileName);
    if (files.IsRegularFile(file)) {
        subtitle.caption = ReadIniString(files, codec, kBrandingSection, "TITLE", file);
        subtitle.url = ReadIniString(files, codec, kBrandingSection, "URL", file);
    }
    return subtitle;
}

}  // namespace lexora
