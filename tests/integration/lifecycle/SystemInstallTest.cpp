// A program installed by the package manager is told apart from one in a folder of
// the user's own: on real folders, with dpkg's list of the package's files.

#include "FilePermissions.h"
#include "TemporaryFolder.h"
#include "linux/SystemInstall.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace lexora {
namespace {

namespace fs = std::filesystem;
using lexora::testing::TemporaryFolder;
using lexora::testing::WriteAll;

// Runs once with a writable program folder and once with one set to 0555: only the read-only one
// counts as a system install, and then the history moves to lexoradict under XDG_DATA_HOME,
// created with mode 0700.
TEST(SystemInstallTest, AnUnwritableProgramFolderKeepsTheHistoryInTheUsersDataFolder)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "a folder the user cannot write" : "the user's own folder");
        TemporaryFolder program, data;
        // Only XDG_DATA_HOME is answered, with the data folder; every other name reads as unset.
        const EnvironmentLookup environment = [&](const std::string& name) -> std::optional<std::string> {
            if (name == "XDG_DATA_HOME") return data.Path().string();
            return std::nullopt;
        };
        if (readOnly) fs::permissions(program.Path(), fs::perms(0555));
        std::string historyFolder;
        bool systemInstall = false;
        {
            // Both calls run while asAUser is alive; its scope closes before the permissions are
            // put back.
            testing::FilePermissionsEnforced asAUser;
            systemInstall = IsSystemInstall(program.Path().string());
            historyFolder = HistoryFolderFor(program.Path().string(), systemInstall, environment);
        }
        // Made writable again before any check, so an ASSERT that leaves the test early does not
        // leave behind a folder nobody can empty.
        fs::permissions(program.Path(), fs::perms(0700));
        EXPECT_EQ(systemInstall, readOnly);
        if (!readOnly) {
            EXPECT_EQ(historyFolder, program.Path().string());
            // The writable case must not create anything in the user's data folder.
            EXPECT_FALSE(fs::exists(data.Path() / "lexoradict"));
            continue;
        }
        EXPECT_EQ(historyFolder, (data.Path() / "lexoradict").string());
        struct stat info {};
        ASSERT_EQ(::stat(historyFolder.c_str(), &info), 0) << "created";
        // Masking with 07777 keeps the setuid, setgid and sticky bits too, so the mode must be
        // exactly 0700.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
}

// root may write anywhere: the system's package tree still belongs to the package manager.
TEST(SystemInstallTest, TheSystemsPackageTreeCountsWhoeverMayWriteIt)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs folders this user may write in /usr";
    const std::pair<const char*, bool> cases[] = {
        {"/usr/lib", true}, {"/usr/share", true}, {"/usr/local", false}, {"/usr/local/lib", false}, {"/tmp", false},
    };
    for (const auto& [folder, system] : cases) {
        EXPECT_EQ(IsSystemInstall(folder), system) << folder;
    }
}

TEST(SystemInstallTest, TheDataFolderFollowsTheXdgRules)
{
    // XDG_DATA_HOME is relative here, so it is passed over and the folder comes from HOME:
    // /home/learner/.local/share/lexoradict.
    const EnvironmentLookup homeOnly = [](const std::string& name) -> std::optional<std::string> {
        if (name == "HOME") return "/home/learner";
        if (name == "XDG_DATA_HOME") return "relative/ignored";
        return std::nullopt;
    };
    EXPECT_EQ(UserDataFolder(homeOnly), "/home/learner/.local/share/lexoradict");
}

}  // namespace
}  // namespace lexora
