#pragma once
// The look-up hand-off on a named pipe of the user's own: "\\.\pipe\lexoradict-
// lookup-<session>-<user's SID>", whose access list lets only that user in and which
// takes no client from another machine. One message of the pipe is one look-up: a
// client can neither split one nor send a longer one (it is dropped whole), and a
// client that connects and says nothing is let go after half a second. A second
// start checks that the pipe it found belongs to the user before it writes.
//
// The running instance serves the pipe on a thread of its own and sets an event
// object (Ready) while look-ups wait; Receive takes them on the caller's thread.

#include "lifecycle/LookupHandOff.h"

#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace lexora {

// This user's pipe in this session; empty when the user's SID cannot be read.
std::wstring LookupPipeName();

class NamedPipeLookupChannel final : public LookupChannel {
public:
    explicit NamedPipeLookupChannel(std::wstring pipeName = LookupPipeName());
    ~NamedPipeLookupChannel() override;
    NamedPipeLookupChannel(const NamedPipeLookupChannel&) = delete;
    NamedPipeLookupChannel& operator=(const NamedPipeLookupChannel&) = delete;

    // Makes the pipe (the first instance of its name: a pipe someone else made
    // first is refused) and starts serving it.
    bool Listen() override;
    // Ends the serving thread and closes the pipe, so that its name is free for the
    // next instance; the events stay until destruction.
    void StopListening() override;
    ReadyHandle Ready() const override;

    // Waits up to about two seconds for an instance that has not made its pipe yet,
    // or is busy with another client.
    bool Send(std::string_view query) override;
    std::vector<std::string> Receive() override;

private:
    void Serve(void* firstPipe);

    std::wstring name_;
    void* ready_ = nullptr;  // manual-reset event: set while look-ups wait
    void* stop_ = nullptr;   // manual-reset event: set when the channel ends
    std::mutex mutex_;
    std::deque<std::string> waiting_;
    std::thread server_;
};

}  // namespace lexora
