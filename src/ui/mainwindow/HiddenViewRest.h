#pragma once
// While the main window is hidden in the tray, the advert view's page is
// discarded: its renderer state goes, and with it most of its memory. Showing the
// window brings it back (the engine reloads it). The main view is left alone: it
// keeps loading pages while hidden (idle replay).

#include <QObject>

class QWebEnginePage;
class QWidget;

namespace lexora {

class HiddenViewRest final : public QObject {
public:
    // Watches `window`; `page` belongs to a view inside it. Owned by `window`.
    HiddenViewRest(QWidget* window, QWebEnginePage* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RestLater();
    void Rest();

    QWidget* window_;
    QWebEnginePage* page_;
};

}  // namespace lexora
