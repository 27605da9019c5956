/*
 * Reads text items from a drive's 512-byte IDENTIFY block and derives the machine hash from them.
 * GetMachineHash builds a clsMainInfo, whose constructor fixes the platform family once. It then
 * selects drive 0 and reads the serial number. A ProgramError from the platform or drive check
 * becomes empty text. BuildSendCmdInParams lays out the request bytes that ask a drive for that
 * block.
 */
#include "service/MachineIdentity.h"

#include "base/ProgramError.h"

namespace lexora {
namespace {

struct ItemPlace {
    std::size_t offset;
    std::size_t length;
};

// The offsets are in bytes, and word n starts at byte 2n: words 27 to 46 are bytes 54 to 93. An
// item outside the enum gets length 0 and reads as empty text.
ItemPlace PlaceOf(IdentifyItem item)
{
    switch (item) {
    case IdentifyItem::ModelNumber:
        return {54, 40};  // ATA words 27 to 46
    case IdentifyItem::SerialNumber:
        return {20, 20};  // words 10 to 19
    case IdentifyItem::FirmwareRevision:
        return {46, 8};  // words 23 to 26
    }
    return {0, 0};
}

// Only blanks are removed, not other whitespace. All-blank text gives empty text.
std::string TrimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string PlatformFamily(PlatformVersion version)
{
    switch (version.platformId) {
    case 0:
        return "32S";
    case 1:
        return version.minorVersion == 0 ? "W95" : "W98";
    case 2:
        return "WNT";
    default:
        return "Unk";
    }
}

std::string IdentifyItemText(const IdentifyBlock& block, IdentifyItem item, const AnsiCodec& codec)
{
    const ItemPlace place = PlaceOf(item);
    std::string text;
    // For the serial number, the loop runs over bytes 20 to 39 as ten words: byte 21, then 20,
    // then 23, then 22, and so on, giving at most twenty characters.
    for (std::size_t word = place.offset; word < place.offset + place.length; word += 2) {
        for (const std::size_t at : {word + 1, word}) {  // the word's high byte holds the first character
            const std::uint8_t byte = block[at];
            // A NUL ends the text at once, even when it is the first byte of a word.
            if (byte == 0) {
                return TrimBlanks(text);
            }
            // A byte on its own: ASCII stays as it is, the code page has the rest.
            text += byte < 0x80 ? std::string(1, static_cast<char>(byte))
                                : codec.Decode(std::string(1, static_cast<char>(byte)));
        }
    }
    return TrimBlanks(text);
}

SendCmdInParams BuildSendCmdInParams(std::uint8_t drive)
{
    SendCmdInParams params{};
    // The 512 is stored low byte first: 0x00 then 0x02 make 0x0200. All bytes not set here stay
    // zero.
    params[0] = 0x00;  // cBufferSize = 512, little-endian
    params[1] = 0x02;
    params[5] = 1;                             // bSectorCountReg
    params[6] = 1;                             // bSectorNumberReg
    // Drives 0 and 2 are masters (0xA0); drives 1 and 3 are slaves (0xB0).
    params[9] = drive % 2 == 0 ? 0xA0 : 0xB0;  // bDriveHeadReg: master or slave
    params[10] = 0xEC;                         // bCommandReg: IDENTIFY DEVICE
    params[12] = drive;                        // bDriveNumber
    return params;
}

clsMainInfo::clsMainInfo(IdentifySource& disks, const PlatformVersionSource& platform, const AnsiCodec& codec)
    : disks_(disks), codec_(codec), platform_(PlatformFamily(platform.Read()))
{
}

std::string clsMainInfo::GetModelNumber() const { return ReadIdentifyString(IdentifyItem::ModelNumber); }
std::string clsMainInfo::GetSerialNumber() const { return ReadIdentifyString(IdentifyItem::SerialNumber); }
std::string clsMainInfo::GetFirmwareRevision() const { return ReadIdentifyString(IdentifyItem::FirmwareRevision); }

void clsMainInfo::SetCurrentDrive(int drive)
{
    // The range is checked before the assignment, so a throw leaves currentDrive_ unchanged.
    if (drive < 0 || drive > 3) {
        throw ProgramError(kErrorIllegalDriveNumber, "Illegal Drive Number");
    }
    currentDrive_ = static_cast<std::uint8_t>(drive);
}

std::string clsMainInfo::ReadIdentifyString(IdentifyItem kind) const
{
    // The check runs on every read: "32S" and "Unk" throw here, not in the constructor.
    if (platform_ != "WNT" && platform_ != "W98" && platform_ != "W95") {
        throw ProgramError(kErrorIllegalPlatform, "Illegal platform (only WNT, W98 or W95)");
    }
    // A drive that does not answer leaves the block zero, which reads as empty text.
    const IdentifyBlock block = disks_.ReadIdentifyBlock(currentDrive_).value_or(IdentifyBlock{});
    return IdentifyItemText(block, kind, codec_);
}

std::string GetMachineHash(IdentifySource& disks, const PlatformVersionSource& platform, const AnsiCodec& codec)
{
    // The try also covers the constructor, so a platform source that throws ProgramError gives
    // empty text as well.
    try {
        clsMainInfo info(disks, platform, codec);
        info.SetCurrentDrive(0);
        return info.GetSerialNumber();
    } catch (const ProgramError&) {
        return {};
    }
}

}  // namespace lexora
