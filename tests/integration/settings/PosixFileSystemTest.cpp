// The file port that the settings, the history and the branding file share.

#include "linux/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

namespace lexora {
namespace {

namespace fs = std::filesystem;

// A FIFO where a file is expected (say "config.ini") is no file: reading it gives
// nothing at once instead of waiting for a writer that never comes.
TEST(PosixFileSystemTest, AFifoIsNoFileAndReadingItDoesNotWait)
{
    char pattern[] = "/tmp/lexora-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path fifo = fs::path(pattern) / "config.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    const PosixFileSystem files;
    auto read = std::async(std::launch::async, [&] { return files.ReadFile(fifo.string()); });
    // The deadline only keeps a reader stuck in open() from hanging the test.
    if (read.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "ReadFile waits for a writer on a FIFO";
        const int writer = ::open(fifo.c_str(), O_WRONLY);  // lets the stuck reader go
        ::close(writer);
    }
    EXPECT_EQ(read.get(), std::nullopt);
    EXPECT_FALSE(files.IsRegularFile(fifo.string()));
    fs::remove_all(pattern);
}

}  // namespace
}  // namespace lexora
