#pragma once
// A look-up asked for on the command line ("lexoradict WORD", "lexoradict
// --lookup TEXT") is done by the running instance: a second start hands the
// query over and ends.

#include "base/ReadyHandle.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

// The query a command line asks for (after the program): "--lookup" and the text
// after it, or arguments of which none is an option ("water", "ice cream"), joined
// by blanks and made a query by QueryFromText. Anything else ("", "-bg", "-bg x",
// "--lookup" alone) or nothing usable gives nullopt: the start is an ordinary one.
std::optional<std::string> LookupQueryOf(const std::vector<std::string>& arguments);

// "lexoradict --lookup-selection" (exactly that): look up what is selected, as the
// hotkey does; a desktop launcher's action. The hand-off carries it as the empty query.
bool AsksForSelectionLookup(const std::vector<std::string>& arguments);

// The longest message the running instance takes; a longer one is dropped whole.
inline constexpr std::size_t kMaxLookupMessageBytes = 512;

// One look-up as one message: a fixed tag, then the query.
std::string EncodeLookupMessage(std::string_view query);
// The message that asks for a look-up of what is selected; it decodes as the empty query.
std::string_view SelectionLookupMessage();
// The query of a message, or nullopt when the message is not one EncodeLookupMessage
// writes for a query: other tag, too long, or a text QueryFromText would not give
// back as it is (control characters, invalid UTF-8, a web address, padding).
std::optional<std::string> DecodeLookupMessage(std::string_view message);

// The channel between a second start and the running instance.
class LookupHandOff {
public:
    virtual ~LookupHandOff() = default;
    // The second start: hands `query` to the running instance (empty: what is
    // selected). False when no instance took it.
    virtual bool Send(std::string_view query) = 0;
    // The running instance: the look-ups that arrived since the last call, in
    // order (empty: what is selected); whatever is malformed or not from this user
    // is dropped. Never waits.
    virtual std::vector<std::string> Receive() = 0;
};

// The hand-off as a program holds it: the running instance listens, a second
// start sends.
class LookupChannel : public LookupHandOff {
public:
    // The running instance: messages sent from now on wait until Receive. False
    // when the channel cannot be made (no hand-off).
    virtual bool Listen() = 0;
    // Ready while messages wait; kNoReadyHandle before Listen.
    virtual ReadyHandle Ready() const = 0;
    // The running instance lets its name go at the end, together with the
    // single-instance lock, so that a start during the rest of its teardown can
    // listen. What arrived stays for Receive; Ready stays valid until destruction.
    virtual void StopListening() = 0;
};

}  // namespace lexora
