// A built program carried inside another one (as lexoradict carries the updater):
// embedded at build time, written out by ExtractUpdater, started detached.

#include "UpdaterTestSupport.h"
#include "embedded/EmbeddedStandIn.h"
#include "linux/DetachedLauncher.h"
#include "linux/PrivateTemporaryFolder.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace lexora::testing {
namespace {

TEST(EmbeddedProgramTest, TheCarriedBytesAreTheBuiltFileAndRunOnceWrittenOut)
{
    const std::string built = ReadFile(LEXORA_STANDIN_PROGRAM);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(embedded::EmbeddedStandIn(), built);

    TemporaryFolder folder;
    // Only TMPDIR is answered, with the test folder, and every other variable reads as unset, so
    // the store cannot fall back on the real environment.
    LinuxUpdaterFileStore store([&](const std::string& name) -> std::optional<std::string> {
        if (name == "TMPDIR") return folder.Path().string();
        return std::nullopt;
    });
    // An empty path means the extraction failed.
    const std::string path = ExtractUpdater(embedded::EmbeddedStandIn(), store);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(ReadFile(path), built);

    const std::filesystem::path report = folder.Path() / "started.txt";
    ::setenv("LEXORA_STANDIN_REPORT", report.c_str(), 1);
    ::setenv("LEXORA_STANDIN_SECONDS", "30", 1);
    EXPECT_TRUE(DetachedLauncher().Launch(path));
    const std::vector<long> started = WaitForReport(report);
    ::unsetenv("LEXORA_STANDIN_REPORT");
    ::unsetenv("LEXORA_STANDIN_SECONDS");
    // Four numbers mean the launched copy ran. Its pid comes first, so it is killed rather than
    // left sleeping.
    ASSERT_EQ(started.size(), 4u);
    ::kill(static_cast<pid_t>(started[0]), SIGKILL);
}

}  // namespace
}  // namespace lexora::testing
