// The global hotkey through the desktop portal, against a small stand-in for the
// portal's global shortcuts on a private session bus of a real dbus-daemon: no
// desktop's own portal backend runs here.

#include "linux/PortalGlobalHotKey.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace lexora;

namespace {

constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";

// Answers CreateSession, BindShortcuts, the "version" property and a session's
// Close as the portal does: a request handle at once, its Response a moment later.
class PortalStandIn final : public QDBusVirtualObject {
public:
    struct Answers {
        bool shortcuts = true;  // false: the portal has no GlobalShortcuts interface
        uint session = 0;       // CreateSession's response: 0 done, 1 refused, 2 ended otherwise
        uint bind = 0;          // BindShortcuts' response
    };

    // Claims the path and everything under it, then the portal's well-known name, so calls sent to
    // the portal reach handleMessage.
    PortalStandIn(QDBusConnection bus, Answers answers) : bus_(std::move(bus)), answers_(answers)
    {
        bus_.registerVirtualObject(kPortalPath, this, QDBusConnection::SubPath);
        bus_.registerService("org.freedesktop.portal.Desktop");
    }

    ~PortalStandIn() override
    {
        bus_.unregisterService("org.freedesktop.portal.Desktop");
        bus_.unregisterObject(kPortalPath, QDBusConnection::UnregisterTree);
    }

    // Offers no introspection data; the client calls the methods directly.
    QString introspect(const QString&) const override { return {}; }

    // Each member name is recorded in arrival order so a test can compare the exact sequence;
    // returning true marks every message as handled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        calls.push_back(message.member().toStdString());
        const QList<QVariant> args = message.arguments();
        // A property read answered with 1 means the global shortcuts interface is there; the
        // UnknownInterface error stands for a portal without it.
        if (message.member() == "Get") {
            bus_.send(answers_.shortcuts
                          ? message.createReply(QVariant::fromValue(QDBusVariant(uint(1))))
                          : message.createErrorReply(QDBusError::UnknownInterface, "no such interface"));
        } else if (message.member() == "CreateSession") {
            // The options map is the first argument: session_handle_token names the session path,
            // handle_token the request path.
            const auto options = qdbus_cast<QVariantMap>(args.value(0));
            session = Handle("session", message, options.value("session_handle_token").toString());
            Respond(message, options.value("handle_token").toString(), answers_.session,
                    {{"session_handle", session}});
        } else if (message.member() == "BindShortcuts") {
            // The second argument is an array of (id, properties) structures, read field by field
            // from the QDBusArgument.
            const auto shortcuts = args.value(1).value<QDBusArgument>();
            shortcuts.beginArray();
            while (!shortcuts.atEnd()) {
                QString id;
                QVariantMap properties;
                shortcuts.beginStructure();
                shortcuts >> id >> properties;
                shortcuts.endStructure();
                bound.push_back((id + " " + properties.value("preferred_trigger").toString() + " " +
                                 properties.value("description").toString())
                                    .toStdString());
            }
            shortcuts.endArray();
            // BindShortcuts carries its options map as the fourth argument.
            const auto options = qdbus_cast<QVariantMap>(args.value(3));
            Respond(message, options.value("handle_token").toString(), answers_.bind, {});
        } else {
            // Close and any other call get an empty reply.
            bus_.send(message.createReply());
        }
        return true;
    }

    // Emits Activated for the stored session with the given shortcut id, a timestamp of 1 and no
    // options, as when the user presses a shortcut.
    void Activate(const QString& id)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPortalPath, "org.freedesktop.portal.GlobalShortcuts", "Activated");
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1) << QVariantMap();
        bus_.send(signal);
    }

    std::vector<std::string> calls;
    std::vector<std::string> bound;  // "id trigger description"
    int responses = 0;               // Response signals sent
    QString session;

