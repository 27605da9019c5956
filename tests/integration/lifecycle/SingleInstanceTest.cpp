// The single-instance lock with real processes.

#include "ProcessTestSupport.h"
#include "linux/ProgramFolder.h"
#include "linux/SingleInstanceLock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

namespace lexora {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::StartChild;

// The lock path sits in a not-yet-existing folder whose name holds a space; after the first probe
// the lock file is expected to exist there.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/lexora-instance-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        lock_ = folder_ + "/run dir/lexoradict.lock";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs the probe helper in "lock" mode on lock_, with an optional extra argument; its standard
    // output is piped for ReadLine.
    Child Probe(const std::string& extra = "")
    {
        std::vector<std::string> args{LIFECYCLE_PROBE, "lock", lock_};
        if (!extra.empty()) {
            args.push_back(extra);
        }
        return StartChild(args);
    }

    std::string folder_;
    std::string lock_;
};

TEST_F(SingleInstanceTest, ASecondStartEndsAtOnceAndADeadFirstBlocksNothing)
{
    Child first = Probe();
    // "first" means this probe holds the lock.
    ASSERT_EQ(testing::ReadLine(first), "first");

    Child second = Probe();
    // While the first probe holds the lock, another one exits with status 3.
    EXPECT_EQ(testing::WaitForExit(second), 3);

    testing::Kill(first, SIGKILL);  // a crash leaves the lock file, not the lock
    EXPECT_TRUE(fs::exists(lock_));
    Child third = Probe();
    // The lock ends with the killed process, so a new probe gets it even though the file remains.
    EXPECT_EQ(testing::ReadLine(third), "first");
    testing::Kill(third);
}

// Once its windows are closed, a shutdown stuck in its teardown still ends the process.
TEST(ExitDeadlineTest, AHungTeardownEndsTheProcessWithStatusZero)
{
    // The probe prints "closed" once its windows are gone, then must exit with status 0; it is
    // killed only if still running, so it never outlives the test.
    Child probe = StartChild({LIFECYCLE_PROBE, "hung-teardown"});
    ASSERT_EQ(testing::ReadLine(probe), "closed");
    const std::optional<int> status = testing::WaitForExitPolling(probe, 6000);  // only a guard against a hang
    EXPECT_EQ(status, 0);
    if (!status) {
        testing::Kill(probe);
    }
}

TEST_F(SingleInstanceTest, ProgramsItStartsDoNotInheritTheLock)
{
    // After the probe execs another program in the same process, a new probe still gets the lock,
    // so the lock did not pass through the exec.
    Child first = Probe("exec-sleep");  // the same process, now another program
    ASSERT_EQ(testing::ReadLine(first), "first");

    Child next = Probe();
    EXPECT_EQ(testing::ReadLine(next), "first");
    testing::Kill(next);
    testing::Kill(first);
}

TEST_F(SingleInstanceTest, LockLivesInThePrivateRuntimeFolderOrTheSettingsFolder)
{
    const std::string runtime = folder_ + "/runtime";
    fs::create_directory(runtime);
    std::map<std::string, std::string> variables{{"XDG_RUNTIME_DIR", runtime},
                                                 {"XDG_CONFIG_HOME", folder_ + "/config"}};
    const EnvironmentLookup environment = [&](const std::string& name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    };

    ::chmod(runtime.c_str(), 0700);
    // A runtime folder with mode 0700 holds the lock; with 0755, or with XDG_RUNTIME_DIR unset,
    // the lock moves to lexoradict/instance.lock under XDG_CONFIG_HOME.
    EXPECT_EQ(InstanceLockPath(environment), runtime + "/lexoradict.lock");
    ::chmod(runtime.c_str(), 0755);  // others may enter: not the user's own place
    EXPECT_EQ(InstanceLockPath(environment), folder_ + "/config/lexoradict/instance.lock");
    variables.erase("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceLockPath(environment), folder_ + "/config/lexoradict/instance.lock");
}

TEST(ProgramFolderTest, TheFolderIsWhereTheExecutableReallyIs)
{
    char pattern[] = "/tmp/lexora-folder-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    const fs::path real = root / "my apps 词典";
    const fs::path links = root / "bin";
    fs::create_directories(real);
    fs::create_directories(links);
    fs::copy_file(LIFECYCLE_PROBE, real / "lexoradict");
    fs::create_symlink(real / "lexoradict", links / "lexoradict");

    for (const fs::path& started : {real / "lexoradict", links / "lexoradict"}) {
        Child child = StartChild({started.string(), "folder"});
        // Both the direct start and the start through the symlink report the real folder.
        EXPECT_EQ(testing::ReadLine(child), real.string()) << started;
        EXPECT_EQ(testing::WaitForExit(child), 0);
    }
    fs::remove_all(root);

    EXPECT_EQ(FolderOfExecutable("/a/b/lexoradict"), "/a/b");
    // The " (deleted)" suffix is dropped, a file at the root gives "/", and an empty path gives an
    // empty one.
    EXPECT_EQ(FolderOfExecutable("/a/b/lexoradict (deleted)"), "/a/b");
    EXPECT_EQ(FolderOfExecutable("/lexoradict"), "/");
    EXPECT_EQ(FolderOfExecutable(""), "");
}

}  // namespace
}  // namespace lexora
