#include "windows/MessageThread.h"

#include <future>
#include <utility>

namespace lexora {
namespace {

constexpr UINT kCallMessage = WM_APP + 1;  // lParam: the std::function to run
constexpr UINT kWakeMessage = WM_APP + 2;

// A message-only window of the class `name` (registered on first use) whose user
// data is `owner`.
HWND MakeMessageWindow(const wchar_t* name, WNDPROC procedure, void* owner)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ModuleOfThisCode();
    windowClass.lpszClassName = name;
    // A second registration fails with ERROR_CLASS_ALREADY_EXISTS: the class is there.
    ::RegisterClassExW(&windowClass);
    HWND window = ::CreateWindowExW(0, name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    if (window != nullptr) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    }
    return window;
}

}  // namespace

HINSTANCE ModuleOfThisCode()
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ModuleOfThisCode), &module);
    return module;
}

MessageThread::MessageThread(std::function<void(UINT, WPARAM, LPARAM)> onMessage) : onMessage_(std::move(onMessage))
{
    std::promise<void> ready;
    std::future<void> made = ready.get_future();
    // The thread keeps the promise: setting it may still be under way as the wait ends.
    thread_ = std::thread([this, ready = std::move(ready)]() mutable { Loop(ready); });
    made.wait();
}

MessageThread::~MessageThread()
{
    if (window_ != nullptr) {
        ::PostMessageW(window_, WM_CLOSE, 0, 0);
    }
    thread_.join();
}

void MessageThread::Loop(std::promise<void>& ready)
{
    window_ = MakeMessageWindow(L"LexoraMessageThread", &MessageThread::WindowProcedure, this);
    ready.set_value();
    if (window_ == nullptr) {
        return;
    }
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void MessageThread::Call(const std::function<void()>& work)
{
    if (window_ == nullptr) {
        return;
    }
    // Sent, not posted: the call returns once the thread has run it.
    ::SendMessageW(window_, kCallMessage, 0, reinterpret_cast<LPARAM>(&work));
}

LRESULT CALLBACK MessageThread::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<MessageThread*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
    case kCallMessage:
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    case WM_CLOSE:
        ::DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        if (self->onMessage_) {
            self->onMessage_(message, wParam, lParam);
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

ThisThreadQueue::ThisThreadQueue()
    : window_(MakeMessageWindow(L"LexoraThisThreadQueue", &ThisThreadQueue::WindowProcedure, this))
{
}

ThisThreadQueue::~ThisThreadQueue()
{
    if (window_ != nullptr) {
        // A wake-up still on its way finds no window and is dropped.
        ::DestroyWindow(window_);
    }
}

void ThisThreadQueue::Post(std::function<void()> work)
{
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(work));
    if (!woken_ && window_ != nullptr) {
        woken_ = ::PostMessageW(window_, kWakeMessage, 0, 0) != 0;
    }
}

void ThisThreadQueue::RunWaiting()
{
    std::deque<std::function<void()>> due;
    {
        std::lock_guard lock(mutex_);
        due.swap(waiting_);
        woken_ = false;
    }
    // What a closure does may destroy this object: nothing of it is touched after.
    for (std::function<void()>& work : due) {
        work();
    }
}

LRESULT CALLBACK ThisThreadQueue::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<ThisThreadQueue*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == kWakeMessage) {
        self->RunWaiting();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

PressRelay::PressRelay(PostToThread post) : post_(std::move(post))
{
    if (!post_) {
        queue_ = std::make_unique<ThisThreadQueue>();
        post_ = [queue = queue_.get()](std::function<void()> work) { queue->Post(std::move(work)); };
    }
}

std::function<void()> PressRelay::Arm(std::function<void()> pressed)
{
    receiver_->pressed = std::move(pressed);
    const unsigned generation = ++receiver_->generation;
    return [this, receiver = std::weak_ptr<Receiver>(receiver_), generation] {
        post_([receiver, generation] {
            const std::shared_ptr<Receiver> now = receiver.lock();
            if (now && now->generation == generation && now->pressed) {
                // A copy: what the press does may disarm the relay, or destroy it.
                const std::function<void()> pressed = now->pressed;
                pressed();
            }
        });
    };
}

void PressRelay::Disarm()
{
    receiver_->pressed = nullptr;
    ++receiver_->generation;
}

}  // namespace lexora
