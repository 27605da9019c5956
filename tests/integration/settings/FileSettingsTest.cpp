// The settings stack on real files in a temporary folder, with real writer processes.

#include "TemporaryFolder.h"
#include "linux/AutostartProjection.h"
#include "linux/FileRegistryBackend.h"
#include "linux/RegFileFormat.h"
#include "linux/SettingsStack.h"
#include "settings/SettingsTable.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

// posix_spawn needs the environment block, so StartWriter passes the test's own environment to
// each writer process.
extern char** environ;

namespace lexora {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
// The current-user root, where nearly every value in these tests lives.
constexpr auto kUser = RootKey::CurrentUser;
const std::string kProgram(kProgramKey);

using lexora::testing::ReadAll;
using lexora::testing::WriteAll;

// Uses lstat, so a symlink reports its own mode and not its target's. The mask keeps the
// permission bits plus setuid, setgid and sticky. A failed lstat gives 0xFFFF, which no masked
// mode can equal, so a missing path never passes a mode check such as 0700.
unsigned Mode(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0xFFFF;
}

// Sorted so that the results can be compared with fixed vectors whatever order the directory
// yields. An empty prefix lists every entry in the folder.
std::vector<std::string> FilesStartingWith(const fs::path& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the SETTINGS_WRITER helper with the arguments folder, prefix and count. The tests below
// expect it to write values named "<prefix>-<i>" holding i, in order. argv points into the strings
// in args, so args must outlive the posix_spawn call. A failed spawn is recorded as a test failure
// and returns -1.
pid_t StartWriter(const std::string& folder, const std::string& prefix, int count)
{
    std::vector<std::string> args{SETTINGS_WRITER, folder, prefix, std::to_string(count)};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, SETTINGS_WRITER, nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

// Retries waitpid only when a signal interrupts it, and returns the raw status for the WIFEXITED
// and WIFSIGNALED checks.
int WaitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Each test gets a fresh folder from mkdtemp. SetUp does not create the settings folder two levels
// below it, so the backend itself must create config and lexoradict; the first test checks both
// come out as 0700.
class FileSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so the array then holds the path it created. A
        // failed ASSERT in SetUp stops the test before it runs.
        char pattern[] = "/tmp/lexora-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        folder_ = root_ / "config" / "lexoradict";
    }
    // Removes the hives, the lock and any kept-aside files together.
    void TearDown() override { fs::remove_all(root_); }

    fs::path UserHive() const { return folder_ / "HKEY_CURRENT_USER.reg"; }

    fs::path root_;
    fs::path folder_;
    // The lookup knows only HOME=/home/u, so "%HOME%/bin" expands to "/home/u/bin" and every other
    // variable is unset.
    std::function<std::optional<std::string>(const std::string&)> environment_ =
        [](const std::string& name) -> std::optional<std::string> {
        return name == "HOME" ? std::optional<std::string>("/home/u") : std::nullopt;
    };
};

TEST_F(FileSettingsTest, EveryValueTypeSurvivesTheFileAndAFreshProcessView)
{
    // A Case gives the data and flag passed to SetRegistryValue, and the value expected after a
    // fresh backend has reloaded the file.
    struct Case {
        const char* name;
        RegistryData written;
        int flag;
        RegistryValue read;
    };
    // 5000 bytes followed by a multibyte character, so the value is long and ends in non-ASCII
    // text.
    const std::string longText = std::string(5000, 'x') + "字";
    // Passed as the default on every read; the Binary case expects it back, so binary data never
    // comes out as a value.
    const RegistryValue kDefault = std::string("binary reads as the default");
    // The length constructor keeps the NULs in "a\0b\0c". int16 and uint8 values both come back as
    // int32.
    const Case cases[] = {
        {"AppPath", std::string("/home/u/my \"apps\"\\n/词典"), 0, std::string("/home/u/my \"apps\"\\n/词典")},
        {"Long", longText, 0, longText},
        {"Empty", std::string(), 0, std::string()},
        {"WindowsPath", std::string("C:\\Program Files\\x"), 0, std::string("C:\\Program Files\\x")},
        {"Expand", std::string("%HOME%/bin"), 1, std::string("/home/u/bin")},
        {"Multi", std::string("a\0b\0c", 5), 2, std::string("a\0b\0c", 5)},
        {"height", std::int16_t{1}, 0, std::int32_t{1}},
        {"Width", std::int32_t{-7620}, 0, std::int32_t{-7620}},
        {"Byte", std::uint8_t{255}, 0, std::int32_t{255}},
        {"Binary", Bytes{0, 1, 2}, 0, kDefault},
    };
    {
        // The writer and its registry are destroyed at the end of this block, so the reads below
        // must come from the file through a new backend.
        FileRegistryBackend writer(folder_.string());
        clsRegistry registry(writer, environment_);
        for (const Case& c : cases) {
            EXPECT_TRUE(registry.SetRegistryValue(kUser, kProgram, c.name, c.written, c.flag)) << c.name;
        }
        // Writes raw type codes: 5 with the bytes 00 00 1D C4 must read as 0x1DC4 = 7620, and 1
        // with no bytes as an empty string.
        FileRegistryBackend raw(folder_.string());
        raw.SetValue(kUser, kProgram, "BigEndian", 5, Bytes{0, 0, 0x1D, 0xC4});
        raw.SetValue(kUser, kProgram, "ZeroBytes", 1, Bytes{});
    }
    FileRegistryBackend reader(folder_.string());
    clsRegistry registry(reader, environment_);
    for (const Case& c : cases) {
        EXPECT_EQ(registry.GetRegistryValue(kUser, kProgram, c.name, kDefault), c.read) << c.name;
    }
    EXPECT_EQ(registry.GetRegistryValue(kUser, kProgram, "BigEndian"), RegistryValue(std::int32_t{7620}));
    EXPECT_EQ(registry.GetRegistryValue(kUser, kProgram, "ZeroBytes", kDefault), RegistryValue(std::string()));
    // Different letter case in the key path and in the name still finds "height", which was
    // written as int16 1.
    EXPECT_EQ(registry.GetRegistryValue(kUser, "software\\norvex\\LEXORADICT", "HEIGHT"),
              RegistryValue(std::int32_t{1}));
    // LocalMachine holds no Width, so the supplied default 7620 comes back.
    EXPECT_EQ(registry.GetRegistryValue(RootKey::LocalMachine, kProgram, "Width", std::int32_t{7620}),
              RegistryValue(std::int32_t{7620}));
    EXPECT_EQ(Mode(folder_), 0700u);
    EXPECT_EQ(Mode(root_ / "config"), 0700u);
    EXPECT_EQ(Mode(UserHive()), 0600u);
    // Only the lock and the hive exist, so no temporary file is left behind.
    EXPECT_EQ(FilesStartingWith(folder_, ""),
              (std::vector<std::string>{"HKEY_CURRENT_USER.lock", "HKEY_CURRENT_USER.reg"}));
}

TEST_F(FileSettingsTest, TheFileIsReadableText)
{
    FileRegistryBackend backend(folder_.string());
    clsRegistry registry(backend, environment_);
    ProgramSettings settings(registry);
    settings.Write(Setting::AppPath, std::string("/home/u/Lexora桌面版"));
    settings.Write(Setting::Height, 4860);
    settings.Write(Setting::Width, 7620);
    // The name already exists as "height", so only its value changes to 5000 (0x1388) and its
    // spelling stays.
    registry.SetRegistryValue(kUser, kProgram, "HEIGHT", std::int32_t{5000});  // one value: first spelling stays
    settings.Write(Setting::StartPage, std::string("http://127.0.0.1:8390/"));
    // The file has a header line, then a comment naming the hive, then a section per key with each
    // backslash doubled. Values appear in the order written, and dwords as eight lowercase hex
    // digits (0x1dc4 = 7620).
    EXPECT_EQ(ReadAll(UserHive()),
              "LEXORA REGISTRY Version 1\n"
              ";; HKEY_CURRENT_USER\n"
              "\n"
              "[Software\\\\Norvex\\\\LexoraDict]\n"
              "\"AppPath\"=\"/home/u/Lexora桌面版\"\n"
              "\"height\"=dword:00001388\n"
              "\"Width\"=dword:00001dc4\n"
              "\n"
              "[Software\\\\Microsoft\\\\Internet Explorer\\\\Main]\n"
              "\"Start Page\"=\"http://127.0.0.1:8390/\"\n");
    EXPECT_EQ(settings.ReadInteger(Setting::Height), 5000);
}

TEST_F(FileSettingsTest, DamagedFileReadsAsDefaultsAndIsKeptAsideByTheNextWrite)
{
    // Two kinds of damage: binary bytes including a NUL (kept by the length constructor), and a
    // valid header with a dword cut off partway through its digits.
    const std::string damaged[] = {
        std::string("\0\xff garbage", 10),
        "LEXORA REGISTRY Version 1\n[Software\\\\Norvex\\\\LexoraDict]\n\"Width\"=dword:000",
    };
    FileRegistryBackend backend(folder_.string());
    clsRegistry registry(backend, environment_);
    ProgramSettings settings(registry);
    // OnTop is set in a good file first, so reading 0 below proves that the damaged file supplied
    // nothing.
    settings.Write(Setting::OnTop, 1);
    for (const std::string& bytes : damaged) {
        WriteAll(UserHive(), bytes);
        // A damaged file reads as all defaults: Width gives its default 7620, and OnTop gives 0
        // even though it was written.
        EXPECT_EQ(settings.ReadInteger(Setting::Width), 7620);
        EXPECT_EQ(settings.ReadInteger(Setting::OnTop), 0);
        EXPECT_FALSE(settings.Delete(Setting::OnTop));
        EXPECT_EQ(ReadAll(UserHive()), bytes) << "reads and deletes leave the damaged file alone";

        // The write sets the damaged file aside as ".bad-…" and starts a new file holding only
        // Width, which is why OnTop still reads 0 afterwards.
        EXPECT_TRUE(settings.Write(Setting::Width, 9000));
        EXPECT_EQ(settings.ReadInteger(Setting::Width), 9000);
        EXPECT_EQ(settings.ReadInteger(Setting::OnTop), 0);
    }
    // Both damaged files are kept, neither over the other, with their bytes as they were.
    const std::vector<std::string> kept = FilesStartingWith(folder_, "HKEY_CURRENT_USER.reg.bad-");
    ASSERT_EQ(kept.size(), 2u);
    std::set<std::string> keptBytes;
    for (const std::string& name : kept) {
        keptBytes.insert(ReadAll(folder_ / name));
    }
    // Compared as sets because the order of the kept names need not match the order of the damage.
    EXPECT_EQ(keptBytes, (std::set<std::string>{damaged[0], damaged[1]}));
}

TEST_F(FileSettingsTest, LinksPlantedAtTheFilePathsAreNeverFollowed)
{
    struct Case {
        const char* planted;
        bool written;  // a link in place of the hive file is kept aside like a damaged file
    };
    // A link at the hive path is moved aside and the write succeeds. A link at the lock path makes
    // the write fail. In both cases the victim must keep its contents.
    for (const Case& c : {Case{"HKEY_CURRENT_USER.reg", true}, Case{"HKEY_CURRENT_USER.lock", false}}) {
        SCOPED_TRACE(c.planted);
        // Each case starts from a newly made folder, so the previous case's link or kept-aside
        // file cannot affect it.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const fs::path victim = root_ / "victim";
        WriteAll(victim, "precious");
        fs::create_symlink(victim, folder_ / c.planted);

        FileRegistryBackend backend(folder_.string());
        clsRegistry registry(backend, environment_);
        // A read through the planted hive link must not see the victim's data, so the default
        // comes back.
        EXPECT_EQ(registry.GetRegistryValue(kUser, kProgram, "Width", std::int32_t{7620}),
                  RegistryValue(std::int32_t{7620}));
        EXPECT_EQ(registry.SetRegistryValue(kUser, kProgram, "Width", std::int32_t{1}), c.written);
        EXPECT_EQ(ReadAll(victim), "precious");
        EXPECT_EQ(registry.GetRegistryValue(kUser, kProgram, "Width"),
                  c.written ? RegistryValue(std::int32_t{1}) : RegistryValue());
    }
}

TEST_F(FileSettingsTest, ConcurrentWritersLoseNoValue)
{
    // 3 processes each write 120 distinct names, so any lost update shows up as a missing name.
    constexpr int kWriters = 3;
    constexpr int kWrites = 120;
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(StartWriter(folder_.string(), "w" + std::to_string(w), kWrites));
    }
    for (const pid_t pid : writers) {
        const int status = WaitForExit(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    FileRegistryBackend backend(folder_.string());
    clsRegistry registry(backend, environment_);
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kWrites; ++i) {
            const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
            // ASSERT stops at the first missing value, instead of reporting each of up to 360
            // failures.
            ASSERT_EQ(registry.GetRegistryValue(kUser, kProgram, name), RegistryValue(std::int32_t{i})) << name;
        }
    }
    // The ".reg." prefix matches both temporary and kept-aside hive files, but not the ".lock"
    // file.
    EXPECT_EQ(FilesStartingWith(folder_, "HKEY_CURRENT_USER.reg.").size(), 0u) << "no temporary file left";
}

