#include "linux/AutostartProjection.h"

#include <gtest/gtest.h>

namespace lexora {
namespace {

TEST(AutostartEntryTest, ExecLineQuotesAndEscapesAsDesktopEntriesRequire)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/lexora/lexoradict -bg", "/opt/lexora/lexoradict -bg"},
        {"/opt/lexora/lexoradict", "/opt/lexora/lexoradict"},
        {"  /opt/lexora/lexoradict   -bg  ", "/opt/lexora/lexoradict -bg"},
        {"/home/u/my apps/lexoradict -bg", "\"/home/u/my apps/lexoradict\" -bg"},
        {"/home/u/a  b/lexoradict -bg", "\"/home/u/a  b/lexoradict\" -bg"},
        {"/home/u/词典/lexoradict -bg", "/home/u/词典/lexoradict -bg"},
        {"/home/u/a$b/lexoradict -bg", "\"/home/u/a\\\\$b/lexoradict\" -bg"},
        {"/home/u/a\\b/lexoradict -bg", "\"/home/u/a\\\\\\\\b/lexoradict\" -bg"},
        {"/home/u/a\"b/lexoradict -bg", "\"/home/u/a\\\\\"b/lexoradict\" -bg"},
        {"/home/u/a`b/lexoradict -bg", "\"/home/u/a\\\\`b/lexoradict\" -bg"},
        {"/home/u/it's/lexoradict -bg", "\"/home/u/it's/lexoradict\" -bg"},
        {"/home/u/a;b&c|d/lexoradict", "\"/home/u/a;b&c|d/lexoradict\""},
        {"/home/u/100%/lexoradict -bg", "/usr/bin/env /home/u/100%%/lexoradict -bg"},
        {"/home/u/100% sure/lexoradict -bg", "/usr/bin/env \"/home/u/100%% sure/lexoradict\" -bg"},
        {"/home/u/my apps/lexora -x -bg", "\"/home/u/my apps/lexora\" -x -bg"},
        {"/home/u/a-b/lexoradict", "/home/u/a-b/lexoradict"},
        {"/home/u/my -old/lexoradict -bg", "\"/home/u/my -old/lexoradict\" -bg"},
        {"\"/home/u/my apps/lexoradict\" -bg", "\"/home/u/my apps/lexoradict\" -bg"},
    };
    for (const auto& [command, exec] : cases) {
        EXPECT_EQ(DesktopExecLine(command), exec) << command;
    }
    for (const std::string bad : {"", "   ", "/home/u/a\nb/lexoradict -bg", "/x\ty", "\"/unclosed -bg"}) {
        EXPECT_EQ(DesktopExecLine(bad), std::nullopt) << bad;
    }
}

TEST(AutostartEntryTest, EntryStartsTheProgramHiddenWithTheSession)
{
    EXPECT_EQ(AutostartEntryText("/home/u/my apps/lexoradict -bg"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Lexora桌面版\n"
              "Comment=快捷方便查单词，随时随意背单词！\n"
              "Exec=\"/home/u/my apps/lexoradict\" -bg\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
}

}  // namespace
}  // namespace lexora
