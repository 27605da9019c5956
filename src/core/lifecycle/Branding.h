#pragma once
// The subtitle line's texts: built in, or from the branding file "config.ini" in
// the program's folder.

#include "mainwindow/MainWindowLogic.h"

#include <string>
#include <string_view>

namespace lexora {

class AnsiCodec;
class FileSystem;

inline constexpr std::string_view kBrandingFileName = "config.ini";
inline constexpr std::string_view kBrandingSection = "GLOBAL";
inline constexpr std::string_view kBuiltInSubtitleCaption = "Lexora 在线背单词";

// The built-in caption and `builtInUrl` (the service's base URL), replaced by the
// file's "TITLE" and "URL" when "<programFolder>/config.ini" is a regular file; a
// key missing from the file gives "False". There is no hidden or system attribute
// on Linux that such a file could carry, so only the regular-file test applies.
Subtitle ReadSubtitle(const FileSystem& files, const AnsiCodec& codec, const std::string& programFolder,
                      const std::string& builtInUrl);

}  // namespace lexora