private:
    // Builds portal path / kind / sender's unique name without its leading ':' and with '.' turned
    // into '_' / token; a sender ":1.42" with token "t" gives ".../request/1_42/t".
    static QString Handle(const char* kind, const QDBusMessage& message, const QString& token)
    {
        return QString("%1/%2/%3/%4").arg(kPortalPath, kind, message.service().mid(1).replace('.', '_'), token);
    }

    // The request handle goes back at once as the reply; the zero-delay timer sends Response only
    // after the event loop runs again, so the client holds the handle before the Response arrives.
    void Respond(const QDBusMessage& message, const QString& token, uint response, const QVariantMap& results)
    {
        const QString request = Handle("request", message, token);
        bus_.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QTimer::singleShot(0, [this, request, response, results] {
            QDBusMessage signal = QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
            signal << response << results;
            bus_.send(signal);
            ++responses;
        });
    }

    QDBusConnection bus_;
    Answers answers_;
};

// Runs the event loop until `done` holds or a generous bound passes (a hang guard,
// not a measure).
bool Settle(const std::function<bool()>& done)
{
    // A 20-second bound on the whole wait.
    QDeadlineTimer bound(20000);
    while (!done() && !bound.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // Checked again so the result reflects the state after the last pass, whether or not the bound
    // ran out.
    return done();
}

// The bus delivers through the application's event loop.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "portal_hotkey_tests";
    static char* argv[] = {name, nullptr};
    // Only one QCoreApplication may exist, and several tests call this.
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);
    }
}

