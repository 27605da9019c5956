#include "service/MachineIdentity.h"

#include "linux/IconvAnsiCodec.h"
#include "linux/LinuxIdentifySource.h"
#include "linux/LinuxPlatformVersion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lexora {
namespace {

TEST(LinuxIdentityTest, MachineHashFromTheRealDisksNeverFails)
{
    LinuxIdentifySource disks;
    const LinuxPlatformVersion platform;
    IconvAnsiCodec codec;
    EXPECT_EQ(PlatformFamily(platform.Read()), "WNT");

    // Empty on virtual and NVMe disks; a SATA disk's serial elsewhere.
    const std::string identity = GetMachineHash(disks, platform, codec);
    if (!identity.empty()) {
        EXPECT_NE(identity.front(), ' ');
        EXPECT_NE(identity.back(), ' ');
    }
    EXPECT_EQ(GetMachineHash(disks, platform, codec), identity) << "the same disk gives the same identity";
}

TEST(LinuxIdentityTest, DevicesThatGiveNoIdentifyDataGiveNothing)
{
    const auto folder = std::filesystem::temp_directory_path() / ("lexora-identity-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "diska") << std::string(512, 'x');        // a plain file
    std::filesystem::create_symlink("/dev/null", folder / "diskb");  // a device that is no disk

    LinuxIdentifySource devices((folder / "disk").string());
    EXPECT_EQ(devices.ReadIdentifyBlock(0), std::nullopt);
    EXPECT_EQ(devices.ReadIdentifyBlock(1), std::nullopt);
    EXPECT_EQ(devices.ReadIdentifyBlock(2), std::nullopt);  // no such device

    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lexora
