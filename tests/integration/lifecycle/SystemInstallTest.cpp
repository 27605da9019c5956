// A program installed by the package manager is told apart from one in a folder of
// the user's own: on real folders, with dpkg's list of the package's files.

#include "FilePermissions.h"
#include "TemporaryFolder.h"
#include "linux/SystemInstall.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

namespace lexora {
namespace {

namespace fs = std::filesystem;
using lexora::testing::TemporaryFolder;
using lexora::testing::WriteAll;

TEST(SystemInstallTest, ADpkgListedOrUnwritableProgramKeepsItsHistoryInTheUsersDataFolder)
{
    struct Case {
        const char* what;
        bool listed;          // dpkg's list names <folder>/lexoradict
        std::string others;   // further lines of the list
        bool readOnly;        // the folder is mode 0555 (checked without root's override)
        bool systemInstall;
    };
    const Case cases[] = {
        {"the user's own folder", false, "", false, false},
        {"installed by dpkg (root may write it)", true, "/usr/share/doc/lexoradict\n", false, true},
        {"dpkg lists other files only", false, "/usr/lib/lexoradict/lexoradict.png\n/usr/bin/lexoradict\n", false,
         false},
        {"a folder the user cannot write", false, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder program, data, dpkg;
        const fs::path list = dpkg.Path() / "lexoradict.list";
        WriteAll(list, "/.\n/usr\n" + c.others + (c.listed ? program.Path().string() + "/lexoradict\n" : ""));
        const std::map<std::string, std::string> variables{{"XDG_DATA_HOME", data.Path().string()}};
        const EnvironmentLookup environment = [&](const std::string& name) -> std::optional<std::string> {
            const auto found = variables.find(name);
            return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        if (c.readOnly) fs::permissions(program.Path(), fs::perms(0555));

        std::string historyFolder;
        bool systemInstall = false;
        {
            testing::FilePermissionsEnforced asAUser;
            systemInstall = IsSystemInstall(program.Path().string(), list.string());
            historyFolder = HistoryFolderFor(program.Path().string(), environment, list.string());
        }
        fs::permissions(program.Path(), fs::perms(0700));
        EXPECT_EQ(systemInstall, c.systemInstall);
        if (!c.systemInstall) {
            EXPECT_EQ(historyFolder, program.Path().string());
            EXPECT_FALSE(fs::exists(data.Path() / "lexoradict"));
            continue;
        }
        EXPECT_EQ(historyFolder, (data.Path() / "lexoradict").string());
        struct stat info {};
        ASSERT_EQ(::stat(historyFolder.c_str(), &info), 0) << "created";
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
}

TEST(SystemInstallTest, TheDataFolderFollowsTheXdgRules)
{
    const EnvironmentLookup homeOnly = [](const std::string& name) -> std::optional<std::string> {
        if (name == "HOME") return "/home/learner";
        if (name == "XDG_DATA_HOME") return "relative/ignored";
        return std::nullopt;
    };
    EXPECT_EQ(UserDataFolder(homeOnly), "/home/learner/.local/share/lexoradict");
}

}  // namespace
}  // namespace lexora
