// The Linux backends of the updates against real sockets, files and processes.

#include "UpdaterTestSupport.h"
#include "linux/CurlFileDownloader.h"
#include "linux/DetachedLauncher.h"
#include "linux/PrivateTemporaryFolder.h"
#include "linux/ProcProcessTable.h"
#include "linux/SafeProgramInstaller.h"
#include "linux/SodiumSignatureVerifier.h"

#include <sys/time.h>

#include <ctime>

#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <sstream>
#include <thread>

#ifndef LEXORA_STANDIN_PROGRAM
#error "LEXORA_STANDIN_PROGRAM must name the stand-in test program"
#endif

namespace lexora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Byte i is the low 8 bits of (i*7919)>>3, e.g. i=1 gives 989, stored as 221. The same size always
// gives the same bytes.
std::string Bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
    return bytes;
}

// Sorted, so comparisons do not depend on the order of the directory.
std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// lstat reports a link's own mode, not its target's. The result is not checked, so a missing path
// reads as 0 from the zeroed struct.
mode_t ModeOf(const fs::path& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Keeps every progress report and always returns true, which lets the download go on.
struct Recorded {
    std::vector<DownloadProgress> reports;
    FileDownloader::ProgressSink Sink()
    {
        return [this](const DownloadProgress& p) {
            reports.push_back(p);
            return true;
        };
    }
};

// Shared by the downloader tests; the last two values are 1 and 64 MiB.
const DownloadLimits kTestLimits{1000ms, std::chrono::seconds(1), 1, 64 * 1024 * 1024};

TEST(CurlFileDownloaderTest, StoresTheWholeFileAskingNoCacheAndReportsItsProgress)
{
    const std::string body = Bytes(300'000);
    std::string head;
    RawHttpPeer peer([&](const std::string& request) -> std::optional<std::string> {
        head = request;
        return HttpAnswer(200, body);
    });
    TemporaryFolder folder;
    const fs::path target = folder.Path() / "_lexoradict.ex_";
    // An older file at the target must be replaced.
    WriteFile(target, "an older download");
    Recorded recorded;
    ASSERT_TRUE(CurlFileDownloader(kTestLimits).DownloadFile(peer.BaseUrl() + "down/lexoradict.exe", target,
                                                             recorded.Sink()));
    EXPECT_EQ(ReadFile(target), body);
    // Only the target remains, so no temporary download file is left behind.
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"_lexoradict.ex_"}) << "no temporary file left";
    EXPECT_EQ(TargetOf(head), "/down/lexoradict.exe");
    EXPECT_NE(head.find("Cache-Control: no-cache"), std::string::npos) << head;
    EXPECT_NE(head.find("Pragma: no-cache"), std::string::npos) << head;
    ASSERT_FALSE(recorded.reports.empty());
    // The last report carries the full size both as received and as total.
    EXPECT_EQ(recorded.reports.back().received, 300'000);
    EXPECT_EQ(recorded.reports.back().total, 300'000);
}

TEST(CurlFileDownloaderTest, WithoutALengthTheTotalStaysUnknownAndTheFileStillArrives)
{
    const std::string body = Bytes(70'000);
    // false leaves out the length header.
    RawHttpPeer peer([&](const std::string&) -> std::optional<std::string> { return HttpAnswer(200, body, false); });
    TemporaryFolder folder;
    Recorded recorded;
    ASSERT_TRUE(CurlFileDownloader(kTestLimits).DownloadFile(peer.BaseUrl() + "f", folder.Path() / "t",
                                                             recorded.Sink()));
    EXPECT_EQ(ReadFile(folder.Path() / "t"), body);
    // A total of 0 marks the size as unknown.
    for (const DownloadProgress& report : recorded.reports) EXPECT_EQ(report.total, 0);
}

TEST(CurlFileDownloaderTest, AnythingButACompleteTransferLeavesTheTargetAsItWas)
{
    const std::string body = Bytes(100'000);
    struct Case {
        const char* what;
        std::function<std::optional<std::string>(const std::string&)> answer;
    };
    const Case cases[] = {
        {"404 with a body", [](const std::string&) { return HttpAnswer(404, "<html>not found</html>"); }},
        {"500", [](const std::string&) { return HttpAnswer(500, ""); }},
        {"closed early", [&](const std::string&) {
             // The whole answer is cut at 60000 bytes, headers included.
             return std::optional(HttpAnswer(200, body).substr(0, 60'000));  // announces 100000
         }},
        {"nothing at all", [](const std::string&) { return std::optional<std::string>(""); }},
        {"silent after the headers", [&](const std::string&) -> std::optional<std::string> { return std::nullopt; }},
    };
    for (const Case& c : cases) {
        RawHttpPeer peer(c.answer);
        TemporaryFolder folder;
        const fs::path target = folder.Path() / "_lexoradict.ex_";
        WriteFile(target, "previous");
        Recorded recorded;
        EXPECT_FALSE(CurlFileDownloader(kTestLimits).DownloadFile(peer.BaseUrl() + "x", target, recorded.Sink()))
            << c.what;
        // The target keeps its earlier content, and no temporary file is left.
        EXPECT_EQ(ReadFile(target), "previous") << c.what;
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"_lexoradict.ex_"}) << c.what;
    }
}

TEST(CurlFileDownloaderTest, ARefusedConnectionAnotherSchemeAndAnAbortFail)
{
    TemporaryFolder folder;
    Recorded recorded;
    CurlFileDownloader downloader(kTestLimits);
    EXPECT_FALSE(downloader.DownloadFile("http://127.0.0.1:" + std::to_string(RefusedPort()) + "/x",
                                         folder.Path() / "a", recorded.Sink()));
    WriteFile(folder.Path() / "secret", "s");
    // The file scheme is refused, even for a local file that can be read.
    EXPECT_FALSE(downloader.DownloadFile("file://" + (folder.Path() / "secret").string(), folder.Path() / "b",
                                         recorded.Sink()));
    RawHttpPeer peer([](const std::string&) -> std::optional<std::string> { return HttpAnswer(200, Bytes(500'000)); });
    EXPECT_FALSE(downloader.DownloadFile(peer.BaseUrl() + "x", folder.Path() / "c",
                                         [](const DownloadProgress&) { return false; }));
    // None of a, b or c was created.
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"secret"});
}

// A fresh libsodium signing key pair for each object; sodium_init returns a negative value only on
// failure.
struct KeyPair {
    SigningPublicKey publicKey{};
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    KeyPair()
    {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey.data(), secretKey);
    }
    // Returns the detached signature of crypto_sign_BYTES, which is 64 bytes.
    std::string Sign(const std::string& bytes) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                             secretKey);
        return std::string(reinterpret_cast<const char*>(signature), sizeof signature);
    }
};

TEST(SodiumSignatureVerifierTest, OnlyTheUntouchedFileWithItsSignatureByTheBuiltInKeyPasses)
{
    const KeyPair key;
    const KeyPair other;
    TemporaryFolder folder;
    const fs::path file = folder.Path() / "f";
    const fs::path signature = folder.Path() / "f.sig";
    const std::string manifest = Bytes(150);
    const SodiumSignatureVerifier verifier(key.publicKey);
    // 160 is the longest manifest accepted; the 150-byte one fits.
    const auto read = [&] { return verifier.ReadSigned(file, signature, 160); };

    WriteFile(file, manifest);
    WriteFile(signature, key.Sign(manifest));
    EXPECT_EQ(read(), manifest);

    std::string tampered = manifest;
    tampered[42] ^= 1;
    WriteFile(file, tampered);
    EXPECT_EQ(read(), std::nullopt) << "one bit changed";
    // One byte short of the signed content.
    WriteFile(file, manifest.substr(0, 149));
    EXPECT_EQ(read(), std::nullopt) << "truncated file";
    WriteFile(file, manifest);
    WriteFile(signature, other.Sign(manifest));
    EXPECT_EQ(read(), std::nullopt) << "signed by another key";
    // 63 bytes, one short of a signature.
    WriteFile(signature, key.Sign(manifest).substr(0, 63));
    EXPECT_EQ(read(), std::nullopt) << "short signature";
    // 65 bytes, one too many.
    WriteFile(signature, key.Sign(manifest) + "\n");
    EXPECT_EQ(read(), std::nullopt) << "long signature";
    fs::remove(signature);
    EXPECT_EQ(read(), std::nullopt) << "no signature";
    // 161 bytes is refused even with a valid signature.
    const std::string large = Bytes(161);
    WriteFile(file, large);
    WriteFile(signature, key.Sign(large));
    EXPECT_EQ(read(), std::nullopt) << "longer than a manifest may be";
}

TEST(SodiumSignatureVerifierTest, DigestIsTheLengthAndSha256OfTheWholeFile)
{
    TemporaryFolder folder;
    // The key has no bearing on Digest.
    const SodiumSignatureVerifier verifier(KeyPair().publicKey);
    struct Case {
        std::string bytes;
        const char* sha256;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(200'000, 'a'), "2287d207f24a941ff3b56c04c8a25ad56b63e3023207b3bb5b4ac0c9869d74be"},
    };
    for (const Case& c : cases) {
        WriteFile(folder.Path() / "f", c.bytes);
        const std::optional<FileDigest> digest = verifier.Digest(folder.Path() / "f");
        ASSERT_TRUE(digest.has_value());
        // An empty file still yields a digest, with length 0.
        EXPECT_EQ(digest->length, c.bytes.size());
        EXPECT_EQ(digest->sha256, c.sha256) << c.bytes.size();
    }
    // A missing file yields no digest.
    EXPECT_FALSE(verifier.Digest(folder.Path() / "missing").has_value());
}

TEST(SodiumSignatureVerifierTest, PublicKeyFileForm)
{
    // 64 hex digits make the 32 bytes of a public key.
    const std::string hex(64, 'a');
    EXPECT_TRUE(ParsePublicKeyHex(hex).has_value());
    // Surrounding whitespace is tolerated.
    EXPECT_TRUE(ParsePublicKeyHex(" " + hex + "\n").has_value());
    // Pairs of digits are read in order and the case of the letters is ignored: "0F" gives a first
    // byte of 15.
    EXPECT_EQ((*ParsePublicKeyHex("0F" + std::string(62, '0')))[0], 0x0F);
    // 63 digits, 65 digits, a non-hex digit and empty text are all refused.
    EXPECT_FALSE(ParsePublicKeyHex(hex.substr(1)).has_value());
    EXPECT_FALSE(ParsePublicKeyHex(hex + "a").has_value());
    EXPECT_FALSE(ParsePublicKeyHex("g" + hex.substr(1)).has_value());
    EXPECT_FALSE(ParsePublicKeyHex("").has_value());
}

// Only processes running the installed file itself are ended: a copy under a name
// ending in "lexoradict", the same bytes installed elsewhere under the same name,
// and the same file run by another user all run on, whatever their process ids.
TEST(ProcProcessTableTest, EndsTheUsersProcessesOfTheProgramFileOnly)
{
    TemporaryFolder folder;
    ::chmod(folder.Path().c_str(), 0755);  // another user may run the program too
    const fs::path installed = folder.Path() / "install" / "lexoradict";
    const fs::path decoyCopy = folder.Path() / "install" / "backup_lexoradict";
    const fs::path elsewhere = folder.Path() / "elsewhere" / "lexoradict";
    for (const fs::path& program : {installed, decoyCopy, elsewhere}) {
        fs::create_directories(program.parent_path());
        ::chmod(program.parent_path().c_str(), 0755);
        fs::copy_file(LEXORA_STANDIN_PROGRAM, program);
        ::chmod(program.c_str(), 0755);
    }
    const fs::path reports = folder.Path() / "reports";
    fs::create_directory(reports);
    ::chmod(reports.c_str(), 0777);
    const auto start = [&](const fs::path& program, const char* name, std::optional<uid_t> user = std::nullopt) {
        const fs::path report = reports / (std::string(name) + ".txt");
        auto child = std::make_unique<ChildProcess>(
            program.string(), std::map<std::string, std::string>{{"LEXORA_STANDIN_REPORT", report.string()}}, user);
        EXPECT_EQ(WaitForReport(report).size(), 4u) << name << " runs";
        return child;
    };
    // The decoys first: they hold the lower process ids.
    const auto copy = start(decoyCopy, "copy");
    const auto other = start(elsewhere, "elsewhere");
    // The third argument runs the process as another user id.
    const auto otherUser = start(installed, "other-user", 65534);
    const auto program = start(installed, "program");

    ProcProcessTable table;
    // Exactly one process is ended.
    EXPECT_EQ(table.EndProgram(installed.string()), 1);
    const int status = program->Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_FALSE(copy->HasEnded()) << "a copy of another name";
    EXPECT_FALSE(other->HasEnded()) << "the same bytes in another folder";
    EXPECT_FALSE(otherUser->HasEnded()) << "another user's";

    // A second call finds none left.
    EXPECT_EQ(table.EndProgram(installed.string()), 0) << "nothing left to end";
    EXPECT_EQ(table.EndProgram((folder.Path() / "missing").string()), 0);
    // A folder path matches no process.
    EXPECT_EQ(table.EndProgram(folder.Path().string()), 0) << "a folder is no program";
}

TEST(DetachedLauncherTest, StartsTheProgramWithoutArgumentsInASessionOfItsOwn)
{
    TemporaryFolder folder;
    const fs::path report = folder.Path() / "started.txt";
    ::setenv("LEXORA_STANDIN_REPORT", report.c_str(), 1);
    ::setenv("LEXORA_STANDIN_SECONDS", "30", 1);
    const fs::path program = folder.Path() / "my programs" / "lexoradict";  // a blank: no shell involved
    fs::create_directories(program.parent_path());
    fs::copy_file(LEXORA_STANDIN_PROGRAM, program);
    EXPECT_TRUE(DetachedLauncher().Launch(program.string()));
    const std::vector<long> started = WaitForReport(report);
    ::unsetenv("LEXORA_STANDIN_REPORT");
    ::unsetenv("LEXORA_STANDIN_SECONDS");
    ASSERT_EQ(started.size(), 4u);
    ::kill(static_cast<pid_t>(started[0]), SIGKILL);
    // The report fields are pid, session, parent and argument count; the session and the parent
    // are compared with the test's own.
    EXPECT_NE(started[1], ::getsid(0)) << "a session of its own";
    EXPECT_NE(started[2], ::getpid()) << "not a child of the caller";
    EXPECT_EQ(started[3], 0) << "no arguments";

    EXPECT_FALSE(DetachedLauncher().Launch((folder.Path() / "missing").string()));
    WriteFile(folder.Path() / "text", "#!/bin/sh\n");
    // A file that starts like a script but lacks execute rights is refused.
    EXPECT_FALSE(DetachedLauncher().Launch((folder.Path() / "text").string())) << "not executable";
}

// The old program is 0750 and the download 0600, so the mode a test sees after install shows which
// file it came from.
struct Installation {
    TemporaryFolder folder;
    fs::path program = folder.Path() / "app" / "lexoradict";
    fs::path downloaded = folder.Path() / "_lexoradict.ex_";
    std::string oldBytes = "old program " + Bytes(20'000);
    std::string newBytes = "new program " + Bytes(30'000);
    Installation()
    {
        fs::create_directories(program.parent_path());
        WriteFile(program, oldBytes);
        ::chmod(program.c_str(), 0750);
        WriteFile(downloaded, newBytes);
        ::chmod(downloaded.c_str(), 0600);
    }
};

TEST(SafeProgramInstallerTest, ReplacesTheProgramKeepingTheExecutableBitAndTheOldFileAsBackup)
{
    Installation installation;
    SafeProgramInstaller installer;
    ASSERT_TRUE(installer.Prepare(installation.downloaded, installation.program));
    // Prepare only stages the new file; the program changes at Commit.
    EXPECT_EQ(ReadFile(installation.program), installation.oldBytes) << "nothing replaced before Commit";
    ASSERT_TRUE(installer.Commit());
    EXPECT_EQ(ReadFile(installation.program), installation.newBytes);
    // Keeps the old program's 0750, not the download's 0600.
    EXPECT_EQ(ModeOf(installation.program), 0750u);
    EXPECT_EQ(ReadFile(installation.program.string() + ".previous"), installation.oldBytes);
    // Only the program and its backup remain, with no staging file.
    EXPECT_EQ(FolderEntries(installation.program.parent_path()),
              (std::vector<std::string>{"lexoradict", "lexoradict.previous"}));
}

TEST(SafeProgramInstallerTest, CopiesLeftByAKilledUpdaterGoOnceAMinuteOld)
{
    Installation installation;
    const fs::path folder = installation.program.parent_path();
    // Staging copies are named ".lexoradict.new-" plus a suffix.
    const fs::path stale = folder / ".lexoradict.new-Ab12Cd";
    const fs::path recent = folder / ".lexoradict.new-Ef34Gh";
    WriteFile(stale, "half a program");
    WriteFile(recent, "another updater's copy, still being written");
    // Access and modification times both set 120 s back, more than a minute; the recent copy keeps
    // the current time.
    const timeval longAgo[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimes(stale.c_str(), longAgo), 0);

    SafeProgramInstaller installer;
    ASSERT_TRUE(installer.Prepare(installation.downloaded, installation.program));
    ASSERT_TRUE(installer.Commit());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(recent));
    EXPECT_EQ(ReadFile(installation.program), installation.newBytes);
}

TEST(SafeProgramInstallerTest, AProgramFileWithoutExecuteRightsGetsTheOwnersAndAMissingOneIsCreated)
{
    Installation installation;
    ::chmod(installation.program.c_str(), 0644);
    SafeProgramInstaller installer;
    ASSERT_TRUE(installer.Prepare(installation.downloaded, installation.program));
    ASSERT_TRUE(installer.Commit());
    // The owner gains execute: 0644 | 0100 = 0744.
    EXPECT_EQ(ModeOf(installation.program), 0744u);

    Installation fresh;
    fs::remove(fresh.program);
    ASSERT_TRUE(installer.Prepare(fresh.downloaded, fresh.program));
    ASSERT_TRUE(installer.Commit());
    EXPECT_EQ(ReadFile(fresh.program), fresh.newBytes);
    // A program created where none existed gets 0755.
    EXPECT_EQ(ModeOf(fresh.program), 0755u);
}

TEST(SafeProgramInstallerTest, AnUnwritableFolderALinkOrDiscardingChangesNothing)
{
    {
        Installation installation;
        ::chmod(installation.program.parent_path().c_str(), 0555);
        FilePermissionsEnforced enforced;
        SafeProgramInstaller installer;
        EXPECT_FALSE(installer.Prepare(installation.downloaded, installation.program));
        // Commit after a failed Prepare also fails.
        EXPECT_FALSE(installer.Commit());
        EXPECT_EQ(ReadFile(installation.program), installation.oldBytes);
        ::chmod(installation.program.parent_path().c_str(), 0755);
    }
    {
        Installation installation;
        const fs::path elsewhere = installation.folder.Path() / "elsewhere";
        WriteFile(elsewhere, "not ours");
        fs::remove(installation.program);
        // The program path is a link to another file; Prepare refuses it and the target keeps its
        // content.
        fs::create_symlink(elsewhere, installation.program);
        SafeProgramInstaller installer;
        EXPECT_FALSE(installer.Prepare(installation.downloaded, installation.program));
        EXPECT_EQ(ReadFile(elsewhere), "not ours");
    }
    {
        Installation installation;
        SafeProgramInstaller installer;
        ASSERT_TRUE(installer.Prepare(installation.downloaded, installation.program));
        // Discard removes the staged copy, so only the original remains.
        installer.Discard();
        EXPECT_EQ(FolderEntries(installation.program.parent_path()), std::vector<std::string>{"lexoradict"});
    }
}

// The runtime folder is used only when it is the user's own and closed to others;
// otherwise each call makes a fresh private folder of a random name in $TMPDIR, so
// that a folder someone planted under a name they could guess is never needed.
TEST(PrivateTemporaryFolderTest, TheUsersOwnRuntimeFolderElseAFreshRandomOne)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& runtime)> prepare;
        bool runtimeUsed;
    };
    // Chooses a uid other than the test's own.
    const uid_t someoneElse = ::getuid() == 65534 ? 65533 : 65534;
    const Case cases[] = {
        {"own and private", [](const fs::path&) {}, true},
        {"open to others", [](const fs::path& runtime) { ::chmod(runtime.c_str(), 0755); }, false},
        {"someone else's", [&](const fs::path& runtime) { ASSERT_EQ(::chown(runtime.c_str(), someoneElse, -1), 0); },
         false},
        {"a link to a private folder", [](const fs::path& runtime) {
             // A link to a private folder is refused, although its target would qualify.
             fs::rename(runtime, runtime.string() + "-real");
             fs::create_directory_symlink(runtime.string() + "-real", runtime);
         }, false},
        {"its lexoradict folder someone else's", [&](const fs::path& runtime) {
             fs::create_directory(runtime / "lexoradict");
             ::chmod((runtime / "lexoradict").c_str(), 0700);
             ASSERT_EQ(::chown((runtime / "lexoradict").c_str(), someoneElse, -1), 0);
         }, false},
        {"its lexoradict a file", [](const fs::path& runtime) { WriteFile(runtime / "lexoradict", "x"); }, false},
    };
    for (const Case& c : cases) {
        TemporaryFolder base;
        const fs::path runtime = base.Path() / "run";
        const fs::path tmp = base.Path() / "tmp";
        fs::create_directories(runtime);
        fs::create_directories(tmp);
        ::chmod(runtime.c_str(), 0700);
        // Runs after the folder is made 0700, so each case changes only what it names.
        c.prepare(runtime);
        // The predictable name of the past, planted by someone else.
        const fs::path planted = tmp / ("lexoradict-" + std::to_string(::getuid()));
        fs::create_directory(planted);
        ASSERT_EQ(::chown(planted.c_str(), someoneElse, -1), 0);
        const EnvironmentLookup environment = [&](const std::string& name) -> std::optional<std::string> {
            // With the trailing slash, the expected path has no doubled slash, so the slash must
            // be dropped.
            if (name == "XDG_RUNTIME_DIR") return runtime.string() + "/";
            if (name == "TMPDIR") return tmp.string();
            return std::nullopt;
        };
        const std::optional<std::string> first = PrivateTemporaryFolder(environment);
        const std::optional<std::string> second = PrivateTemporaryFolder(environment);
        ASSERT_TRUE(first && second) << c.what;
        for (const std::string& folder : {*first, *second}) {
            struct stat info {};
            ASSERT_EQ(::lstat(folder.c_str(), &info), 0) << c.what;
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << c.what;
            EXPECT_EQ(info.st_uid, ::getuid()) << c.what;
            // Every folder handed out is a real directory, the user's own, mode 0700.
            EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
        }
        if (c.runtimeUsed) {
            EXPECT_EQ(*first, (runtime / "lexoradict").string()) << c.what;
            EXPECT_EQ(*second, *first) << c.what << ": the same folder every time";
        } else {
            EXPECT_EQ(fs::path(*first).parent_path(), tmp) << c.what;
            EXPECT_TRUE(fs::path(*first).filename().string().starts_with("lexoradict-")) << c.what;
            EXPECT_NE(*first, planted.string()) << c.what;
            EXPECT_NE(*second, *first) << c.what << ": a fresh folder every time";
        }
    }
}

TEST(LinuxUpdaterFileStoreTest, WritesAPrivateExecutableReplacingTheOldFileButNotOneInUse)
{
    TemporaryFolder base;
    fs::create_directory(base.Path() / "run");
    ::chmod((base.Path() / "run").c_str(), 0700);
    LinuxUpdaterFileStore store([&](const std::string& name) -> std::optional<std::string> {
        if (name == "XDG_RUNTIME_DIR") return (base.Path() / "run").string();
        return std::nullopt;
    });
    const std::string bytes = Bytes(10'000);
    const std::string path = ExtractUpdater(bytes, store);
    // Written to lexoradictupdate in the runtime folder's lexoradict folder.
    ASSERT_EQ(path, (base.Path() / "run" / "lexoradict" / "lexoradictupdate").string());
    EXPECT_EQ(ReadFile(path), bytes);
    // A private executable: 0700.
    EXPECT_EQ(ModeOf(path), 0700u);

    // A link planted at the path is replaced, never written through.
    const fs::path victim = base.Path() / "victim";
    WriteFile(victim, "keep");
    fs::remove(path);
    // A link now stands where the file was.
    fs::create_symlink(victim, path);
    EXPECT_EQ(ExtractUpdater(bytes, store), path);
    EXPECT_EQ(ReadFile(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(path));

    // A running updater holds its file: the extraction fails and leaves it alone.
    const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Holds a shared lock on the file, as a running updater would; while it is held, extraction
    // returns an empty path and leaves the file.
    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    EXPECT_EQ(ExtractUpdater("other bytes", store), "");
    EXPECT_EQ(ReadFile(path), bytes);
    ::close(held);
    // Once the descriptor is closed, the file is replaced.
    EXPECT_EQ(ExtractUpdater("other bytes", store), path);
    EXPECT_EQ(ReadFile(path), "other bytes");
}

}  // namespace
}  // namespace lexora::testing
