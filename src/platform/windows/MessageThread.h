#pragma once
// Threads with Windows message loops, for the desktop backends: a thread of the
// backend's own that owns a message-only window (hotkeys and low-level hooks are
// delivered to the thread that asked for them, through its loop), and the way back
// to the thread that made the backend (the user-interface thread, whose loop, Qt's
// included, dispatches the messages of every window of the thread).

#include <windows.h>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace lexora {

// Runs a closure on some chosen thread later, from any thread.
using PostToThread = std::function<void(std::function<void()>)>;

// The module of this code (the program, or the library it is linked into).
HINSTANCE ModuleOfThisCode();

// A thread of its own with a message loop and a message-only window; the loop ends
// and the thread is joined when the object goes.
class MessageThread {
public:
    // `onMessage` runs on the thread for each message of the window that is not the
    // object's own (WM_HOTKEY, for one).
    // Throws std::system_error when no thread can be started.
    explicit MessageThread(std::function<void(UINT, WPARAM, LPARAM)> onMessage = {});
    ~MessageThread();
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;

    // The window, nullptr when it could not be made.
    HWND Window() const { return window_; }
    // Runs `work` on the thread and waits for it to end.
    void Call(const std::function<void()>& work);

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Loop(std::promise<void>& ready);

    std::function<void(UINT, WPARAM, LPARAM)> onMessage_;
    HWND window_ = nullptr;
    std::thread thread_;
};

// Closures posted from any thread run on the thread that made the object, from its
// message loop, in the order posted. Those still waiting when the object goes never
// run. Made and destroyed on that thread.
class ThisThreadQueue {
public:
    ThisThreadQueue();
    ~ThisThreadQueue();
    ThisThreadQueue(const ThisThreadQueue&) = delete;
    ThisThreadQueue& operator=(const ThisThreadQueue&) = delete;

    void Post(std::function<void()> work);

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunWaiting();

    HWND window_ = nullptr;
    std::mutex mutex_;
    std::deque<std::function<void()>> waiting_;
    bool woken_ = false;  // a wake-up message is on its way
};

// Presses seen on a backend's own thread, reported on the user-interface thread to
// the receiver of the moment: a press still on its way when the receiver changes
// or goes is dropped, never given to the next one. Used on the user-interface thread.
class PressRelay {
public:
    // `post` runs closures on the user-interface thread; empty: through the message
    // loop of the thread that makes the relay.
    explicit PressRelay(PostToThread post = {});
    PressRelay(const PressRelay&) = delete;
    PressRelay& operator=(const PressRelay&) = delete;

    // From now on presses go to `pressed`. The function returned reports one press
    // from any thread, while the relay lives.
    std::function<void()> Arm(std::function<void()> pressed);
    // No receiver: presses on their way are dropped.
    void Disarm();

private:
    struct Receiver {
        std::function<void()> pressed;
        unsigned generation = 0;
    };
    std::unique_ptr<ThisThreadQueue> queue_;
    PostToThread post_;
    std::shared_ptr<Receiver> receiver_ = std::make_shared<Receiver>();
};

}  // namespace lexora
