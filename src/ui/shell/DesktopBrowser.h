#pragma once

#include "mainwindow/MainWindowPorts.h"

#include <functional>

namespace lexora {

// Hands `address` to the desktop's URL handler (xdg-open or the desktop's own),
// parsed tolerantly as browsers take addresses: "{", "}", "^", "|" and a "%" that
// starts no escape go out %-escaped instead of the address being refused. Returns at
// once; false when no handler could be started.
bool OpenWithDesktop(const std::string& address);

// OpenUrlInBrowser on the desktop's default browser. Only http and https
// addresses are handed over; anything else is refused and nothing opens.
class DesktopBrowser final : public WebAddressOpener {
public:
    // `open` hands a checked address to the desktop; tests replace it.
    explicit DesktopBrowser(std::function<bool(const std::string&)> open = {});
    void Open(const std::string& address) override;

private:
    std::function<bool(const std::string&)> open_;
};

}  // namespace lexora
