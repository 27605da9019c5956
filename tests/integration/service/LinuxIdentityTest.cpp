#include "service/MachineIdentity.h"

#include "linux/IconvAnsiCodec.h"
#include "linux/LinuxIdentifySource.h"
#include "linux/LinuxPlatformVersion.h"

#include <gtest/gtest.h>

#include <cstring>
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

// HDIO_GET_IDENTITY gives the words in the machine's order but the three texts
// already in reading order; the identity must come out as the drive's text, not
// with every pair of characters swapped.
TEST(LinuxIdentityTest, KernelIdentifyDataReadsAsTheDriveSentIt)
{
    IdentifyBlock kernel{};
    const std::uint16_t configuration = 0x0040;  // word 0, a number
    std::memcpy(kernel.data(), &configuration, sizeof configuration);
    const std::string serial = "     WD-WCAV12345678";
    const std::string firmware = "01.01A01";
    const std::string model = "WDC WD400EAX-00A8A0                     ";
    std::memcpy(kernel.data() + 20, serial.data(), serial.size());
    std::memcpy(kernel.data() + 46, firmware.data(), firmware.size());
    std::memcpy(kernel.data() + 54, model.data(), model.size());

    const IdentifyBlock drive = DriveOrderFromKernelIdentity(kernel);
    IconvAnsiCodec codec;
    EXPECT_EQ(IdentifyItemText(drive, IdentifyItem::SerialNumber, codec), "WD-WCAV12345678");
    EXPECT_EQ(IdentifyItemText(drive, IdentifyItem::FirmwareRevision, codec), "01.01A01");
    EXPECT_EQ(IdentifyItemText(drive, IdentifyItem::ModelNumber, codec), "WDC WD400EAX-00A8A0");
    EXPECT_EQ(drive[0], 0x40) << "numbers go low byte first, as the drive sends them";
    EXPECT_EQ(drive[1], 0x00);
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
