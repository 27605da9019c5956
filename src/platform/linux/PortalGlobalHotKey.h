#pragma once
// The global hotkey where the desktop session offers the portal's global shortcuts
// (a Wayland session, where no client may watch keys typed into others): one
// shortcut "lookup", bound in a session of the portal. Every call is asynchronous;
// a portal that is missing or refuses is known only later, through `lost`.

#include "shell/HotKey.h"

#include <QDBusConnection>
#include <QDBusObjectPath>  // complete for the slot: the bus matches its signature
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>

class QDBusPendingCall;

namespace lexora {

class PortalGlobalHotKey final : public QObject, public GlobalHotKey {
    Q_OBJECT

public:
    // `lost` runs on the user-interface thread, once for each Register, when the
    // portal is missing, fails or refuses the shortcut.
    explicit PortalGlobalHotKey(std::function<void()> lost, QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalGlobalHotKey() override;
    PortalGlobalHotKey(const PortalGlobalHotKey&) = delete;
    PortalGlobalHotKey& operator=(const PortalGlobalHotKey&) = delete;

    // Taken while the portal's answer is to come; Unavailable without a session bus.
    HotKeyGrab Register(const HotKey& key, std::function<void()> pressed) override;
    void Unregister() override;

private slots:
    void Responded(uint response, const QVariantMap& results);
    void ShortcutActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                           const QVariantMap& options);

private:
    enum class Step { Idle, Version, Session, Bind, Bound };
    void CreateSession();
    void BindShortcut();
    // Follows the Response of the request `token` names, until the next request.
    void AwaitResponse(const QString& token);
    void StopAwaiting();
    // `then` runs with the reply unless it failed or a later Register came first.
    void OnReply(const QDBusPendingCall& call, std::function<void(const QDBusMessage&)> then);
    void Fail();

    QDBusConnection bus_;
    std::function<void()> lost_;
    std::function<void()> pressed_;
    HotKey key_;
    Step step_ = Step::Idle;
    std::uint64_t generation_ = 0;  // each Register starts a new one
    QString request_;               // the request whose Response is awaited
    QString session_;               // the bound session's handle
};

// The key in the portal's shortcut syntax: "CTRL+ALT+z", "LOGO+F5", "SHIFT+Page_Up".
QString PortalTriggerOf(const HotKey& key);

}  // namespace lexora