TEST_F(FileSettingsTest, WriterKilledInTheMiddleLeavesALoadableFileWithAPrefixOfItsWrites)
{
    FileRegistryBackend backend(folder_.string());
    clsRegistry registry(backend, environment_);
    // A large value makes every rewrite of the file take a while, so that the writer
    // is often caught in the middle of one.
    registry.SetRegistryValue(kUser, kProgram, "Bulk", Bytes(256 * 1024, 0xAB));
    // Each round uses a new prefix and a count too large to finish before the writer is killed.
    for (const std::string prefix : {"a", "b", "c", "d", "e"}) {
        SCOPED_TRACE(prefix);
        const pid_t pid = StartWriter(folder_.string(), prefix, 1000000);
        // Let it get well into its run; the deadline only keeps a broken writer from hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        // Waits until "<prefix>-20" appears, so at least 21 writes have landed, which the check
        // further down relies on.
        while (registry.GetRegistryValue(kUser, kProgram, prefix + "-20") == RegistryValue() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Freeze the writer at many moments: what a kill at that moment would leave
        // must load every time.
        for (int sample = 0; sample < 40; ++sample) {
            ::kill(pid, SIGSTOP);
            int stopped = 0;
            ::waitpid(pid, &stopped, WUNTRACED);
            const bool loads = ParseRegFile(ReadAll(UserHive())).has_value();
            ::kill(pid, SIGCONT);
            if (!loads) {
                ADD_FAILURE() << "the file did not load with the writer stopped, sample " << sample;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(pid, SIGKILL);
        const int status = WaitForExit(pid);
        // The writer must have died from the kill, not from exiting on its own.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        ASSERT_TRUE(ParseRegFile(ReadAll(UserHive())).has_value());
        // Counts the unbroken run "<prefix>-0", "<prefix>-1", … holding their own index numbers.
        int written = 0;
        while (registry.GetRegistryValue(kUser, kProgram, prefix + "-" + std::to_string(written)) ==
               RegistryValue(std::int32_t{written})) {
            ++written;
        }
        EXPECT_GE(written, 21);
        // Writes land in order, so the five names after the first gap must all be absent.
        for (int i = written; i < written + 5; ++i) {
            EXPECT_EQ(registry.GetRegistryValue(kUser, kProgram, prefix + "-" + std::to_string(i)), RegistryValue());
        }
        // The next writer carries on; whatever the killed one left half-made is cleared away.
        EXPECT_TRUE(registry.SetRegistryValue(kUser, kProgram, prefix + "-after", std::int32_t{1}));
        // The "tmp-" files are the temporary hives; a killed writer's leftover must be gone after
        // the next write.
        EXPECT_EQ(FilesStartingWith(folder_, "HKEY_CURRENT_USER.reg.tmp-").size(), 0u);
    }
    // The first round's values survive all four later kills.
    EXPECT_EQ(registry.GetRegistryValue(kUser, kProgram, "a-0"), RegistryValue(std::int32_t{0}));
}

TEST_F(FileSettingsTest, RunValueIsProjectedToAnAutostartEntry)
{
    // Only XDG_CONFIG_HOME is set, pointing at root_/config. The check on HKEY_LOCAL_MACHINE.reg
    // below shows the hives land in folder_ under it.
    const std::map<std::string, std::string> variables{{"XDG_CONFIG_HOME", (root_ / "config").string()}};
    const EnvironmentLookup environment = [&](const std::string& name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        return it == variables.end() ? std::nullopt : std::optional(it->second);
    };
    const SettingsLocations locations = SettingsLocationsFrom(environment);
    std::unique_ptr<RegistryBackend> backend = OpenSettingsBackend(locations);
    clsRegistry registry(*backend, environment);
    ProgramSettings settings(registry);
    const fs::path entry = root_ / "config" / "autostart" / "lexoradict.desktop";
    const std::string run = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

    // Another name under the Run key does not create the desktop entry.
    registry.SetRegistryValue(RootKey::LocalMachine, run, "Other", std::string("/usr/bin/other"));
    EXPECT_FALSE(fs::exists(entry)) << "only the program's own value is projected";

    // The path contains a space, so Exec quotes the path and leaves "-bg" outside the quotes.
    const std::string program = (root_ / "my apps" / "lexoradict").string();
    EXPECT_TRUE(settings.Write(Setting::AutostartEntry, program + " -bg"));
    EXPECT_EQ(ReadAll(entry), "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Lexora桌面版\n"
                              "Comment=快捷方便查单词，随时随意背单词！\n"
                              "Exec=\"" + program + "\" -bg\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n");
    // Reading back gives the command line as written, not the quoted Exec form.
    EXPECT_EQ(settings.ReadText(Setting::AutostartEntry), program + " -bg");
    EXPECT_TRUE(fs::exists(folder_ / "HKEY_LOCAL_MACHINE.reg"));

    // Names in any letter case are the same value, and a rewrite replaces the entry.
    EXPECT_TRUE(registry.SetRegistryValue(RootKey::LocalMachine, "software\\microsoft\\windows\\currentversion\\RUN",
                                          "LEXORADICT", std::string("/opt/lexora/lexoradict -bg")));
    // Key path and name match in any letter case. A path without a space is written to Exec
    // unquoted.
    EXPECT_NE(ReadAll(entry).find("\nExec=/opt/lexora/lexoradict -bg\n"), std::string::npos);
    // The rewrite replaced the entry in place and left no other file in the autostart folder.
    EXPECT_EQ(FilesStartingWith(entry.parent_path(), ""), (std::vector<std::string>{"lexoradict.desktop"}));

    // Deleting removes the entry file but leaves the other Run value alone.
    EXPECT_TRUE(settings.Delete(Setting::AutostartEntry));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(settings.ReadText(Setting::AutostartEntry), "");
    EXPECT_EQ(registry.GetRegistryValue(RootKey::LocalMachine, run, "Other"),
              RegistryValue(std::string("/usr/bin/other")));

    // Deleting it again reports false; an entry left over from elsewhere still goes, so autostart is truly off.
    WriteAll(entry, "[Desktop Entry]\nExec=/old/lexoradict -bg\n");
    // With no registry value left, Delete returns false, but it still removes a stray entry file.
    EXPECT_FALSE(settings.Delete(Setting::AutostartEntry));
    EXPECT_FALSE(fs::exists(entry));
}

}  // namespace
}  // namespace lexora
