// The result page's player in a real Chromium view (Qt WebEngine, offscreen) against a
// real server on loopback: pressing a play button makes its <audio> element load the
// spoken word. The machine has no sound card, so the check is that the element reads
// the file (ready state and duration), not that anything is heard.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "ServerTestSupport.h"

namespace lexora::test {
namespace {

QApplication& Application()
{
    // Headless, as root, and allowed to play without a user's gesture.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --autoplay-policy=no-user-gesture-required", 0);
    static int argc = 1;
    static char name[] = "server_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

// Runs the event loop until `done` or a generous guard time; false on the guard.
bool SpinUntil(const std::function<bool()>& done, int guardMilliseconds = 30000)
{
    QEventLoop loop;
    QTimer poll;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(20);
    guard.start(guardMilliseconds);
    if (!done()) loop.exec();
    return done();
}

QVariant Evaluate(QWebEngineView& view, const QString& script)
{
    QVariant value;
    bool answered = false;
    view.page()->runJavaScript(script, [&](const QVariant& result) {
        value = result;
        answered = true;
    });
    SpinUntil([&] { return answered; });
    return value;
}

TEST(AudioPlayerViewTest, PlayButtonsLoadTheSpokenWordIntoTheAudioElements)
{
    Application();
    LiveServer server;
    QWebEngineView view;
    view.resize(500, 400);
    bool loaded = false;
    bool loadOk = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) {
        loaded = true;
        loadOk = ok;
    });
    view.load(QUrl(QString::fromStdString(server.BaseUrl() + "cs/search.asp?w=went&hs=X&v=0.9.916")));
    ASSERT_TRUE(SpinUntil([&] { return loaded; })) << "the page did not load";
    ASSERT_TRUE(loadOk);

    for (const QString accent : {"gb", "us"}) {
        SCOPED_TRACE(accent.toStdString());
        const QString audio = "document.getElementById('say-" + accent + "')";
        EXPECT_EQ(Evaluate(view, audio + ".readyState").toInt(), 0) << "loaded before its button was pressed";
        Evaluate(view, audio + ".previousElementSibling.previousElementSibling.click(); 0");
        const bool ready = SpinUntil([&] {
            return Evaluate(view, audio + ".readyState >= 1 || " + audio + ".error !== null").toBool();
        });
        ASSERT_TRUE(ready) << "the audio element never read its source";
        EXPECT_TRUE(Evaluate(view, audio + ".error === null").toBool())
            << "media error " << Evaluate(view, audio + ".error.code").toInt();
        EXPECT_GE(Evaluate(view, audio + ".readyState").toInt(), 1);
        const double seconds = Evaluate(view, audio + ".duration").toDouble();
        EXPECT_GT(seconds, 0.2);
        EXPECT_LT(seconds, 3.0);
    }
}

}  // namespace
}  // namespace lexora::test
