#pragma once
// A test with a Qt application whose event loop runs until a condition holds.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace lexora::testing {

class EventLoopTest : public ::testing::Test {
protected:
    // Runs the event loop until `done` holds; the deadline only keeps a broken
    // part from hanging the test.
    template <typename Done>
    void RunUntil(Done done)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done()) {
                loop.quit();
            }
        });
        poll.start(1);
        QTimer::singleShot(30'000, &loop, [&] { loop.quit(); });
        loop.exec();
        ASSERT_TRUE(done()) << "the event loop did not get there";
    }

private:
    int argc_ = 1;
    char name_[16] = "qt_tests";
    char* argv_[1] = {name_};
    QCoreApplication application_{argc_, argv_};
};

}  // namespace lexora::testing
