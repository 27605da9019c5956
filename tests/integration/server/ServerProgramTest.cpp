// The lexora-server program itself: its command line, and a real start, request
// and clean stop of the process.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "ServerTestSupport.h"
#include "base/Version.h"

#ifndef LEXORA_SERVER_PROGRAM
#error "LEXORA_SERVER_PROGRAM must name the built lexora-server"
#endif

namespace lexora::test {
namespace {

struct Child {
    pid_t pid = -1;
    FILE* output = nullptr;
};

Child Start(const std::vector<std::string>& arguments)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv{const_cast<char*>(LEXORA_SERVER_PROGRAM)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    return {pid, fdopen(pipeFds[0], "r")};
}

int Wait(Child& child, std::string* output = nullptr)
{
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, child.output)) {
        if (output) output->append(buffer, n);
    }
    std::fclose(child.output);
    int status = 0;
    waitpid(child.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string DataFolder() { return std::filesystem::path(LEXORA_TEST_INDEX).parent_path().string(); }

TEST(ServerProgramTest, HelpAndBadOptions)
{
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string_view mustSay;
    };
    const Case cases[] = {
        {{"--help"}, 0, "--release DIR"},
        {{"--port", "70000"}, 2, "not a number"},
        {{"--colour", "red"}, 2, "unknown option"},
        {{"sign", "--release", "/tmp"}, 2, "key file options"},
        {{"--data", "/nonexistent", "--port", "0"}, 1, "cannot open /nonexistent/lexora-dict.idx"},
        {{"--report-buffer", "0"}, 2, "not a number from 1"},
        {{"--reports-per-machine", "many"}, 2, "not a number"},
        {{"--trusted-proxy", "balancer.internal"}, 2, "not an IP address"},
        // A URI libpq cannot read: named without its password, which is never printed.
        {{"--data", DataFolder(), "--port", "0", "--database", "postgresql://u:secret-pw@h/db?bogus=x"}, 1,
         "postgresql://u@h/db?bogus=x"},
    };
    for (const Case& c : cases) {
        Child child = Start(c.arguments);
        std::string output;
        EXPECT_EQ(Wait(child, &output), c.exitCode) << c.arguments[0];
        EXPECT_NE(output.find(c.mustSay), std::string::npos) << output;
        EXPECT_EQ(output.find("secret-pw"), std::string::npos) << output;
    }
}

TEST(ServerProgramTest, StartsServesAndStopsCleanlyOnSigterm)
{
    TemporaryFolder folder;
    const std::string database = (folder.Path() / "reports.sqlite3").string();
    Child child = Start({"--port", "0", "--data", DataFolder(), "--release", folder.Path().string(), "--database",
                         database});
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, child.output), nullptr);
    const std::string banner = line;
    const std::string prefix = "lexora-server: serving http://127.0.0.1:";
    ASSERT_EQ(banner.rfind(prefix, 0), 0u) << banner;
    const int port = std::stoi(banner.substr(prefix.size()));

    httplib::Client client("127.0.0.1", port);
    client.set_url_encode(false);
    const auto version = client.Get("//cs/ver.txt?&4711");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->body, VersionText(kMainProgramVersion));  // no ver.txt: this build's version
    const auto report = client.Get("/cs/sendinfo.asp?a=start&hs=P&v=0.9.916?&3");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, 200);

    // A second service on the taken port does not share it: it ends, saying why.
    Child second = Start({"--port", std::to_string(port), "--data", DataFolder(), "--release",
                          folder.Path().string(), "--database", (folder.Path() / "second.sqlite3").string()});
    char first[512] = {};
    ASSERT_NE(std::fgets(first, sizeof first, second.output), nullptr);
    const std::string refusal = first;
    if (refusal.rfind(prefix, 0) == 0) {
        kill(second.pid, SIGTERM);  // it serves beside the first: end it, and fail below
    }
    EXPECT_EQ(Wait(second), 1);
    EXPECT_EQ(refusal.rfind("lexora-server: cannot listen on 127.0.0.1 port " + std::to_string(port), 0), 0u)
        << refusal;

    kill(child.pid, SIGTERM);
    EXPECT_EQ(Wait(child), 0);
    std::string error;
    const auto store = ReportStore::Open(database, error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->All().size(), 1u);
    EXPECT_EQ(store->All()[0].version, "0.9.916");  // as the report said
}

TEST(ServerProgramTest, KeygenSignAndVerifyCommands)
{
    TemporaryFolder folder;
    const std::string secret = (folder.Path() / "release.key").string();
    const std::string publicKey = (folder.Path() / "release.pub").string();
    WriteFile(folder.Path() / "lexoradict.exe", "program bytes");
    const std::string release = folder.Path().string();
    Child keygen = Start({"keygen", "--secret-key", secret, "--public-key", publicKey});
    ASSERT_EQ(Wait(keygen), 0);
    Child signWithoutVersion = Start({"sign", "--secret-key", secret, "--release", release});
    EXPECT_EQ(Wait(signWithoutVersion), 1) << "the manifest needs the version of ver.txt";
    WriteFile(folder.Path() / "ver.txt", "0.9.917\n");
    Child sign = Start({"sign", "--secret-key", secret, "--release", release});
    ASSERT_EQ(Wait(sign), 0);
    EXPECT_EQ(ReadFile(folder.Path() / "lexoradict.exe.sig").size(), 64u);
    EXPECT_EQ(ReadFile(folder.Path() / "lexoradict.manifest"),
              "version=0.9.917\nlength=13\n"
              "sha256=d65a3f878bd10ea32143bb3168cf9747b1927b358b3da52dc4d616eebb40b7cc\n");
    EXPECT_EQ(ReadFile(folder.Path() / "lexoradict.manifest.sig").size(), 64u);
    Child verify = Start({"verify", "--public-key", publicKey, "--release", release});
    EXPECT_EQ(Wait(verify), 0);
    // Any change to what the manifest describes fails the check.
    WriteFile(folder.Path() / "ver.txt", "0.9.918");
    Child verifyOtherVersion = Start({"verify", "--public-key", publicKey, "--release", release});
    EXPECT_EQ(Wait(verifyOtherVersion), 1);
    WriteFile(folder.Path() / "ver.txt", "0.9.917");
    WriteFile(folder.Path() / "lexoradict.exe", "program bytez");
    Child verifyChanged = Start({"verify", "--public-key", publicKey, "--release", release});
    EXPECT_EQ(Wait(verifyChanged), 1);
}

}  // namespace
}  // namespace lexora::test
