/*
 * Binds one global shortcut through the desktop portal's GlobalShortcuts interface over D-Bus, as
 * a chain of asynchronous steps: Register reads the interface version, CreateSession opens a
 * portal session, and BindShortcut binds "lookup" to the key. Each request's Response signal moves
 * step_ forward. Every call's reply passes through OnReply, which drops replies from an earlier
 * Register by comparing generation_. An error or refusal goes through Fail, which unregisters and
 * then runs lost_. Once Bound, an Activated signal for this session and id runs pressed_.
 */
#include "linux/PortalGlobalHotKey.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QList>

#include <map>
#include <utility>

namespace {

constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kShortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
constexpr char kSessionInterface[] = "org.freedesktop.portal.Session";
constexpr char kShortcutId[] = "lookup";
constexpr char kShortcutDescription[] = "查询选中的单词";

// One entry of BindShortcuts' a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Writes the entry as one D-Bus structure, a string followed by a{sv}, which is the element type
// of the list that BindShortcuts takes.
QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& shortcut)
{
    out.beginStructure();
    out << shortcut.id << shortcut.properties;
    out.endStructure();
    return out;
}

// The reading side of the same structure; qDBusRegisterMetaType needs both operators.
const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& shortcut)
{
    in.beginStructure();
    in >> shortcut.id >> shortcut.properties;
    in.endStructure();
    return in;
}

}  // namespace

Q_DECLARE_METATYPE(PortalShortcut)

