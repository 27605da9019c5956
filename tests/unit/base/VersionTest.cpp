#include "base/Version.h"

#include <gtest/gtest.h>

namespace lexora {
namespace {

TEST(VersionTest, TextIsPlainDecimalJoinedByDots)
{
    EXPECT_EQ(VersionText(kMainProgramVersion), "0.9.916");
    EXPECT_EQ(VersionText(kUpdaterVersion), "1.1.916");
    EXPECT_EQ(VersionText({1, 0, 25}), "1.0.25");
}

}  // namespace
}  // namespace lexora
