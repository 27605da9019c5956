// The replacement of the installed program on every platform against one table of
// cases: success, a step that fails and is rolled back, a program file in use.

#include "UpdateBackends.h"
#include "ContractFiles.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace lexora::contract {
namespace {

namespace fs = std::filesystem;

// A scratch installation per case: the old program in app/ and the downloaded new program one
// folder above, where it never shows among app's entries. It also holds the bytes each file is
// expected to contain. Distinct prefixes and lengths tell the two programs apart.
struct Installation {
    testing::TemporaryFolder folder;
    fs::path program = folder.Path() / "app" / "lexoradict.exe";
    fs::path backup = folder.Path() / "app" / "lexoradict.exe.previous";
    fs::path downloaded = folder.Path() / "_lexoradict.ex_";
    std::string oldBytes = "old program " + PatternBytes(20'000);
    std::string newBytes = "new program " + PatternBytes(30'000);
    std::vector<std::unique_ptr<RunningProgram>> running;
    Installation()
    {
        fs::create_directories(program.parent_path());
        testing::WriteAll(program, oldBytes);
        testing::WriteAll(downloaded, newBytes);
    }
    // The installed program becomes the stand-in, running from its file.
    void RunFrom(const fs::path& path, bool isProgram)
    {
        fs::remove(path);
        running.push_back(RunStandInFrom(path));
        ASSERT_NE(running.back(), nullptr) << "the stand-in runs from " << path;
        if (isProgram) oldBytes = testing::ReadAll(path);
    }
    // Files the replacement made beside the program and left.
    std::vector<std::string> LeftOver() const
    {
        std::vector<std::string> left;
        // Only the app folder is listed, so the downloaded file in the folder above is never
        // counted.
        for (const std::string& name : FolderEntries(program.parent_path())) {
            if (name != "lexoradict.exe" && name != "lexoradict.exe.previous") {
                left.push_back(name);
            }
        }
        return left;
    }
};

// Replaced: both steps succeed. Unchanged: Prepare succeeds, but Commit fails and rolls back.
// PrepareRefused: Prepare fails and Commit is never called.
enum class Outcome { Replaced, Unchanged, PrepareRefused };

struct ReplacementCase {
    const char* what;
    std::function<void(Installation&)> before;  // before Prepare
    std::function<void(Installation&)> between;  // between Prepare and Commit
    Outcome outcome;
};

void RemovePreparedCopies(Installation& installation)
{
    for (const std::string& name : FolderEntries(installation.program.parent_path())) {
        // rfind with position 0 matches only at the start, so this is a starts-with test on the
        // prepared copies' names.
        if (name.rfind(".lexoradict.new-", 0) == 0) fs::remove(installation.program.parent_path() / name);
    }
}

TEST(ReplacementContract, TheInstalledProgramIsReplacedWholeOrNotAtAll)
{
    // Each case runs on a fresh Installation. before shapes it, between disturbs it after Prepare,
    // and outcome picks which of the checks below apply.
    const ReplacementCase cases[] = {
        {"a plain replacement", {}, {}, Outcome::Replaced},
        {"an older backup is replaced", [](Installation& i) { testing::WriteAll(i.backup, "older backup"); }, {},
         Outcome::Replaced},
        {"the installed program runs", [](Installation& i) { i.RunFrom(i.program, true); }, {}, Outcome::Replaced},
        {"the backup of an earlier update runs", [](Installation& i) { i.RunFrom(i.backup, false); }, {},
         Outcome::Replaced},
        {"the prepared copy is lost before the commit", {}, RemovePreparedCopies, Outcome::Unchanged},
        {"the running program's prepared copy is lost",
         [](Installation& i) { i.RunFrom(i.program, true); }, RemovePreparedCopies, Outcome::Unchanged},
        {"the backup's name is taken by a folder", [](Installation& i) { fs::create_directory(i.backup); }, {},
         Outcome::Unchanged},
        {"the downloaded file is missing", [](Installation& i) { fs::remove(i.downloaded); }, {},
         Outcome::PrepareRefused},
        {"the installed path is a folder",
         [](Installation& i) {
             fs::remove(i.program);
             fs::create_directory(i.program);
         },
         {}, Outcome::PrepareRefused},
    };
    for (const ReplacementCase& c : cases) {
        Installation installation;
        if (c.before) c.before(installation);
        if (::testing::Test::HasFatalFailure()) return;
        const std::unique_ptr<ProgramInstaller> installer = MakeInstaller();
        const bool prepared = installer->Prepare(installation.downloaded.string(), installation.program.string());
        EXPECT_EQ(prepared, c.outcome != Outcome::PrepareRefused) << c.what;
        if (!prepared) {
            // A refused Prepare must leave no file beside the program.
            EXPECT_TRUE(installation.LeftOver().empty()) << c.what;
            continue;
        }
        if (fs::is_regular_file(installation.program)) {
            // Prepare alone must not touch the installed program.
            EXPECT_EQ(testing::ReadAll(installation.program), installation.oldBytes) << c.what << ": nothing before Commit";
        }
        if (c.between) c.between(installation);
        const bool committed = installer->Commit();
        EXPECT_EQ(committed, c.outcome == Outcome::Replaced) << c.what;
        if (committed) {
            EXPECT_EQ(testing::ReadAll(installation.program), installation.newBytes) << c.what;
            // On success the old bytes survive as the backup, replacing any older backup.
            EXPECT_EQ(testing::ReadAll(installation.backup), installation.oldBytes) << c.what;
        } else {
            EXPECT_EQ(testing::ReadAll(installation.program), installation.oldBytes) << c.what << ": rolled back";
        }
        for (const auto& program : installation.running) {
            // Replacing a file in use must not end the process running from it.
            EXPECT_FALSE(program->HasEnded()) << c.what << ": a running program runs on";
        }
        // A running backup may be renamed aside for removal at the next restart.
        for (const std::string& name : installation.LeftOver()) {
            // Only a renamed-aside backup may remain; any other leftover name fails the case.
            EXPECT_EQ(name.rfind("lexoradict.exe.previous.old-", 0), 0u) << c.what << ": " << name << " left";
        }
    }
}

TEST(ReplacementContract, AMissingProgramIsInstalledAndADiscardedCopyGoes)
{
    {
        Installation installation;
        fs::remove(installation.program);
        const std::unique_ptr<ProgramInstaller> installer = MakeInstaller();
        ASSERT_TRUE(installer->Prepare(installation.downloaded.string(), installation.program.string()));
        ASSERT_TRUE(installer->Commit());
        EXPECT_EQ(testing::ReadAll(installation.program), installation.newBytes);
        // With no program installed there is nothing to keep, so Commit makes no backup and the
        // folder holds only the new program.
        EXPECT_EQ(FolderEntries(installation.program.parent_path()), std::vector<std::string>{"lexoradict.exe"});
        // A second Commit fails because the first one used up what Prepare set up.
        EXPECT_FALSE(installer->Commit()) << "nothing prepared any more";
    }
    {
        Installation installation;
        const std::unique_ptr<ProgramInstaller> installer = MakeInstaller();
        ASSERT_TRUE(installer->Prepare(installation.downloaded.string(), installation.program.string()));
        // Discard removes the prepared copy and leaves the installed program as it was.
        installer->Discard();
        EXPECT_EQ(FolderEntries(installation.program.parent_path()), std::vector<std::string>{"lexoradict.exe"});
        EXPECT_EQ(testing::ReadAll(installation.program), installation.oldBytes);
        EXPECT_FALSE(installer->Commit());
    }
}

}  // namespace
}  // namespace lexora::contract
