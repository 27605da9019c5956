/*
 * Writes program shortcuts as desktop launchers. LauncherText builds the entry from a
 * ShortcutFile. Save then creates any missing folders, refuses an existing file unless asked to
 * overwrite, replaces the file atomically through a hidden temporary name, and runs the optional
 * afterWrite hook. MarkLauncherTrusted can serve as that hook: it looks for gio on PATH, runs it
 * with its standard streams on /dev/null, and kills it if it runs too long.
 */
#include "linux/DesktopLauncherWriter.h"

#include "linux/AtomicReplace.h"
#include "linux/DesktopEntry.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace lexora {
namespace {

constexpr mode_t kLauncherMode = 0755;

// "/a/b" gives "/a", "/a" gives "/", and "b" gives ".".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "dir/Lexora.desktop" gives "Lexora"; a name whose only dot comes first, such as ".desktop", is
// kept whole.
std::string NameWithoutExtension(const std::string& path)
{
    std::string name = FileNameOf(path);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name;
}

// Creates parents first by recursing up to the nearest existing folder, stopping at "/" or ".",
// whose FolderOf is themselves. Returns 0 or an errno, ENOTDIR when a part is not a folder. EEXIST
// counts as success, since another process may create the folder in between.
int MakeFolders(const std::string& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    const std::string parent = FolderOf(folder);
    if (parent != folder) {
        if (const int error = MakeFolders(parent); error != 0) {
            return error;
        }
    }
    return (::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) ? 0 : errno;
}

// Searches PATH in order, skipping empty entries, and falls back to "/usr/bin:/bin" when PATH is
// unset. Returns the first executable match.
std::optional<std::string> FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        // When no colon is left, find gives npos, so min makes the last entry run to the end.
        const std::size_t colon = std::min(folders.find(':'), folders.size());
        const std::string candidate = std::string(folders.substr(0, colon)) + "/" + name;
        if (colon > 0 && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        folders.remove_prefix(std::min(colon + 1, folders.size()));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> LauncherText(const ShortcutFile& shortcut, const std::string& programIcon)
{
    // The icon is checked after the fallback, so the program's own icon is checked too when the
    // shortcut names none.
    const std::string icon = shortcut.iconLocation.empty() ? programIcon : shortcut.iconLocation;
    if (shortcut.target.empty() || HasControlCharacter(shortcut.target) ||
        HasControlCharacter(shortcut.workingFolder) || HasControlCharacter(icon)) {
        return std::nullopt;
    }
    std::string text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + DesktopStringValue(NameWithoutExtension(shortcut.path)) + "\n";
    if (!shortcut.description.empty()) {
        text += "Comment=" + DesktopStringValue(shortcut.description) + "\n";
    }
    // GLib looks for the program under its name with "%%" still doubled and refuses
    // the launcher; started through env, the name is only an argument.
    const std::string_view viaEnv = shortcut.target.find('%') != std::string::npos ? "/usr/bin/env " : "";
    text += "Exec=" + std::string(viaEnv) + DesktopExecArgument(shortcut.target) + "\n";
    if (!shortcut.workingFolder.empty()) {
        text += "Path=" + DesktopStringValue(shortcut.workingFolder) + "\n";
    }
    if (!icon.empty()) {
        text += "Icon=" + DesktopStringValue(icon) + "\n";
    }
    text += "Terminal=false\n";
    return text;
}

DesktopLauncherWriter::DesktopLauncherWriter(std::string programIcon,
                                             std::function<void(const std::string& path)> afterWrite)
    : programIcon_(std::move(programIcon)), afterWrite_(std::move(afterWrite))
{
}

int DesktopLauncherWriter::Save(const ShortcutFile& shortcut, bool overwrite)
{
    // Invalid text gives EINVAL before anything is created on disk.
    const std::optional<std::string> text = LauncherText(shortcut, programIcon_);
    if (!text) {
        return EINVAL;
    }
    if (const int error = MakeFolders(FolderOf(shortcut.path)); error != 0) {
        return error;
    }
    struct stat existing {};
    // lstat, so even a dangling symbolic link at the path counts as an existing file.
    if (!overwrite && ::lstat(shortcut.path.c_str(), &existing) == 0) {
        return EEXIST;
    }
    // A hidden temporary name: a desktop does not show it while it exists.
    const std::string temporaryPrefix = FolderOf(shortcut.path) + "/." + FileNameOf(shortcut.path) + ".tmp-";
    // Cleared so that a failure that sets no errno is reported as EIO.
    errno = 0;
    if (!ReplaceFileAtomically(shortcut.path, temporaryPrefix, *text, kLauncherMode)) {
        return errno != 0 ? errno : EIO;
    }
    if (afterWrite_) {
        afterWrite_(shortcut.path);
    }
    return 0;
}

void MarkLauncherTrusted(const std::string& path)
{
    const std::optional<std::string> gio = FindProgram("gio");
    if (!gio) {
        return;
    }
    // argv points into these strings, so `args` must live until posix_spawn returns.
    std::vector<std::string> args{*gio, "set", path, "metadata::trusted", "true"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // The child's stdin, stdout and stderr are all opened on /dev/null.
    const int spawned = ::posix_spawn(&pid, gio->c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return;
    }
    // Without a session bus GIO may wait for a service that never comes.
    for (int waited = 0; waited < 200; ++waited) {
        // Polls 200 times at 10 ms, about two seconds, reaping the child if it has ended. Past
        // that, the child is killed and waited for, so no zombie is left.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace lexora
