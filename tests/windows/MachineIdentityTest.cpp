#include "service/MachineIdentity.h"

#include "windows/SmartIdentifySource.h"
#include "windows/WindowsAnsiCodec.h"
#include "windows/WindowsPlatformVersion.h"

#include <gtest/gtest.h>

namespace lexora {
namespace {

TEST(WindowsPlatformVersionTest, EveryWindowsOfTheProgramIsOfTheNtFamily)
{
    const PlatformVersion version = WindowsPlatformVersion().Read();
    EXPECT_EQ(version.platformId, 2u);
    EXPECT_EQ(PlatformFamily(version), "WNT");
}

// A drive that refuses SMART requests (here: Wine, which answers ERROR_NOT_SUPPORTED;
// on Windows: a user without administrator rights, NVMe) and a drive that does not
// exist give no block, and the machine identity is empty text.
TEST(SmartIdentifySourceTest, ARefusedOrMissingDriveGivesNoIdentity)
{
    SmartIdentifySource disks;
    for (const std::uint8_t drive : {0, 3}) {
        EXPECT_EQ(disks.ReadIdentifyBlock(drive), std::nullopt) << int(drive);
    }
    EXPECT_EQ(GetMachineHash(disks, WindowsPlatformVersion(), WindowsAnsiCodec()), "");
}

}  // namespace
}  // namespace lexora
