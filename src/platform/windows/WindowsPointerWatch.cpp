#include "windows/WindowsPointerWatch.h"

#include <system_error>
#include <utility>

namespace lexora {
namespace {

// What the hook of this thread reports to (one watch per thread).
thread_local const std::function<void()>* tReport = nullptr;

LRESULT CALLBACK MouseHook(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION && tReport != nullptr) {
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            (*tReport)();  // posts, and returns at once: the system waits for the hook
            break;
        default:  // moves, releases and the wheel are no clicks
            break;
        }
    }
    return ::CallNextHookEx(nullptr, code, message, data);
}

}  // namespace

WindowsPointerWatch::WindowsPointerWatch() = default;

WindowsPointerWatch::WindowsPointerWatch(PostToThread post) : relay_(std::move(post)) {}

WindowsPointerWatch::~WindowsPointerWatch()
{
    Stop();
}

bool WindowsPointerWatch::Start(std::function<void()> pressed)
{
    Stop();
    auto report = std::make_shared<const std::function<void()>>(relay_.Arm(std::move(pressed)));
    try {
        thread_.emplace();
    } catch (const std::system_error&) {
        relay_.Disarm();
        return false;  // no thread for it
    }
    if (thread_->Window() != nullptr) {
        thread_->Call([&] {
            hook_ = ::SetWindowsHookExW(WH_MOUSE_LL, &MouseHook, ModuleOfThisCode(), 0);
            if (hook_ != nullptr) {
                tReport = report.get();
            }
        });
    }
    if (hook_ == nullptr) {
        Stop();
        return false;
    }
    report_ = std::move(report);
    return true;
}

void WindowsPointerWatch::Stop()
{
    relay_.Disarm();
    if (thread_) {
        thread_->Call([this] {
            if (hook_ != nullptr) {
                ::UnhookWindowsHookEx(hook_);
                hook_ = nullptr;
            }
            tReport = nullptr;
        });
        thread_.reset();
    }
    report_.reset();
}

}  // namespace lexora
