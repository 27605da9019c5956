// The process table of this platform against one table of cases: which running
// programs EndProgram ends, with real child processes.

#include "ChildProcess.h"
#include "ContractBackends.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#ifndef LEXORA_ECHO_CHILD
#error "LEXORA_ECHO_CHILD (the echo program's path) must be defined by the build"
#endif

namespace lexora::testing {
namespace {

namespace fs = std::filesystem;

// A copy of the echo program under `folder`, by the installed program's name.
fs::path InstallCopy(const fs::path& folder)
{
    fs::create_directories(folder);
    const fs::path program = folder / ProgramFileName("lexoradict");
    fs::copy_file(LEXORA_ECHO_CHILD, program);
    return program;
}

std::unique_ptr<ChildProcess> StartReady(const fs::path& program)
{
    auto child = std::make_unique<ChildProcess>(program, std::vector<std::string>{});
    EXPECT_TRUE(child->Started()) << program;
    EXPECT_EQ(child->ReadLine(), "ready");
    return child;
}

// Ended from outside: its output stops without its own last word.
bool WasEnded(ChildProcess& child)
{
    return child.ReadLine() == std::nullopt;
}

bool StillAnswers(ChildProcess& child)
{
    return child.WriteLine("ping") && child.ReadLine() == "ping";
}

TEST(ProcessTableContract, EndsEveryProcessOfThatFileAndNoOther)
{
    const TemporaryFolder folder;
    const fs::path installed = InstallCopy(folder.Path() / "installed");
    const fs::path elsewhere = InstallCopy(folder.Path() / "elsewhere");  // same name, another file
    const auto first = StartReady(installed);
    const auto second = StartReady(installed);
    const auto other = StartReady(elsewhere);

    EXPECT_EQ(MakeProcessTable()->EndProgram(installed.string()), 2);
    EXPECT_TRUE(WasEnded(*first));
    EXPECT_TRUE(WasEnded(*second));
    EXPECT_TRUE(StillAnswers(*other));
}

TEST(ProcessTableContract, EndsNothingWhenNoProcessRunsTheFile)
{
    const TemporaryFolder folder;
    const fs::path idle = InstallCopy(folder.Path() / "idle");
    const auto running = StartReady(InstallCopy(folder.Path() / "running"));

    for (const fs::path& path : {idle, folder.Path() / "missing" / ProgramFileName("lexoradict"), folder.Path()}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(MakeProcessTable()->EndProgram(path.string()), 0);
    }
    EXPECT_TRUE(StillAnswers(*running));
}

TEST(ProcessTableContract, NeverEndsTheCaller)
{
    const TemporaryFolder folder;
    const fs::path program = InstallCopy(folder.Path());
    const auto other = StartReady(program);
    // A process of the same file asks to end that file's processes.
    ChildProcess caller(program, {"end-own-program"});
    ASSERT_EQ(caller.ReadLine(), "ready");
    EXPECT_EQ(caller.ReadLine(), "ended 1");
    EXPECT_TRUE(WasEnded(*other));
    EXPECT_TRUE(StillAnswers(caller));
}

}  // namespace
}  // namespace lexora::testing
