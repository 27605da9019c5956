#pragma once
// Paths of the Linux host as a test program under Wine reaches them: Wine shows
// the host's root folder as drive Z:.

#include <filesystem>
#include <string>

namespace lexora::testing {

inline std::filesystem::path FromHostPath(const std::string& path)
{
    return !path.empty() && path.front() == '/' ? std::filesystem::path("Z:" + path) : std::filesystem::path(path);
}

}  // namespace lexora::testing
