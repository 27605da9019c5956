// The file port that the settings, the history and the branding file share.

#include "linux/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <ctime>
#include <future>
#include <set>
#include <string>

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

TEST(PosixFileSystemTest, ReplacingKeepsPermissionsLeavesNoTemporaryFileAndNeverFollowsALink)
{
    char pattern[] = "/tmp/lexora-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder(pattern);
    const auto modeOf = [](const fs::path& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return info.st_mode & 07777;
    };
    PosixFileSystem files;

    const mode_t previousMask = ::umask(027);
    const fs::path fresh = folder / "history.dat";
    EXPECT_TRUE(files.WriteFileAtomically(fresh.string(), "new"));
    ::umask(previousMask);
    EXPECT_EQ(modeOf(fresh), 0640u);  // what any new file gets under that umask

    ::chmod(fresh.c_str(), 0604);
    EXPECT_TRUE(files.WriteFileAtomically(fresh.string(), "again"));
    EXPECT_EQ(modeOf(fresh), 0604u);
    EXPECT_EQ(files.ReadFile(fresh.string()), "again");

    const fs::path target = folder / "elsewhere";
    const fs::path link = folder / "linked.dat";
    fs::create_symlink(target, link);
    EXPECT_TRUE(files.WriteFileAtomically(link.string(), "bytes"));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(files.ReadFile(link.string()), "bytes");

    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u);  // history.dat and linked.dat: no temporary file left behind
    fs::remove_all(folder);
}

// A writer killed between making its temporary file and the rename leaves the file
// behind; the next write clears those old enough to be certainly dead, and nothing else.
TEST(PosixFileSystemTest, ReplacingClearsTemporaryFilesThatDeadWritersLeft)
{
    char pattern[] = "/tmp/lexora-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder(pattern);
    const auto create = [&](const std::string& name, std::chrono::minutes age) {
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT, 0600);
        ::close(fd);
        const std::time_t then = std::time(nullptr) - static_cast<std::time_t>(age.count() * 60);
        const timespec times[2] = {{then, 0}, {then, 0}};
        ::utimensat(AT_FDCWD, (folder / name).c_str(), times, 0);
    };
    create("history.dat.tmp-Ab12Cd", std::chrono::minutes(90));  // a dead writer's
    create("history.dat.tmp-Ef34Gh", std::chrono::minutes(0));   // maybe a live writer's
    create("history.dat.backup", std::chrono::minutes(90));      // the user's
    create("other.dat.tmp-Ij56Kl", std::chrono::minutes(90));    // another file's

    PosixFileSystem files;
    ASSERT_TRUE(files.WriteFileAtomically((folder / "history.dat").string(), "new"));
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
        left.insert(entry.path().filename().string());
    }
    EXPECT_EQ(left, (std::set<std::string>{"history.dat", "history.dat.tmp-Ef34Gh", "history.dat.backup",
                                           "other.dat.tmp-Ij56Kl"}));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace lexora
