#include "shell/DesktopBrowser.h"

#include "mainwindow/WebAddress.h"

#include <QDesktopServices>
#include <QUrl>

namespace lexora {

DesktopBrowser::DesktopBrowser(std::function<bool(const std::string&)> open) : open_(std::move(open))
{
    if (!open_) {
        // The desktop starts the browser on its own; this returns at once.
        open_ = [](const std::string& address) {
            return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
        };
    }
}

void DesktopBrowser::Open(const std::string& address)
{
    if (IsOpenableWebAddress(address)) {
        open_(address);
    }
}

}  // namespace lexora
