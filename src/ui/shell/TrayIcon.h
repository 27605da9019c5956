#pragma once
// The notification-area icon on QSystemTrayIcon: main or offline picture, the tip,
// balloons and the pop-up menu. Without any system tray the program still runs;
// see docs/design-notes.md for what the user gets then.

#include "mainwindow/MainWindowPorts.h"
#include "shell/TrayMenu.h"
#include "words/WordPorts.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include <map>
#include <optional>

namespace lexora {

class TrayIcon final : public QObject, public TrayIconPort, public TrayBalloon, public PopupMenuPort {
public:
    TrayIcon();
    ~TrayIcon() override;

    // The menu's logic, once the main window exists.
    void Attach(TrayMenu& menu, QWidget* mainWindow);

    void AddTrayIcon(TrayImage image, const std::string& tip) override;
    void ModifyTrayIcon(TrayImage image, const std::string& tip) override;
    void RemoveTrayIcon() override;
    void ShowBalloon(const std::string& text, const std::string& title, BalloonIcon icon) override;
    void PopUpAtPointer() override;

    // Until Release(), the icon and balloons are decided but not put on screen.
    // At start the main page comes first: docking at the tray host and a balloon
    // cost the user-interface thread about a tenth of a second.
    void Hold() { held_ = true; }
    void Release();

    bool IsShown() const { return icon_.isVisible(); }
    TrayImage Image() const { return image_; }
    QString ToolTip() const { return tip_; }
    QMenu& Menu() { return menu_; }
    QAction* Action(TrayMenuItem item) const;
    QSystemTrayIcon& SystemIcon() { return icon_; }
    const QString& LastBalloon() const { return lastBalloon_; }
    int BalloonCount() const { return balloons_; }

private:
    void Activated(QSystemTrayIcon::ActivationReason reason);
    void ShowChecks(const TrayMenuChecks& checks);
    void PutOnScreen();

    struct Balloon {
        QString title;
        QString text;
        QSystemTrayIcon::MessageIcon kind;
    };

    QSystemTrayIcon icon_;
    QMenu menu_;
    std::map<TrayMenuItem, QAction*> actions_;
    TrayMenu* logic_ = nullptr;
    QWidget* mainWindow_ = nullptr;
    TrayImage image_ = TrayImage::Main;
    QString tip_;
    bool wanted_ = false;  // added and not removed
    bool held_ = false;
    std::optional<Balloon> heldBalloon_;  // a newer balloon replaces an older one anyway
    QString lastBalloon_;
    int balloons_ = 0;
};

}  // namespace lexora
