// Hostile or broken requests get a 4xx answer, never a crash, and never reach the
// report database or a file path.

#include <gtest/gtest.h>

#include "ServerTestSupport.h"

namespace lexora::test {
namespace {

TEST(BadInputTest, EveryBadRequestIsRefusedWith4xxAndTheServerKeepsServing)
{
    LiveServer server;
    WriteFile(server.ReleaseFolderPath() / "lexoradict.exe", "program");
    struct Case {
        std::string name;
        std::string target;
    };
    const Case cases[] = {
        {"overlong URL", "/cs/search.asp?w=" + std::string(100000, 'a') + "&hs=X&v=1"},
        {"overlong word", "/cs/search.asp?w=" + std::string(500, 'a') + "&hs=X&v=1"},
        {"broken escape", "/cs/search.asp?w=%ZZ&hs=X&v=1"},
        {"truncated escape", "/cs/search.asp?w=abc%4&hs=X&v=1"},
        {"escape at the end", "/cs/search.asp?w=abc%"},
        {"invalid UTF-8 escaped", "/cs/search.asp?w=%C3%28&hs=X&v=1"},
        {"truncated UTF-8", "/cs/search.asp?w=%E4%B8&hs=X&v=1"},
        {"GBK bytes escaped", "/cs/search.asp?w=%B0%A1&hs=X&v=1"},
        {"GBK bytes raw", "/cs/search.asp?w=\xB0\xA1&hs=X&v=1"},
        {"overlong UTF-8 slash", "/cs/search.asp?w=%C0%AF&hs=X&v=1"},
        {"NUL in word", "/cs/search.asp?w=go%00&hs=X&v=1"},
        {"report without event", "/cs/sendinfo.asp?hs=X&v=1"},
        {"report with odd event", "/cs/sendinfo.asp?a=st%27art&hs=X&v=1"},
        {"report with invalid UTF-8", "/cs/sendinfo.asp?a=start&hs=%FF%FE&v=1"},
        {"report with overlong identity", "/cs/sendinfo.asp?a=start&hs=" + std::string(300, 'h') + "&v=1"},
        {"report with control character", "/cs/sendinfo.asp?a=start&hs=a%0Ab&v=1"},
        {"dot-dot out of the release folder", "/down/../../../etc/passwd"},
        {"dot-dot inside the release folder", "/down/../down/lexoradict.exe"},
        {"escaped dot-dot", "/down/%2e%2e/%2e%2e/etc/passwd"},
        {"absolute path", "/etc/passwd"},
        {"absolute path in the release folder", "/down//etc/passwd"},
        {"absolute-form target", "http://127.0.0.1/cs/ver.txt"},
        {"other release file", "/down/ver.txt"},
        {"unknown address", "/cs/admin.asp"},
        {"address in other case", "/CS/VER.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = server.Get(c.target);
        ASSERT_TRUE(result) << "no answer";
        EXPECT_GE(result->status, 400);
        EXPECT_LT(result->status, 500);
        EXPECT_EQ(result->body.find("program"), std::string::npos);
    }
    EXPECT_TRUE(server.Reports().All().empty());
    EXPECT_EQ(server.Get("/cs/search.asp?w=go&hs=X&v=1")->status, 200);
}

TEST(BadInputTest, OtherMethodsAreRefused)
{
    LiveServer server;
    auto client = server.Client();
    const auto post = client->Post("/cs/sendinfo.asp?a=start&hs=X&v=1", "a=start", "application/x-www-form-urlencoded");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    EXPECT_TRUE(server.Reports().All().empty());
    const auto head = client->Head("/cs/ver.txt");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
}

}  // namespace
}  // namespace lexora::test
