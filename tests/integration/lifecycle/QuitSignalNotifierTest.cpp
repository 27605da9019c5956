/*
 * Checks under a real QCoreApplication event loop that a SIGTERM sent to the process reaches the
 * notifier as exactly one quitRequested signal: the slot counts it and quits the loop, and if the
 * request never comes, a 30-second timer makes exec return 1.
 */
#include "lifecycle/QuitSignalNotifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <signal.h>

namespace lexora {
namespace {

TEST(QuitSignalNotifierTest, ATermSignalArrivesAsOneQuitRequestOnTheEventLoop)
{
    int argc = 1;
    char name[] = "quit_signal_notifier_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QuitSignalNotifier notifier;
    ASSERT_TRUE(notifier.IsActive());
    int requests = 0;
    QObject::connect(&notifier, &QuitSignalNotifier::quitRequested, [&] {
        ++requests;
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
    QTimer::singleShot(30000, &app, [&] { app.exit(1); });  // only a broken notifier gets here

    EXPECT_EQ(app.exec(), 0);
    EXPECT_EQ(requests, 1);
}

}  // namespace
}  // namespace lexora