// Runs a dbus-daemon of its own for each test, so every case starts with an empty bus.
class PortalHotKeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    void SetUp() override
    {
        // A bus of its own that starts no services: the portal installed on the
        // machine must not answer in the stand-in's place.
        QFile config(folder_.filePath("bus.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("<busconfig><type>session</type><listen>unix:tmpdir=" + folder_.path().toUtf8() +
                     "</listen><policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
                     "</policy></busconfig>");
        config.close();
        // --print-address=1 writes the bus address to standard output, read below as the first
        // line.
        daemon_.start("dbus-daemon", {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon_.waitForReadyRead(20000)) << "dbus-daemon did not start";
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }

    void TearDown() override
    {
        // Connections are closed before the daemon is killed.
        for (const QString& name : connections_) {
            QDBusConnection::disconnectFromBus(name);
        }
        daemon_.kill();
        daemon_.waitForFinished();
    }

    // Each connection gets a distinct name, such as "client-2", because a name already in use
    // would hand back the existing connection; TearDown uses the stored names.
    QDBusConnection Connect(const QString& role)
    {
        const QString name = QString("%1-%2").arg(role).arg(++count_);
        connections_.push_back(name);
        return QDBusConnection::connectToBus(address_, name);
    }

    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    QStringList connections_;
    int count_ = 0;
};

TEST_F(PortalHotKeyTest, APortalThatIsMissingOrRefusesLosesTheHotKeyOnce)
{
    // When the binding is refused, the client still closes the session it opened, hence the final
    // Close in that case.
    const struct {
        const char* name;
        std::optional<PortalStandIn::Answers> portal;  // nullopt: nothing owns the portal's name
        std::vector<std::string> calls;                // reaching the portal, in order
    } cases[] = {
        {"no portal", std::nullopt, {}},
        {"a portal without global shortcuts", PortalStandIn::Answers{false, 0, 0}, {"Get"}},
        {"session refused", PortalStandIn::Answers{true, 1, 0}, {"Get", "CreateSession"}},
        {"session ended otherwise", PortalStandIn::Answers{true, 2, 0}, {"Get", "CreateSession"}},
        {"shortcut refused", PortalStandIn::Answers{true, 0, 1}, {"Get", "CreateSession", "BindShortcuts", "Close"}},
    };
    for (const auto& c : cases) {
        std::optional<PortalStandIn> portal;
        if (c.portal) {
            portal.emplace(Connect("portal"), *c.portal);
        }
        int lost = 0;
        int presses = 0;
        PortalGlobalHotKey hotKey([&] { ++lost; }, Connect("client"));
        // Register answers Taken before the portal has replied; a refusal or missing portal is
        // reported later through the lost callback.
        EXPECT_EQ(hotKey.Register(DefaultHotKey(), [&] { ++presses; }), HotKeyGrab::Taken) << c.name;
        EXPECT_EQ(lost, 0) << c.name;  // known only once the portal answered
        // Waits for the loss and, when a portal exists, for as many calls as expected, so the call
        // lists compare whole.
        ASSERT_TRUE(Settle([&] { return lost > 0 && (!portal || portal->calls.size() >= c.calls.size()); }))
            << c.name;
        // One more pass lets a second loss report show up, which the check of exactly one would
        // catch.
        QCoreApplication::processEvents();
        EXPECT_EQ(lost, 1) << c.name;
        EXPECT_EQ(presses, 0) << c.name;
        if (portal) {
            EXPECT_EQ(portal->calls, c.calls) << c.name;
        }
    }
}

TEST_F(PortalHotKeyTest, TheBoundShortcutPressesTheHotKeyAndNoOtherDoes)
{
    // Default answers: the interface exists and both the session and the binding succeed.
    PortalStandIn portal(Connect("portal"), {});
    int lost = 0;
    int presses = 0;
    PortalGlobalHotKey hotKey([&] { ++lost; }, Connect("client"));
    ASSERT_EQ(hotKey.Register(DefaultHotKey(), [&] { ++presses; }), HotKeyGrab::Taken);
    // Signals of one sender arrive in order: once the binding's Response is sent, the
    // client sees it before any Activated; once the second Activated is in, the first
    // was seen too.
    ASSERT_TRUE(Settle([&] { return portal.responses == 2; }));
    // The default hotkey is bound under the id "lookup", with its trigger in the portal's syntax
    // and its description.
    EXPECT_EQ(portal.bound, std::vector<std::string>{"lookup CTRL+ALT+z 查询选中的单词"});
    // Activation of an id the client never bound must not press the hotkey.
    portal.Activate("another-shortcut");
    portal.Activate("lookup");
    ASSERT_TRUE(Settle([&] { return presses > 0; }));
    // A further pass would reveal any extra press.
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(lost, 0);

    // Unregister closes the session; the wait ends when Close is the latest call.
    hotKey.Unregister();
    ASSERT_TRUE(Settle([&] { return portal.calls.back() == "Close"; }));
}

// Modifiers become upper-case portal names, with Super as LOGO; letters become lower case; named
// keys take their keysym spelling, such as Page_Down.
TEST(PortalTriggerTest, HotKeysInThePortalsSyntax)
{
    const struct {
        const char* hotKey;
        const char* trigger;
    } cases[] = {
        {"Ctrl+Alt+Z", "CTRL+ALT+z"},
        {"Shift+Super+5", "SHIFT+LOGO+5"},
        {"F5", "F5"},
        {"Ctrl+Space", "CTRL+space"},
        {"Alt+PageDown", "ALT+Page_Down"},
        {"Ctrl+Backspace", "CTRL+BackSpace"},
        {"Ctrl+Escape", "CTRL+Escape"},
    };
    for (const auto& c : cases) {
        const auto key = ParseHotKey(c.hotKey);
        ASSERT_TRUE(std::holds_alternative<HotKey>(key)) << c.hotKey;
        EXPECT_EQ(PortalTriggerOf(std::get<HotKey>(key)).toStdString(), c.trigger) << c.hotKey;
    }
}

TEST(PortalTriggerTest, WithoutASessionBusTheHotKeyIsUnavailableAtOnce)
{
    EnsureApplication();
    int lost = 0;
    // A connection under a name that was never connected is not connected, so Register fails at
    // once and lost is never called.
    PortalGlobalHotKey hotKey([&] { ++lost; }, QDBusConnection("no such bus"));
    EXPECT_EQ(hotKey.Register(DefaultHotKey(), [] {}), HotKeyGrab::Unavailable);
    EXPECT_EQ(lost, 0);
}

}  // namespace
