// The program's log on real files: what reaches standard error, what the log file
// keeps, and what goes nowhere. Each case runs in a child process, whose standard
// error is a file, so that Qt's message handler is the one the program installs.

#include "TemporaryFolder.h"
#include "base/ProgramLog.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace lexora {
namespace {

namespace fs = std::filesystem;
using lexora::testing::ReadAll;
using lexora::testing::TemporaryFolder;
using lexora::testing::WriteAll;

// Runs `body` in a child with the log installed in `folder`; returns its standard error.
std::string RunLogged(const fs::path& folder, const std::function<void()>& body)
{
    const fs::path errors = folder / "stderr.txt";
    // Each case runs in a fresh child, so installing the log never touches the test process's own
    // message handler.
    const pid_t child = fork();
    if (child == 0) {
        // Standard error is pointed at the file before the log is installed, so whatever the log
        // sends to the terminal lands there.
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        InstallProgramLog(folder.string());
        body();
        // _exit skips the exit handlers and stdio flushing the child copied from the test process.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The child must end normally with status 0; a crash inside body fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return ReadAll(errors);
}

TEST(ProgramLogTest, WarningsGoToTheTerminalAndTheFileNoticesToTheFileExpectedOnesNowhere)
{
    TemporaryFolder folder;
    const std::string terminal = RunLogged(folder.Path(), [] {
        qWarning("js: a real problem");
        qCritical("cannot open the page");
        qInfo("an informational line");
        LogNotice("message box \"Lexora桌面版\": 系统检测到最新版本为 0.9.917");
        // Known noise lines from Qt and the platform, which must reach neither the terminal nor
        // the file.
        for (const char* expected : {
                 "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'",
                 "QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled",
                 "No suitable graphics backend found",
                 "Sandboxing disabled by user.",
             }) {
            qWarning("%s", expected);
        }
    });
    // Only warnings and critical messages reach the terminal, without a level prefix.
    EXPECT_EQ(terminal, "js: a real problem\ncannot open the page\n");
    // The file keeps every level, each line with a level prefix.
    const std::string file = ReadAll(folder.Path() / kProgramLogName);
    for (const char* kept : {"warning: js: a real problem", "error: cannot open the page", "info: an informational line",
                             "notice: message box \"Lexora桌面版\": 系统检测到最新版本为 0.9.917"}) {
        EXPECT_NE(file.find(kept), std::string::npos) << kept << "\n" << file;
    }
    for (const char* dropped : {"XDG_RUNTIME_DIR", "OpenGL", "graphics backend", "Sandboxing"}) {
        EXPECT_EQ(file.find(dropped), std::string::npos) << dropped;
    }
}

TEST(ProgramLogTest, ABigLogIsKeptAsTheOlderOneAndARunWritesAtMostOneMebibyte)
{
    TemporaryFolder folder;
    // One byte over one mebibyte.
    const std::string old(1024 * 1024 + 1, 'x');
    WriteAll(folder.Path() / kProgramLogName, old);
    // Install moves the old log to the .1 file; about 3 MB of warnings then overflow the new
    // file's one-mebibyte cap.
    RunLogged(folder.Path(), [] {
        const std::string line(1000, 'w');
        for (int i = 0; i < 3000; ++i) {
            qWarning("%s", line.c_str());
        }
    });
    EXPECT_EQ(ReadAll(folder.Path() / "lexoradict.log.1"), old);
    const auto size = fs::file_size(folder.Path() / kProgramLogName);
    EXPECT_GT(size, 1000u);
    EXPECT_LE(size, 1024u * 1024u);
    EXPECT_NE(ReadAll(folder.Path() / kProgramLogName).find("this run's log is full"), std::string::npos);
}

TEST(ProgramLogTest, ALinkInPlaceOfTheLogIsNotFollowed)
{
    // The link's target sits in a separate folder, so any write through the link would show up in
    // it.
    TemporaryFolder folder, elsewhere;
    const fs::path target = elsewhere.Path() / "victim";
    WriteAll(target, "untouched");
    fs::create_symlink(target, folder.Path() / kProgramLogName);
    const std::string terminal = RunLogged(folder.Path(), [] { qWarning("still shown"); });
    // Standard error still works when the log file cannot be used.
    EXPECT_EQ(terminal, "still shown\n");
    EXPECT_EQ(ReadAll(target), "untouched");
}

}  // namespace
}  // namespace lexora
