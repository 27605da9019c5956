#pragma once
// While the main window is hidden in the tray, a view's page is discarded: its
// renderer goes, and with it most of the program's memory. Showing the window
// brings the page back; the engine reloads it, quietly (a page brought back is no
// new look-up). A page that has to keep working while hidden (the main view during
// idle replay) stays awake as long as `keepAwake` says so.

#include <QObject>

#include <functional>

class QWidget;

namespace lexora {

class ServicePage;

class HiddenViewRest final : public QObject {
public:
    // Watches `window`; `page` belongs to a view inside it. Owned by `window`.
    HiddenViewRest(QWidget* window, ServicePage* page, std::function<bool()> keepAwake = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RestLater();
    void Rest();
    void TrimLater();

    QWidget* window_;
    ServicePage* page_;
    std::function<bool()> keepAwake_;
};

}  // namespace lexora
