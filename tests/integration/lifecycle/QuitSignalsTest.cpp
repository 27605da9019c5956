/*
 * Checks the process-wide quit-signal handler: a second Install returns the same object, each of
 * SIGTERM, SIGINT and SIGHUP leaves the read descriptor readable until TakeRequests drains it, and
 * two signals before one TakeRequests count as one request.
 */
#include "linux/QuitSignals.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

namespace lexora {
namespace {

bool Readable(int fd)
{
    pollfd watched{fd, POLLIN, 0};
    // A zero timeout makes poll only look and never wait, so a descriptor with no data reads as
    // false at once.
    return ::poll(&watched, 1, 0) == 1;
}

TEST(QuitSignalsTest, EachQuitSignalBecomesOneRequestOnThePipe)
{
    QuitSignals* signals = QuitSignals::Install();
    ASSERT_NE(signals, nullptr);
    EXPECT_EQ(QuitSignals::Install(), signals);
    EXPECT_FALSE(signals->TakeRequests());

    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        ::raise(signalNumber);  // the process lives on: the handler only records it
        EXPECT_TRUE(Readable(signals->ReadDescriptor())) << signalNumber;
        EXPECT_TRUE(signals->TakeRequests()) << signalNumber;
        EXPECT_FALSE(Readable(signals->ReadDescriptor())) << signalNumber;
    }
    ::raise(SIGTERM);
    ::raise(SIGTERM);
    EXPECT_TRUE(signals->TakeRequests());
    EXPECT_FALSE(signals->TakeRequests());
}

}  // namespace
}  // namespace lexora
