/*
 * Opens addresses in the desktop's browser: DesktopBrowser passes only those IsOpenableWebAddress
 * accepts to an injected function, or to QDesktopServices when none is given.
 */
#include "shell/DesktopBrowser.h"

#include "mainwindow/WebAddress.h"

#include <QDesktopServices>
#include <QUrl>

namespace lexora {

bool OpenWithDesktop(const std::string& address)
{
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::TolerantMode));
}

DesktopBrowser::DesktopBrowser(std::function<bool(const std::string&)> open) : open_(std::move(open))
{
    // An empty function is replaced, so open_ can always be called.
    if (!open_) {
        open_ = OpenWithDesktop;
    }
}

void DesktopBrowser::Open(const std::string& address)
{
    if (IsOpenableWebAddress(address)) {
        // Whether the handler started is not reported back.
        open_(address);
    }
}

}  // namespace lexora
