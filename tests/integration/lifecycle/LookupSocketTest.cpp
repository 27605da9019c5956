// The look-up hand-off on a real local socket, with a hostile client beside the
// program's own sender.

#include "linux/LookupSocket.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace lexora {
namespace {

namespace fs = std::filesystem;

// A client that writes raw datagrams to the socket, as any program of the user could.
class RawClient {
public:
    explicit RawClient(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        address_.sun_family = AF_UNIX;
        std::strncpy(address_.sun_path, path.c_str(), sizeof address_.sun_path - 1);
    }
    ~RawClient() { ::close(fd_); }
    bool Send(const std::string& bytes, int passedDescriptor = -1) const
    {
        iovec part{const_cast<char*>(bytes.data()), bytes.size()};
        msghdr header{};
        header.msg_name = const_cast<sockaddr_un*>(&address_);
        header.msg_namelen = sizeof address_;
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (passedDescriptor >= 0) {
            header.msg_control = control;
            header.msg_controllen = sizeof control;
            cmsghdr* item = CMSG_FIRSTHDR(&header);
            item->cmsg_level = SOL_SOCKET;
            item->cmsg_type = SCM_RIGHTS;
            item->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(item), &passedDescriptor, sizeof(int));
        }
        return ::sendmsg(fd_, &header, MSG_DONTWAIT) == static_cast<ssize_t>(bytes.size());
    }

private:
    int fd_;
    sockaddr_un address_{};
};

class LookupSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/lexora-lookup-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        path_ = LookupSocketPath(folder_ + "/lexoradict.lock");
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Everything that waits, over as many calls as the socket needs.
    static std::vector<std::string> ReceiveAll(LookupSocket& socket)
    {
        std::vector<std::string> all;
        for (std::vector<std::string> some = socket.Receive(); !some.empty(); some = socket.Receive()) {
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }

    std::string folder_;
    std::string path_;
};

TEST_F(LookupSocketTest, OnlyWellFormedLookUpsComeThroughAndTheListenerKeepsWorking)
{
    LookupSocket listener(path_);
    ASSERT_TRUE(listener.Listen());
    EXPECT_EQ(path_, folder_ + "/lexoradict.socket");
    struct stat info {};
    ASSERT_EQ(::lstat(path_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    LookupSocket sender(path_);
    ASSERT_TRUE(sender.Send("water"));

    const std::string tag = EncodeLookupMessage("");
    const RawClient hostile(path_);
    const std::string garbage[] = {
        std::string(),
        std::string(200'000, 'x'),                            // beyond any message
        tag + std::string(kMaxLookupMessageBytes, 'a'),        // one byte too long
        tag + std::string(kMaxLookupMessageBytes - 4, 'a'),    // fits, but no query is that long
        "water",                                               // no tag
        tag + "wa\x1b[2Jter",
        tag + "wa\xff\xfeter",
        tag + "water\nrm -rf",
        tag + std::string("wa\0ter", 6),
    };
    for (const std::string& bytes : garbage) {
        hostile.Send(bytes);  // the oversized one may already be refused by the kernel
    }
    EXPECT_EQ(ReceiveAll(listener), std::vector<std::string>{"water"});

    // A message with a descriptor sent along is dropped, the descriptor never kept.
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_TRUE(hostile.Send(tag + "ice cream", pipeEnds[1]));
    ::close(pipeEnds[1]);
    ASSERT_TRUE(sender.Send("\u82F9\u679C"));

    EXPECT_EQ(ReceiveAll(listener), std::vector<std::string>{"\u82F9\u679C"});
    char byte = 0;
    EXPECT_EQ(::read(pipeEnds[0], &byte, 1), 0) << "the passed descriptor is still open";
    ::close(pipeEnds[0]);

    // A stream client cannot even connect.
    const int stream = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    EXPECT_NE(::connect(stream, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stream);

    // A flood fills the queue; what the listener reads from it afterwards is only
    // well-formed, and the next sender gets through.
    while (hostile.Send(tag + "flood")) {
    }
    for (const std::string& query : ReceiveAll(listener)) {
        EXPECT_EQ(query, "flood");
    }
    ASSERT_TRUE(sender.Send("water"));
    EXPECT_EQ(ReceiveAll(listener), std::vector<std::string>{"water"});
}

TEST_F(LookupSocketTest, ANewInstanceTakesOverTheSocketAFormerOneLeft)
{
    {
        LookupSocket former(path_);
        ASSERT_TRUE(former.Listen());
    }
    ASSERT_TRUE(fs::exists(path_));
    // Nobody listens on the file left behind: the look-up is not taken.
    EXPECT_FALSE(LookupSocket(path_).Send("water"));

    LookupSocket current(path_);
    ASSERT_TRUE(current.Listen());
    ASSERT_TRUE(LookupSocket(path_).Send("water"));
    EXPECT_EQ(ReceiveAll(current), std::vector<std::string>{"water"});
}

TEST_F(LookupSocketTest, APathTooLongForASocketMeansNoHandOff)
{
    const std::string path = folder_ + "/" + std::string(200, 'd') + ".socket";
    LookupSocket socket(path);
    EXPECT_FALSE(socket.Listen());
    EXPECT_EQ(socket.Descriptor(), -1);
    EXPECT_FALSE(socket.Send("water"));
    EXPECT_TRUE(socket.Receive().empty());
}

}  // namespace
}  // namespace lexora
