/*
 * Reads PRIMARY or CLIPBOARD text on a worker thread. Read queues a request and wakes the worker;
 * Work answers all but the newest with empty text and runs that one on a Connection it made
 * itself, remade when broken. The Connection has the owner convert the selection into a property
 * of a window made for the read, waiting on the xcb descriptor and the stop pipe until an answer
 * comes or wait_ runs out. Answers are queued to context_ by Deliver.
 */
#include "linux/X11SelectionReader.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace lexora {
namespace {

// xcb replies and events are allocated with malloc, so Reply frees them with free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

using Clock = std::chrono::steady_clock;

}  // namespace

// One connection to the X server, used by the worker alone.
class X11SelectionReader::Connection {
public:
    // Null arguments connect to the display named by DISPLAY; on failure the early return leaves
    // root_ and the atoms XCB_NONE, and Usable is false.
    Connection() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (!Usable()) {
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        clipboard_ = Atom("CLIPBOARD");
        utf8_ = Atom("UTF8_STRING");
        incr_ = Atom("INCR");
        property_ = Atom("LEXORA_SELECTION");
    }
    ~Connection() { xcb_disconnect(connection_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Usable() const { return xcb_connection_has_error(connection_) == 0; }

    // The text of `kind`: UTF8_STRING, else STRING (Latin-1) when the owner refuses
    // the first. Gives up at `deadline` or once `stop` can be read.
    QString Read(SelectionKind kind, Clock::time_point deadline, int stop, int limit)
    {
        const xcb_atom_t selection = kind == SelectionKind::Selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : clipboard_;
        const Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr));
        // An unowned selection has no text, and a failed intern of the property atom leaves
        // nowhere to receive it.
        if (!owner || owner->owner == XCB_NONE || property_ == XCB_NONE) {
            return {};
        }
        // A window for this read alone: an owner answering late writes to a window
        // that is gone, never into a later read.
        const xcb_window_t window = xcb_generate_id(connection_);
        // Property-change events are needed to see the first piece of an INCR transfer.
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        QString text;
        // UTF-8 is tried first; one deadline covers both targets and any INCR wait.
        for (const xcb_atom_t target : {utf8_, xcb_atom_t(XCB_ATOM_STRING)}) {
            xcb_convert_selection(connection_, window, selection, target, property_, XCB_CURRENT_TIME);
            xcb_flush(connection_);
            const std::optional<xcb_atom_t> stored = AwaitAnswer(window, selection, target, deadline, stop);
            // A stored property of XCB_NONE means the owner refused this target; nullopt means the
            // deadline passed, the stop pipe fired or the connection broke, and then STRING is not
            // tried.
            if (!stored || *stored == XCB_NONE) {
                if (stored) {
                    continue;  // refused: the next target
                }
                break;  // no answer in time
            }
            text = Property(window, target, deadline, stop, limit);
            break;
        }
        xcb_destroy_window(connection_, window);
        xcb_flush(connection_);
        return text;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        // only_if_exists is 0, so the server creates a missing atom; a failed reply gives
        // XCB_NONE.
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    // Waits for the first event that `matches`; the event, or nothing at the
    // deadline, on a stop or with the connection broken.
    template <typename Matches>
    Reply<xcb_generic_event_t> AwaitEvent(const Matches& matches, Clock::time_point deadline, int stop)
    {
        for (;;) {
            // Queued events are checked before any wait; those that do not match are freed and
            // dropped, since nothing else reads this connection.
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                Reply<xcb_generic_event_t> kept(event);
                if (matches(*event)) {
                    return kept;
                }
            }
            // Rounded up, so 0.3 ms left waits 1 ms instead of a zero-timeout poll that would
            // spin.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (!Usable() || left.count() <= 0) {
                return nullptr;
            }
            pollfd watched[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {stop, POLLIN, 0}};
            // A readable X descriptor, a timeout or a failed poll loops back to recheck the
            // deadline; poll skips a stop descriptor of -1.
            if (poll(watched, 2, static_cast<int>(left.count())) > 0 && watched[1].revents != 0) {
                return nullptr;
            }
        }
    }

    // The property the owner stored the text in (XCB_NONE: it refused the target).
    std::optional<xcb_atom_t> AwaitAnswer(xcb_window_t window, xcb_atom_t selection, xcb_atom_t target,
                                          Clock::time_point deadline, int stop)
    {
        const Reply<xcb_generic_event_t> event = AwaitEvent(
            [&](const xcb_generic_event_t& any) {
                if ((any.response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
                    return false;
                }
                const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(any);
                return notify.requestor == window && notify.selection == selection && notify.target == target;
            },
            deadline, stop);
        if (!event) {
            return std::nullopt;
        }
        return reinterpret_cast<const xcb_selection_notify_event_t&>(*event).property;
    }

    // At most `limit` bytes of the property, which is deleted then; of a text
    // handed over in pieces (INCR), the first piece only.
    QString Property(xcb_window_t window, xcb_atom_t target, Clock::time_point deadline, int stop, int limit)
    {
        Reply<xcb_get_property_reply_t> value = Take(window, limit);
        // An INCR answer holds no text; the wait below takes the next new value written to this
        // window's property, passing over deletion notices.
        if (value && value->type == incr_) {
            // Deleting the property asks for the first piece.
            value = AwaitEvent(
                        [&](const xcb_generic_event_t& any) {
                            if ((any.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
                                return false;
                            }
                            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(any);
                            return notify.window == window && notify.atom == property_ &&
                                   notify.state == XCB_PROPERTY_NEW_VALUE;
                        },
                        deadline, stop)
                        ? Take(window, limit)
                        : nullptr;
        }
        // Only 8-bit text in the requested type or UTF8_STRING is accepted, decoded by the type
        // the owner actually used.
        if (!value || value->format != 8 || (value->type != target && value->type != utf8_)) {
            return {};
        }
        const char* bytes = static_cast<const char*>(xcb_get_property_value(value.get()));
        const int length = xcb_get_property_value_length(value.get());
        return value->type == utf8_ ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);
    }

    Reply<xcb_get_property_reply_t> Take(xcb_window_t window, int limit)
    {
        Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, property_, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             static_cast<std::uint32_t>((limit + 3) / 4)),
            nullptr));
        // Deleting the property after reading tells the owner it was taken.
        xcb_delete_property(connection_, window, property_);
        xcb_flush(connection_);
        return value;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t utf8_ = XCB_NONE;
    xcb_atom_t incr_ = XCB_NONE;
    xcb_atom_t property_ = XCB_NONE;
};