namespace lexora {

// Modifiers come in a fixed order, Ctrl, Alt, Shift, Super, each followed by "+". For example,
// Ctrl+Shift with key "A" gives "CTRL+SHIFT+a", and a bare "PageUp" gives "Page_Up".
QString PortalTriggerOf(const HotKey& key)
{
    // The key symbol names of the portal's syntax where they differ from ours.
    static const std::map<std::string, QString> kSymbols = {
        {"Space", "space"},         {"Backspace", "BackSpace"}, {"PageUp", "Page_Up"},
        {"PageDown", "Page_Down"},
    };
    QString trigger;
    if (key.modifiers & kCtrlModifier) {
        trigger += "CTRL+";
    }
    if (key.modifiers & kAltModifier) {
        trigger += "ALT+";
    }
    if (key.modifiers & kShiftModifier) {
        trigger += "SHIFT+";
    }
    if (key.modifiers & kSuperModifier) {
        trigger += "LOGO+";
    }
    if (const auto symbol = kSymbols.find(key.key); symbol != kSymbols.end()) {
        return trigger + symbol->second;
    }
    // Only one-character keys are lowered, so "Z" becomes "z". Longer names such as "F5" pass
    // through as they are.
    if (key.key.size() == 1) {
        return trigger + QString::fromStdString(key.key).toLower();
    }
    return trigger + QString::fromStdString(key.key);
}

PortalGlobalHotKey::PortalGlobalHotKey(std::function<void()> lost, QDBusConnection bus)
    : bus_(std::move(bus)), lost_(std::move(lost))
{
    // The bus finds the Activated slot's parameter types by name: known only once registered.
    qRegisterMetaType<QDBusObjectPath>();
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

PortalGlobalHotKey::~PortalGlobalHotKey()
{
    Unregister();
}

HotKeyGrab PortalGlobalHotKey::Register(const HotKey& key, std::function<void()> pressed)
{
    // Unregister first: it raises generation_ so that replies still pending from a previous
    // registration are ignored, and it closes any earlier session.
    Unregister();
    if (!bus_.isConnected()) {
        return HotKeyGrab::Unavailable;
    }
    key_ = key;
    pressed_ = std::move(pressed);
    // Leaving Idle here is what tells Unregister that the Activated connection below was made and
    // must be undone.
    step_ = Step::Version;
    bus_.connect(kPortalService, kPortalPath, kShortcutsInterface, "Activated", this,
                 SLOT(ShortcutActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    QDBusMessage get = QDBusMessage::createMethodCall(kPortalService, kPortalPath, "org.freedesktop.DBus.Properties",
                                                      "Get");
    get << QString(kShortcutsInterface) << QString("version");
    OnReply(bus_.asyncCall(get), [this](const QDBusMessage& reply) {
        const QVariant version = reply.arguments().value(0).value<QDBusVariant>().variant();
        // A missing or non-numeric property converts to 0. Any version below 1 ends the
        // registration through Fail.
        if (version.toUInt() < 1) {
            Fail();
            return;
        }
        CreateSession();
    });
    // Taken only means the first request went out. A refusal arrives later through lost_.
    return HotKeyGrab::Taken;
}

void PortalGlobalHotKey::Unregister()
{
    // Raised before anything else, so every watcher still pending compares unequal and drops its
    // reply.
    ++generation_;
    StopAwaiting();
    if (step_ != Step::Idle) {
        bus_.disconnect(kPortalService, kPortalPath, kShortcutsInterface, "Activated", this,
                        SLOT(ShortcutActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    }
    if (!session_.isEmpty()) {
        bus_.asyncCall(QDBusMessage::createMethodCall(kPortalService, session_, kSessionInterface, "Close"));
        session_.clear();
    }
    step_ = Step::Idle;
    // Cleared so that a late Activated signal can no longer reach the old callback.
    pressed_ = nullptr;
}

void PortalGlobalHotKey::CreateSession()
{
    step_ = Step::Session;
    // The generation in the token gives each registration its own request path: generation 3 gives
    // "lexora_3". The same text also serves as the session token.
    const QString token = QString("lexora_%1").arg(generation_);
    AwaitResponse(token);
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kShortcutsInterface,
                                                       "CreateSession");
    call << QVariantMap{{"handle_token", token}, {"session_handle_token", token}};
    // The reply only confirms the request. The session handle comes in the Response signal
    // instead, but a failed reply still reaches Fail through OnReply.
    OnReply(bus_.asyncCall(call), [](const QDBusMessage&) {});
}

void PortalGlobalHotKey::BindShortcut()
{
    step_ = Step::Bind;
    // A different prefix from the session token, so the two requests of one generation never share
    // a path.
    const QString token = QString("lexora_bind_%1").arg(generation_);
    AwaitResponse(token);
    const QList<PortalShortcut> shortcuts = {
        {kShortcutId, {{"description", QString(kShortcutDescription)}, {"preferred_trigger", PortalTriggerOf(key_)}}}};
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kShortcutsInterface,
                                                       "BindShortcuts");
    // In order: the session handle as an object path, the shortcut list, an empty parent window
    // identifier, and the options.
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap{{"handle_token", token}};
    OnReply(bus_.asyncCall(call), [](const QDBusMessage&) {});
}

void PortalGlobalHotKey::AwaitResponse(const QString& token)
{
    StopAwaiting();
    // The request's path is known before the call, so that no Response is missed.
    const QString sender = bus_.baseService().mid(1).replace('.', '_');
    request_ = QString("%1/request/%2/%3").arg(kPortalPath, sender, token);
    bus_.connect(kPortalService, request_, kRequestInterface, "Response", this,
                 SLOT(Responded(uint, QVariantMap)));
}

void PortalGlobalHotKey::StopAwaiting()
{
    // An empty request_ means nothing is connected, so repeated calls do nothing.
    if (!request_.isEmpty()) {
        bus_.disconnect(kPortalService, request_, kRequestInterface, "Response", this,
                        SLOT(Responded(uint, QVariantMap)));
        request_.clear();
    }
}

void PortalGlobalHotKey::OnReply(const QDBusPendingCall& call, std::function<void(const QDBusMessage&)> then)
{
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation = generation_, then = std::move(then)](QDBusPendingCallWatcher* done) {
                // deleteLater, because the watcher is the sender whose signal is being handled.
                done->deleteLater();
                if (generation != generation_) {
                    return;
                }
                const QDBusMessage reply = done->reply();
                // Error replies, such as a missing portal service, end the registration.
                if (reply.type() != QDBusMessage::ReplyMessage) {
                    Fail();
                    return;
                }
                then(reply);
            });
}

void PortalGlobalHotKey::Responded(uint response, const QVariantMap& results)
{
    // A request answers only once, so its signal is disconnected before anything else.
    StopAwaiting();
    if (response != 0) {  // 1: the user refused, 2: anything else ended it
        Fail();
        return;
    }
    if (step_ == Step::Session) {
        // The handle is accepted either as an object path or as plain text; an empty result fails.
        const QVariant handle = results.value("session_handle");
        session_ = handle.userType() == qMetaTypeId<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                                      : handle.toString();
        if (session_.isEmpty()) {
            Fail();
            return;
        }
        BindShortcut();
    } else if (step_ == Step::Bind) {
        // A Response that comes in any other step is ignored.
        step_ = Step::Bound;
    }
}

void PortalGlobalHotKey::ShortcutActivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                           const QVariantMap&)
{
    if (step_ == Step::Bound && session.path() == session_ && id == kShortcutId && pressed_) {
        pressed_();
    }
}

void PortalGlobalHotKey::Fail()
{
    // Unregister runs before lost, so when the callback runs the object is already Idle, and it
    // may call Register again.
    std::function<void()> lost = lost_;
    Unregister();
    if (lost) {
        lost();
    }
}

}  // namespace lexora
