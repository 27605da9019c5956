/*
 * A Unix datagram socket next to the single-instance lock. The process holding the lock binds it
 * with Listen and drains it with Receive. Other processes Send one encoded query, retrying while
 * no listener is bound or the queue is full. Receive keeps only untruncated messages sent by the
 * same user that decode.
 */
#include "linux/LookupSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace lexora {
namespace {

// With a 50 ms pause before each retry, 40 tries wait about 1.95 seconds in all.
constexpr int kSendTries = 40;
constexpr long kSendPauseNs = 50'000'000;
constexpr int kMessagesPerReceive = 32;

std::optional<sockaddr_un> AddressOf(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminator must fit sun_path, because the memcpy below copies the
    // terminator too.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

}  // namespace

std::string LookupSocketPath(const std::string& lockPath)
{
    constexpr std::string_view kLockEnding = ".lock";
    // "/run/x.lock" gives "/run/x.socket". A path without ".lock" just gets ".socket" appended.
    const std::string stem =
        lockPath.ends_with(kLockEnding) ? lockPath.substr(0, lockPath.size() - kLockEnding.size()) : lockPath;
    return stem + ".socket";
}

LookupSocket::LookupSocket(std::string path) : path_(std::move(path)) {}

LookupSocket::~LookupSocket()
{
    if (listener_ >= 0) {
        ::close(listener_);
    }
}

bool LookupSocket::Listen()
{
    const std::optional<sockaddr_un> address = AddressOf(path_);
    // Calling again once listening returns true without binding anew. An unusable path returns
    // false.
    if (!address || listener_ >= 0) {
        return listener_ >= 0;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    ::unlink(path_.c_str());  // a former instance's; this process holds the lock
    // bind creates the socket file, and chmod then limits it to its owner. Either failing closes
    // the socket and leaves the object not listening.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::chmod(path_.c_str(), 0600) != 0) {
        ::close(fd);
        return false;
    }
    listener_ = fd;
    return true;
}

bool LookupSocket::Send(std::string_view query)
{
    const std::optional<sockaddr_un> address = AddressOf(path_);
    if (!address) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // An empty query sends the selection message instead of an encoded query.
    const std::string message = query.empty() ? std::string(SelectionLookupMessage()) : EncodeLookupMessage(query);
    bool sent = false;
    for (int attempt = 0; attempt < kSendTries && !sent; ++attempt) {
        if (attempt > 0) {
            const timespec pause{0, kSendPauseNs};
            ::nanosleep(&pause, nullptr);
        }
        const ssize_t written = ::sendto(fd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                         reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
        sent = written == static_cast<ssize_t>(message.size());
        // ENOENT and ECONNREFUSED mean no listener is bound yet, and EAGAIN means its queue is
        // full, so these wait and try again.
        if (!sent && errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN && errno != EINTR) {
            break;  // nothing a wait would mend
        }
    }
    ::close(fd);
    return sent;
}

std::vector<std::string> LookupSocket::Receive()
{
    std::vector<std::string> queries;
    if (listener_ < 0) {
        return queries;
    }
    // A message longer than the buffer is cut and flagged with MSG_TRUNC, which the check below
    // drops.
    char buffer[kMaxLookupMessageBytes + 1];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    // One call takes at most 32 messages. Any more stay queued for the next call.
    for (int i = 0; i < kMessagesPerReceive; ++i) {
        iovec part{buffer, sizeof buffer};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        // MSG_CMSG_CLOEXEC gives any descriptor passed in close-on-exec before it is closed below.
        const ssize_t length = ::recvmsg(listener_, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (length < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;  // nothing more waits
        }
        bool fromThisUser = false;
        for (cmsghdr* item = CMSG_FIRSTHDR(&header); item != nullptr; item = CMSG_NXTHDR(&header, item)) {
            if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_CREDENTIALS &&
                item->cmsg_len == CMSG_LEN(sizeof(ucred))) {
                ucred sender{};
                std::memcpy(&sender, CMSG_DATA(item), sizeof sender);
                // The uid is filled in by the kernel, so only processes of this user pass.
                fromThisUser = sender.uid == ::getuid();
            } else if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_RIGHTS) {
                // Descriptors nobody asked for (the kernel installs none that do not
                // fit the buffer, which has room for the credentials only): closed.
                const std::size_t count = (item->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                for (std::size_t k = 0; k < count; ++k) {
                    int passed = -1;
                    std::memcpy(&passed, CMSG_DATA(item) + k * sizeof(int), sizeof passed);
                    ::close(passed);
                }
            }
        }
        // Messages with no credentials, from another user, or with cut data or control data are
        // dropped.
        if (!fromThisUser || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
            continue;
        }
        // Messages that do not decode are dropped without notice.
        if (std::optional<std::string> query =
                DecodeLookupMessage(std::string_view(buffer, static_cast<std::size_t>(length)))) {
            queries.push_back(std::move(*query));
        }
    }
    return queries;
}

}  // namespace lexora
