#include "windows/SingleInstanceMutex.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#ifndef LEXORA_INSTANCE_HOLDER
#error "LEXORA_INSTANCE_HOLDER (the holder program's path) must be defined by the build"
#endif

namespace lexora {
namespace {

using testing::ChildProcess;

// A name of this test's own, so that a running program is never in the way.
std::string UniqueName()
{
    static int next = 0;
    return "Local\\LexoraTest-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++next);
}

TEST(SingleInstanceMutexTest, AnInstanceHeldByAnotherProcessBlocksUntilThatOneEnds)
{
    const std::string name = UniqueName();
    ChildProcess holder(LEXORA_INSTANCE_HOLDER, {name});
    ASSERT_EQ(holder.ReadLine(), "first");

    SingleInstanceMutex second(name);
    EXPECT_TRUE(second.IsAnotherInstanceRunning());
    EXPECT_TRUE(second.IsAnotherInstanceRunning());  // decided once

    holder.CloseInput();
    EXPECT_EQ(holder.ReadLine(), std::nullopt);  // it has ended
    // The second instance let go of the name at once: it does not keep the first's alive.
    SingleInstanceMutex third(name);
    EXPECT_FALSE(third.IsAnotherInstanceRunning());
}

TEST(SingleInstanceMutexTest, AnEndedHolderBlocksNothing)
{
    const std::string name = UniqueName();
    {
        ChildProcess holder(LEXORA_INSTANCE_HOLDER, {name});
        ASSERT_EQ(holder.ReadLine(), "first");
    }  // ended with TerminateProcess, as after a crash
    SingleInstanceMutex next(name);
    EXPECT_FALSE(next.IsAnotherInstanceRunning());
}

TEST(SingleInstanceMutexTest, ReleaseLetsTheNextStartRun)
{
    const std::string name = UniqueName();
    SingleInstanceMutex first(name);
    ASSERT_FALSE(first.IsAnotherInstanceRunning());
    {
        // A program started meanwhile (the updater) inherits handles, but not this one.
        ChildProcess started(LEXORA_INSTANCE_HOLDER, {UniqueName()});
        ASSERT_EQ(started.ReadLine(), "first");
        first.Release();
        ChildProcess next(LEXORA_INSTANCE_HOLDER, {name});
        EXPECT_EQ(next.ReadLine(), "first");
    }
}

}  // namespace
}  // namespace lexora
