/*
 * Wraps a QSystemTrayIcon and its pop-up menu behind the program's tray ports. The constructor
 * builds one QAction per TrayMenuEntries() entry, keyed by item. Each trigger goes to the attached
 * TrayMenu logic, and the checks that come back are mirrored onto the menu. Tray activations
 * become TrayNotification calls. PutOnScreen shows the icon only while it is wanted (added and not
 * removed) and not held. Release puts up the icon and the newest held balloon. Until Attach, menu
 * triggers and activations do nothing.
 */
#include "shell/TrayIcon.h"

#include "base/ProgramLog.h"

#include "mainwindow/SkinArt.h"

#include <QCursor>

namespace lexora {

TrayIcon::TrayIcon()
{
    for (const TrayMenuEntry& entry : TrayMenuEntries()) {
        QAction* action = nullptr;
        // A "-" caption makes a separator. It still gets an actions_ entry, so visibility and
        // Action() lookup work the same for it.
        if (entry.caption == "-") {
            action = menu_.addSeparator();
        } else {
            action = menu_.addAction(QString::fromUtf8(entry.caption.data(), static_cast<int>(entry.caption.size())));
            action->setCheckable(entry.checkable);
            const TrayMenuItem item = entry.item;
            // The item is copied into the lambda. Triggers are ignored until Attach sets logic_.
            connect(action, &QAction::triggered, this, [this, item] {
                if (logic_ != nullptr) {
                    ShowChecks(logic_->Choose(item));
                }
            });
        }
        action->setVisible(entry.visible);
        // A repeated item would overwrite the earlier action in the map.
        actions_[entry.item] = action;
    }
    connect(&icon_, &QSystemTrayIcon::activated, this, &TrayIcon::Activated);
}

TrayIcon::~TrayIcon()
{
    icon_.hide();
}

void TrayIcon::Attach(TrayMenu& menu, QWidget* mainWindow)
{
    logic_ = &menu;
    mainWindow_ = mainWindow;
    // The ticks match the logic's state as soon as the menu is attached.
    ShowChecks(menu.ReadChecks());
}

QAction* TrayIcon::Action(TrayMenuItem item) const
{
    const auto found = actions_.find(item);
    // Returns null for an item that has no action.
    return found != actions_.end() ? found->second : nullptr;
}

void TrayIcon::AddTrayIcon(TrayImage image, const std::string& tip)
{
    // wanted_ must be set before ModifyTrayIcon, or PutOnScreen would return without showing
    // anything.
    wanted_ = true;
    ModifyTrayIcon(image, tip);
}

void TrayIcon::ModifyTrayIcon(TrayImage image, const std::string& tip)
{
    // Image and tip are stored even while held or not wanted, so a later AddTrayIcon or Release
    // shows the latest values.
    image_ = image;
    tip_ = QString::fromStdString(tip);
    PutOnScreen();
}

void TrayIcon::RemoveTrayIcon()
{
    wanted_ = false;
    // Dropping the held balloon means a Release after removal shows nothing.
    heldBalloon_.reset();
    icon_.hide();
}

void TrayIcon::ShowBalloon(const std::string& text, const std::string& title, BalloonIcon icon)
{
    LogNotice("balloon \"" + title + "\": " + text);
    lastBalloon_ = QString::fromStdString(text);
    // The text and count update even while held, so they count balloons asked for, not balloons
    // shown.
    ++balloons_;
    // Any BalloonIcon value other than the three named ones shows no icon.
    const QSystemTrayIcon::MessageIcon kind = icon == BalloonIcon::Information ? QSystemTrayIcon::Information
                                              : icon == BalloonIcon::Warning   ? QSystemTrayIcon::Warning
                                              : icon == BalloonIcon::Error     ? QSystemTrayIcon::Critical
                                                                               : QSystemTrayIcon::NoIcon;
    if (held_) {
        // Only the newest held balloon is kept; each one overwrites the last.
        heldBalloon_ = Balloon{QString::fromStdString(title), lastBalloon_, kind};
        return;
    }
    icon_.showMessage(QString::fromStdString(title), lastBalloon_, kind);
}

void TrayIcon::Release()
{
    if (!held_) {
        return;
    }
    held_ = false;
    PutOnScreen();
    // The held balloon appears only if the icon is still wanted at release.
    if (heldBalloon_ && wanted_) {
        icon_.showMessage(heldBalloon_->title, heldBalloon_->text, heldBalloon_->kind);
    }
    heldBalloon_.reset();
}

void TrayIcon::PutOnScreen()
{
    if (held_ || !wanted_) {
        return;
    }
    icon_.setIcon(SkinIcon(image_));
    icon_.setToolTip(tip_);
    icon_.show();
}

void TrayIcon::PopUpAtPointer()
{
    if (logic_ != nullptr) {
        // The ticks are re-read before showing the menu, since the logic's state may have changed
        // since the last trigger.
        ShowChecks(logic_->ReadChecks());
    }
    if (mainWindow_ != nullptr && mainWindow_->isVisible()) {
        mainWindow_->activateWindow();
    }
    menu_.popup(QCursor::pos());
}

void TrayIcon::Activated(QSystemTrayIcon::ActivationReason reason)
{
    if (logic_ == nullptr) {
        return;
    }
    switch (reason) {
    case QSystemTrayIcon::Trigger: logic_->Notification(TrayNotification::LeftButtonDown); break;
    case QSystemTrayIcon::DoubleClick: logic_->Notification(TrayNotification::LeftDoubleClick); break;
    case QSystemTrayIcon::Context: logic_->Notification(TrayNotification::RightButtonDown); break;
    default: break;
    }
}

void TrayIcon::ShowChecks(const TrayMenuChecks& checks)
{
    // Only these three items carry ticks; the rest are left alone.
    actions_[TrayMenuItem::AutoStart]->setChecked(checks.autoStart);
    actions_[TrayMenuItem::AutoPlay]->setChecked(checks.autoPlay);
    actions_[TrayMenuItem::ScanMode]->setChecked(checks.scanMode);
}

}  // namespace lexora
