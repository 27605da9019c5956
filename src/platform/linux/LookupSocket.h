#pragma once
// The look-up hand-off on a local datagram socket beside the single-instance lock
// (in the user's runtime folder, which only the user can enter), mode 0600. One
// datagram is one message, so a client can neither split one nor hold the
// socket: a message is read whole or dropped. Each message's sender must be this
// user (the kernel's credentials of the datagram).
// The socket file stays when the program ends, like the lock file: the next
// instance, holding the lock, replaces it.

#include "lifecycle/LookupHandOff.h"

#include <string>

namespace lexora {

// The socket's path beside the single-instance lock: "lexoradict.lock" gives
// "lexoradict.socket", "instance.lock" "instance.socket".
std::string LookupSocketPath(const std::string& lockPath);

class LookupSocket final : public LookupChannel {
public:
    explicit LookupSocket(std::string path);
    ~LookupSocket() override;
    LookupSocket(const LookupSocket&) = delete;
    LookupSocket& operator=(const LookupSocket&) = delete;

    // The running instance, which holds the single-instance lock: binds the socket,
    // replacing what a former instance left. Messages sent from then on wait in the
    // socket until Receive. False when the socket cannot be made (no hand-off).
    bool Listen() override;
    // Nothing to do: a later start unlinks the name and binds its own socket, and the
    // descriptor stays open for whoever still watches it.
    void StopListening() override {}
    // Readable when messages wait; -1 before Listen.
    int Descriptor() const { return listener_; }
    ReadyHandle Ready() const override { return listener_ < 0 ? kNoReadyHandle : listener_; }

    // Waits up to about two seconds for an instance that holds the lock but has
    // not bound the socket yet, or whose queue is full.
    bool Send(std::string_view query) override;
    // At most a bounded number of messages per call, so that a flood cannot hold
    // the caller; the descriptor stays readable while more wait.
    std::vector<std::string> Receive() override;

private:
    std::string path_;
    int listener_ = -1;
};

}  // namespace lexora
