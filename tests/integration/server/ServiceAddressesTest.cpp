// Every address the desktop program and its updater use, asked over real HTTP the
// way they ask: doubled slash, "?&N" suffix, raw or percent-encoded words.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "linux/IconvAnsiCodec.h"
#include "pages/AdvertText.h"

namespace lexora::test {
namespace {

constexpr std::string_view kContent = "<div class=content>";
constexpr std::string_view kAudioPlayer = "<h4 id=audioplayer>";
constexpr std::string_view kEmptyAudioPlayer = "<h4 id=audioplayer></h4>";
constexpr std::string_view kNotFound = "没有找到相关";

bool Has(const std::string& body, std::string_view text) { return body.find(text) != std::string::npos; }

class ServiceAddressesTest : public ::testing::Test {
protected:
    LiveServer server;
};

TEST_F(ServiceAddressesTest, PagesAnswerWithUtf8HtmlAlsoWithDoubledSlashAndFetchSuffix)
{
    struct Case {
        std::string target;
        std::string_view mustHold;
    };
    const Case cases[] = {
        {"/", "Lexora"},
        {"/?&4711", "Lexora"},
        {"/cs/main.asp", "欢迎使用"},
        {"//cs/main.asp", "欢迎使用"},
        {"/cs/ad.asp", "1小时背100个单词"},
        {"/cs/ad.asp?&12", "1小时背100个单词"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const auto result = server.Get(c.target);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_TRUE(Has(result->body, "<meta charset=utf-8>"));
        EXPECT_TRUE(Has(result->body, c.mustHold));
        EXPECT_FALSE(Has(result->body, kContent));
    }
}

TEST_F(ServiceAddressesTest, VersionTextIsExactlyThePublishedVersion)
{
    for (const std::string target : {"//cs/ver.txt?&4711", "/cs/ver.txt", "//cs/ver.txt"}) {
        SCOPED_TRACE(target);
        const auto result = server.Get(target);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->body, "0.9.916");  // the built-in default: no ver.txt published yet
    }
    // An editor's line break or byte-order mark must not reach the clients, who
    // compare the body exactly.
    WriteFile(server.ReleaseFolderPath() / "ver.txt", "\xEF\xBB\xBF" "0.9.917\r\n");
    EXPECT_EQ(server.Get("//cs/ver.txt?&9")->body, "0.9.917");
    WriteFile(server.ReleaseFolderPath() / "ver.txt", "<html>oops</html>");
    const auto broken = server.Get("//cs/ver.txt?&9");
    EXPECT_EQ(broken->status, 503);
    EXPECT_EQ(broken->body, "");
    // A ver.txt that cannot be read publishes no version either: neither the default nor an error text.
    std::filesystem::remove(server.ReleaseFolderPath() / "ver.txt");
    std::filesystem::create_directory(server.ReleaseFolderPath() / "ver.txt");
    const auto unreadable = server.Get("//cs/ver.txt?&9");
    EXPECT_EQ(unreadable->status, 503);
    EXPECT_EQ(unreadable->body, "");
}

TEST_F(ServiceAddressesTest, AdvertTextIsGbkCaptionLinkLinesJoinedByCrLf)
{
    const auto result = server.Get("/cs/adtxt.txt?&77");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    const std::string& body = result->body;
    // "1小时背100个单词" in code page 936: 1 D0A1 CAB1 B1B3 100 B8F6 B5A5 B4CA
    EXPECT_EQ(body.substr(0, 16), "1\xD0\xA1\xCA\xB1\xB1\xB3" "100\xB8\xF6\xB5\xA5\xB4\xCA");
    EXPECT_EQ(body, IconvAnsiCodec().Encode("1小时背100个单词|" + server.BaseUrl() + "cs/main.asp\r\n"
                          "查词记词，Lexora桌面版|" + server.BaseUrl() + "\r\n"
                          "英汉释义：WordNet与CC-CEDICT|" + server.BaseUrl()));
    EXPECT_FALSE(body.ends_with("\r\n"));  // no empty last line
}

TEST_F(ServiceAddressesTest, KnownWordsShowTheEntryWithTheProgramsMarkers)
{
    struct Case {
        std::string target;
        std::string headword;
        std::string_view chinese;
        bool baseFormNote;
    };
    const Case cases[] = {
        {"/cs/search.asp?w=apple&hs=WD-1&v=0.9.916", "apple", "苹果", false},
        {"/cs/search.asp?w=Apple&hs=&v=0.9.916", "apple", "苹果", false},
        {"/cs/search.asp?w=went&hs=X&v=1", "go", "去", true},
        {"/cs/search.asp?w=mice&hs=X&v=1", "mouse", "老鼠", true},
        {"/cs/search.asp?w=studies&hs=X&v=1", "study", "学习", true},
        {"/cs/search.asp?w=children&hs=X&v=1", "child", "孩子", true},
        {"/cs/search.asp?w=ice%20cream&hs=X&v=1", "ice cream", "冰淇淋", false},  // a blank, as browsers send it
        {"/cs/search.asp?w=a&b&hs=X&v=1", "a", "一", false},                     // "a&b" typed: the word is "a"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const auto result = server.Get(c.target);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        const std::string& body = result->body;
        EXPECT_TRUE(Has(body, kContent));
        EXPECT_TRUE(Has(body, kAudioPlayer));
        EXPECT_FALSE(Has(body, kEmptyAudioPlayer));  // it holds the pronunciation
        EXPECT_FALSE(Has(body, kNotFound));
        EXPECT_TRUE(Has(body, "<h1>" + c.headword + "</h1>"));
        EXPECT_TRUE(Has(body, c.chinese));
        EXPECT_TRUE(Has(body, "<h3>n. 名词</h3>") || Has(body, "<h3>v. 动词</h3>"));
        EXPECT_EQ(Has(body, "的变化形式"), c.baseFormNote);
    }
}

TEST_F(ServiceAddressesTest, UnknownWordsShowTheNotFoundTextAndNoContentBlock)
{
    for (const std::string target : {"/cs/search.asp?w=qzxvbnm&hs=X&v=1", "/cs/search.asp?w=it%27s&hs=X&v=1",
                                     "/cs/search.asp?w=it's&hs=X&v=1", "/cs/search.asp?w=&hs=X&v=1",
                                     "/cs/search.asp?w=%3Cscript%3E&hs=X&v=1", "/cs/search.asp?w=what?&hs=X&v=1"}) {
        SCOPED_TRACE(target);
        const auto result = server.Get(target);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_TRUE(Has(result->body, kNotFound));
        EXPECT_FALSE(Has(result->body, kContent));
        EXPECT_FALSE(Has(result->body, "<h4 id=audioplayer"));
        EXPECT_FALSE(Has(result->body, "<script>"));  // the searched word is shown escaped
    }
    EXPECT_TRUE(Has(server.Get("/cs/search.asp?w=it%27s&hs=X&v=1")->body, "it&#39;s"));
    EXPECT_TRUE(Has(server.Get("/cs/search.asp?w=what?&hs=X&v=1")->body, "“what?”"));  // a second "?" is a character
}

TEST_F(ServiceAddressesTest, ReleaseFilesAreServedByteForByteOncePublishedAnd404Before)
{
    EXPECT_EQ(server.Get("/down/lexoradict.exe")->status, 404);
    EXPECT_EQ(server.Get("/down/lexoradict.exe.sig")->status, 404);
    std::filesystem::create_directory(server.ReleaseFolderPath() / "lexoradict.exe");
    EXPECT_EQ(server.Get("/down/lexoradict.exe")->status, 404);  // a folder is no program file
    std::filesystem::remove(server.ReleaseFolderPath() / "lexoradict.exe");
    const std::string program = std::string("MZ\x90\0\x03\0\xFF", 7) + std::string(100000, 'x');
    WriteFile(server.ReleaseFolderPath() / "lexoradict.exe", program);
    WriteFile(server.ReleaseFolderPath() / "lexoradict.exe.sig", std::string(64, '\x01'));
    const auto file = server.Get("/down/lexoradict.exe");
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body, program);
    EXPECT_EQ(file->get_header_value("Content-Type"), "application/octet-stream");
    EXPECT_EQ(server.Get("/down/lexoradict.exe.sig")->body, std::string(64, '\x01'));
}

TEST_F(ServiceAddressesTest, AReplacedOrRemovedReleaseFileIsNoLongerServed)
{
    // The file is read once and kept while it stays the same; a release published over it
    // must be served from the next request on.
    const std::filesystem::path program = server.ReleaseFolderPath() / "lexoradict.exe";
    const std::filesystem::path fresh = server.ReleaseFolderPath() / "new.exe";
    const std::string before(100000, 'a'), after(100000, 'b');
    struct Case {
        std::string name;
        std::function<void()> publish;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"rewritten in place, same size", [&] { WriteFile(program, after); }, 200, after},
        {"another file renamed over it", [&] { WriteFile(fresh, after), std::filesystem::rename(fresh, program); },
         200, after},
        {"removed", [&] { std::filesystem::remove(program); }, 404, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(program, before);
        std::filesystem::last_write_time(program, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        ASSERT_EQ(server.Get("/down/lexoradict.exe")->body, before);
        c.publish();
        const auto result = server.Get("/down/lexoradict.exe");
        EXPECT_EQ(result->status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(result->body, c.body);
        }
    }
}

TEST_F(ServiceAddressesTest, OneKeepAliveConnectionServesManyRequests)
{
    auto client = server.Client();
    client->set_keep_alive(true);
    for (int i = 0; i < 20; ++i) {
        const auto result = client->Get(i % 2 ? "/cs/search.asp?w=learn&hs=X&v=1" : "/?&" + std::to_string(i));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
    }
}

TEST_F(ServiceAddressesTest, IdleKeptAliveConnectionsMakeWayForNewClients)
{
    // More kept-alive clients than the test server's 16 workers, each asking again every 4 s (well
    // within the keep-alive time): unless idle connections give up their worker while others wait,
    // they hold every worker for as long as they like and a new client is never served.
    constexpr int kIdleClients = 24;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<int> served{0};
    std::vector<std::thread> idlers;
    for (int i = 0; i < kIdleClients; ++i) {
        idlers.emplace_back([&] {
            auto client = server.Client();
            client->set_keep_alive(true);
            std::unique_lock lock(mutex);
            do {
                lock.unlock();
                served += static_cast<bool>(client->Get("/?&1"));
                lock.lock();
            } while (!wake.wait_for(lock, std::chrono::seconds(4), [&] { return stopping; }));
        });
    }
    for (int i = 0; i < 200 && served < 16; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto result = server.Get("/cs/search.asp?w=apple&hs=X&v=1");  // gives up after 10 s
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (auto& idler : idlers) {
        idler.join();
    }
    ASSERT_TRUE(result) << "a new client was not served while idle connections held the workers";
    EXPECT_EQ(result->status, 200);
}

}  // namespace
}  // namespace lexora::test
