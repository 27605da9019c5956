/*
 * Checks how a disk's IDENTIFY data becomes serial, model and firmware text, how the platform id
 * and minor version map to a family name, and the 32-byte command block built for each drive. It
 * also checks how clsMainInfo and GetMachineHash combine a disk source, a platform source and a
 * codec. Test doubles stand in for the disk and the platform, so each case controls the block
 * returned and records which drives were asked.
 */
#include "service/MachineIdentity.h"

#include "base/ProgramError.h"
#include "PlatformAnsiCodec.h"

#include <gtest/gtest.h>

#include <vector>

namespace lexora {
namespace {

// Stands in for a disk driver: this machine has no disk that answers IDENTIFY.
class FixedIdentifySource final : public IdentifySource {
public:
    // The same block, or none, is returned whatever drive is asked, and every call is recorded.
    std::optional<IdentifyBlock> ReadIdentifyBlock(std::uint8_t drive) override
    {
        askedDrives.push_back(drive);
        return block;
    }
    std::optional<IdentifyBlock> block;
    std::vector<int> askedDrives;
};

class FixedPlatform final : public PlatformVersionSource {
public:
    explicit FixedPlatform(PlatformVersion version) : version_(version) {}
    PlatformVersion Read() const override { return version_; }

private:
    PlatformVersion version_;
};

// Platform id 2 with minor version 1 maps to the WNT family, which may read disks.
const FixedPlatform kWindowsNt({2, 1});

// Returns a zeroed block with `bytes` copied from `offset`. The offset plus the byte count must
// fit inside the block.
IdentifyBlock BlockWith(std::size_t offset, const std::vector<std::uint8_t>& bytes)
{
    IdentifyBlock block{};
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
    return block;
}

// The text's bytes without any terminator, ready for BlockWith.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Items are read as 16-bit words with the high byte first, so each byte pair swaps: "0123…" reads
// as "1032…". Leading and trailing blanks are dropped, a zero word ends the text, and a lone byte
// of 0x80 or above comes out as '?'. The serial takes 20 bytes from offset 20, so the trailing
// "XX" is outside it. The firmware takes 8 bytes from 46 and the model 40 from 54.
TEST(IdentifyItemTextTest, ReadsEachWordHighByteFirst)
{
    const struct {
        const char* name;
        IdentifyBlock block;
        IdentifyItem item;
        std::string text;
    } cases[] = {
        {"serial with leading blanks",
         BlockWith(20, {0x20, 0x20, 0x20, 0x20, 0x57, 0x20, 0x2D, 0x44, 0x43, 0x57, 0x56, 0x41, 0x32, 0x31, 0x34,
                        0x33, 0x36, 0x35, 0x38, 0x37}),
         IdentifyItem::SerialNumber, "WD-WCAV12345678"},
        {"serial starting WD-W", BlockWith(20, {0x44, 0x57, 0x57, 0x2D}), IdentifyItem::SerialNumber, "WD-W"},
        {"word 12 zero stops after words 10 and 11",
         BlockWith(20, {0x44, 0x57, 0x57, 0x2D, 0x00, 0x00, 0x41, 0x42, 0x43, 0x44}), IdentifyItem::SerialNumber,
         "WD-W"},
        {"a NUL in the even byte stops after the odd one", BlockWith(20, {0x00, 0x41, 0x43, 0x42}),
         IdentifyItem::SerialNumber, "A"},
        {"all zero", IdentifyBlock{}, IdentifyItem::SerialNumber, ""},
        {"all blanks", BlockWith(20, Bytes("                    ")), IdentifyItem::SerialNumber, ""},
        {"serial stops at its last byte", BlockWith(20, Bytes("0123456789abcdefghijXX")), IdentifyItem::SerialNumber,
         "1032547698badcfehgji"},
        {"model, 40 bytes", BlockWith(54, Bytes("DW CDW04E0XA0-A0A8 0                    ")),
         IdentifyItem::ModelNumber, "WDC WD400EAX-00A8A0"},
        {"firmware, 8 bytes", BlockWith(46, Bytes("100.A110")), IdentifyItem::FirmwareRevision, "01.01A01"},
        {"a byte of 0x80 or above alone is not a character", BlockWith(20, {0xB0, 0x41}), IdentifyItem::SerialNumber,
         "A?"},
    };
    PlatformAnsiCodec codec;
    for (const auto& c : cases) {
        EXPECT_EQ(IdentifyItemText(c.block, c.item, codec), c.text) << c.name;
    }
}

// Platform id 0 gives 32S and id 2 gives WNT. Id 1 gives W95 at minor 0 and W98 at minors 10 and
// 90. Any other id gives Unk.
TEST(PlatformFamilyTest, FollowsPlatformIdAndMinorVersion)
{
    const struct {
        PlatformVersion version;
        const char* family;
    } cases[] = {
        {{0, 0}, "32S"}, {{0, 10}, "32S"}, {{1, 0}, "W95"}, {{1, 10}, "W98"},
        {{1, 90}, "W98"}, {{2, 0}, "WNT"}, {{2, 1}, "WNT"}, {{3, 0}, "Unk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlatformFamily(c.version), c.family) << c.version.platformId << "/" << c.version.minorVersion;
    }
}

// In the 32-byte block, byte 9 is 0xA0 for drives 0 and 2 and 0xB0 for drive 1. Byte 12 holds the
// drive number, and byte 10 is 0xEC for each drive.
TEST(SendCmdInParamsTest, AsksTheDriveForIdentifyDevice)
{
    const SendCmdInParams drive0{0x00, 0x02, 0, 0, 0, 1, 1, 0, 0, 0xA0, 0xEC, 0, 0, 0, 0, 0,
                                 0,    0,    0, 0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0};
    const SendCmdInParams drive1{0x00, 0x02, 0, 0, 0, 1, 1, 0, 0, 0xB0, 0xEC, 0, 1, 0, 0, 0,
                                 0,    0,    0, 0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0};
    EXPECT_EQ(BuildSendCmdInParams(0), drive0);
    EXPECT_EQ(BuildSendCmdInParams(1), drive1);
    EXPECT_EQ(BuildSendCmdInParams(2)[9], 0xA0);
    EXPECT_EQ(BuildSendCmdInParams(3)[12], 3);
}

TEST(clsMainInfoTest, ReadsTheItemsOfTheCurrentDrive)
{
    PlatformAnsiCodec codec;
    FixedIdentifySource disks;
    IdentifyBlock block = BlockWith(20, Bytes("    W -DCWVA21436587"));
    const IdentifyBlock model = BlockWith(54, Bytes("DW CDW04E0XA0-A0A8 0"));
    const IdentifyBlock firmware = BlockWith(46, Bytes("100.A110"));
    // The serial, the model's 40 bytes at 54 and the firmware's 8 bytes at 46 are merged into one
    // block, so a single answer serves all three items.
    std::copy_n(model.begin() + 54, 40, block.begin() + 54);
    std::copy_n(firmware.begin() + 46, 8, block.begin() + 46);
    disks.block = block;

    // The current drive starts at 0. After SetCurrentDrive(2), every getter asks the source for
    // drive 2 again and does not cache the block.
    clsMainInfo info(disks, kWindowsNt, codec);
    EXPECT_EQ(info.Platform(), "WNT");
    EXPECT_EQ(info.CurrentDrive(), 0);
    info.SetCurrentDrive(2);
    EXPECT_EQ(info.GetSerialNumber(), "WD-WCAV12345678");
    EXPECT_EQ(info.GetModelNumber(), "WDC WD400EAX-00A8A0");
    EXPECT_EQ(info.GetFirmwareRevision(), "01.01A01");
    EXPECT_EQ(disks.askedDrives, (std::vector<int>{2, 2, 2}));  // asked afresh for every item
}

// Drive 3 is accepted, while 4, 255 and -1 each throw error 10000 and leave drive 3 selected.
TEST(clsMainInfoTest, IllegalDriveNumberLeavesTheDriveAsItWas)
{
    PlatformAnsiCodec codec;
    FixedIdentifySource disks;
    clsMainInfo info(disks, kWindowsNt, codec);
    info.SetCurrentDrive(3);
    for (const int drive : {4, 255, -1}) {
        try {
            info.SetCurrentDrive(drive);
            ADD_FAILURE() << "drive " << drive << " was accepted";
        } catch (const ProgramError& error) {
            EXPECT_EQ(error.Number(), 10000);
            EXPECT_STREQ(error.what(), "Illegal Drive Number");
        }
        EXPECT_EQ(info.CurrentDrive(), 3);
    }
}

TEST(clsMainInfoTest, ReadingOnAnotherPlatformIsAnError)
{
    PlatformAnsiCodec codec;
    FixedIdentifySource disks;
    disks.block = BlockWith(20, Bytes("    W -DCWVA21436587"));
    // Families 32S and Unk are refused with error 10002 before any disk is asked. GetMachineHash
    // turns that refusal into an empty string instead of throwing.
    for (const PlatformVersion version : {PlatformVersion{3, 0}, PlatformVersion{0, 0}}) {
        const FixedPlatform platform(version);
        clsMainInfo info(disks, platform, codec);
        try {
            info.GetSerialNumber();
            ADD_FAILURE() << info.Platform() << " was read";
        } catch (const ProgramError& error) {
            EXPECT_EQ(error.Number(), 10002);
            EXPECT_STREQ(error.what(), "Illegal platform (only WNT, W98 or W95)");
        }
        EXPECT_EQ(GetMachineHash(disks, platform, codec), "");
    }
    EXPECT_TRUE(disks.askedDrives.empty());
}

TEST(GetMachineHashTest, IsTheSerialNumberOfDriveZeroOrEmpty)
{
    PlatformAnsiCodec codec;
    FixedIdentifySource disks;
    disks.block = BlockWith(20, Bytes("    W -DCWVA21436587"));
    // On the WNT, W95 and W98 families the hash is drive 0's serial, asked for once per call.
    for (const PlatformVersion version : {PlatformVersion{2, 0}, PlatformVersion{1, 0}, PlatformVersion{1, 90}}) {
        EXPECT_EQ(GetMachineHash(disks, FixedPlatform(version), codec), "WD-WCAV12345678");
    }
    EXPECT_EQ(disks.askedDrives, (std::vector<int>{0, 0, 0}));

    // With no block from the drive, the hash is empty.
    disks.block.reset();  // the drive does not answer
    EXPECT_EQ(GetMachineHash(disks, kWindowsNt, codec), "");
}

}  // namespace
}  // namespace lexora