X11SelectionReader::X11SelectionReader(std::chrono::milliseconds wait, int limit) : wait_(wait), limit_(limit)
{
    // On failure both ends are -1: the destructor then neither writes nor closes them, and waits
    // run to their deadline.
    if (pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        stopPipe_[0] = stopPipe_[1] = -1;
    }
    worker_ = std::thread([this] { Work(); });
}

X11SelectionReader::~X11SelectionReader()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so the worker's wait predicate cannot miss it.
        stopping_ = true;
    }
    wake_.notify_one();
    if (stopPipe_[1] >= 0) {
        const char byte = 0;
        // The byte ends a wait for an owner's answer now rather than at its deadline.
        [[maybe_unused]] const ssize_t written = write(stopPipe_[1], &byte, 1);
    }
    // Joined before the pipe is closed, so the worker never polls a closed descriptor; requests
    // still queued are dropped unanswered.
    worker_.join();
    for (const int end : stopPipe_) {
        if (end >= 0) {
            close(end);
        }
    }
}

void X11SelectionReader::Read(SelectionKind kind, std::function<void(QString)> done)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back({kind, std::move(done)});
    }
    wake_.notify_one();
}

void X11SelectionReader::Work()
{
    std::unique_ptr<Connection> connection;
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
            if (stopping_) {
                return;
            }
            // Only the last read asked for is worth a wait.
            while (requests_.size() > 1) {
                Deliver(std::move(requests_.front().done), QString());
                requests_.pop_front();
            }
            request = std::move(requests_.front());
            requests_.pop_front();
        }
        // A broken connection is replaced on the next request, so one lost X connection does not
        // end reading.
        if (!connection || !connection->Usable()) {
            connection = std::make_unique<Connection>();
        }
        QString text;
        if (connection->Usable()) {
            text = connection->Read(request.kind, Clock::now() + wait_, stopPipe_[0], limit_);
        }
        Deliver(std::move(request.done), std::move(text));
    }
}

void X11SelectionReader::Deliver(std::function<void(QString)> done, QString text)
{
    // Queued to context_, the functor runs on the thread that owns it, and not at all once
    // context_ is destroyed with the reader.
    QMetaObject::invokeMethod(
        &context_, [done = std::move(done), text = std::move(text)] { done(text); }, Qt::QueuedConnection);
}

}  // namespace lexora
