/*
 * Creates a uniquely named folder under the system temporary folder, throwing std::runtime_error
 * when it cannot, and removes it with its contents on destruction, ignoring errors. ReadAll and
 * WriteAll move a whole file's bytes in binary mode.
 */
#include "TemporaryFolder.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <stdlib.h>
#endif

namespace lexora::testing {

#ifdef _WIN32
// A random name that no other folder has yet (the user's temporary folder is the user's own).
TemporaryFolder::TemporaryFolder()
{
    std::random_device random;
    // create_directory returns false when the name already exists, so a clash draws a new random
    // name; after 100 failed tries construction throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / ("lexora-test-" + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}
#else
TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lexora-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder, so pattern then holds its path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}
#endif

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace lexora::testing
