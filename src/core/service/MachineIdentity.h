#pragma once
// The machine identity sent as "hs" with every report and search: the serial
// number of the first physical disk, read from the drive's ATA IDENTIFY DEVICE data.

#include "base/TextCodec.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace lexora {

inline constexpr int kErrorIllegalDriveNumber = 10000;
inline constexpr int kErrorIllegalPlatform = 10002;

inline constexpr std::size_t kIdentifyBlockSize = 512;
using IdentifyBlock = std::array<std::uint8_t, kIdentifyBlockSize>;

// Where the IDENTIFY DEVICE data of a drive comes from.
class IdentifySource {
public:
    virtual ~IdentifySource() = default;
    // The 512 bytes of drive `drive` (0 to 3) as the drive sends them (16-bit words,
    // low byte first), or nullopt when the drive cannot be asked.
    virtual std::optional<IdentifyBlock> ReadIdentifyBlock(std::uint8_t drive) = 0;
};

// What GetVersionExA reports: dwPlatformId and dwMinorVersion.
struct PlatformVersion {
    std::uint32_t platformId = 0;
    std::uint32_t minorVersion = 0;
};

class PlatformVersionSource {
public:
    virtual ~PlatformVersionSource() = default;
    virtual PlatformVersion Read() const = 0;
};

// "32S" (id 0), "W95" (id 1, minor 0), "W98" (id 1, other minor), "WNT" (id 2), else "Unk".
std::string PlatformFamily(PlatformVersion version);

enum class IdentifyItem { ModelNumber = 0, SerialNumber = 1, FirmwareRevision = 2 };

// One text item of an IDENTIFY block: per 16-bit word the byte at the odd offset,
// then the one at the even offset; a NUL byte ends the text; each byte is one
// character of the ANSI code page; blanks around it are removed.
std::string IdentifyItemText(const IdentifyBlock& block, IdentifyItem item, const AnsiCodec& codec);

// The SMART request the Windows disk driver takes (SMART_RCV_DRIVE_DATA).
inline constexpr std::uint32_t kSmartReceiveDriveData = 0x7C088;
inline constexpr std::size_t kSendCmdOutParamsSize = 528;  // 16 bytes of status, then the block
using SendCmdInParams = std::array<std::uint8_t, 32>;

// The 32-byte SENDCMDINPARAMS asking drive `drive` for IDENTIFY DEVICE.
SendCmdInParams BuildSendCmdInParams(std::uint8_t drive);

// Reads the identity of one drive. Lives for one call of GetMachineHash; nothing
// is cached, so the disk is asked afresh each time.
class clsMainInfo {
public:
    // Determines Platform once, from `platform`.
    clsMainInfo(IdentifySource& disks, const PlatformVersionSource& platform, const AnsiCodec& codec);

    // Raise ProgramError 10002 when Platform is not "WNT", "W98" or "W95". A drive
    // that does not answer gives empty text.
    std::string GetModelNumber() const;
    std::string GetSerialNumber() const;
    std::string GetFirmwareRevision() const;

    // 0 to 3; anything else raises ProgramError 10000 and keeps the old number.
    void SetCurrentDrive(int drive);
    std::uint8_t CurrentDrive() const { return currentDrive_; }
    const std::string& Platform() const { return platform_; }

private:
    std::string ReadIdentifyString(IdentifyItem kind) const;

    IdentifySource& disks_;
    const AnsiCodec& codec_;
    std::string platform_;
    std::uint8_t currentDrive_ = 0;
};

// The serial number of drive 0, or empty text when it cannot be read.
std::string GetMachineHash(IdentifySource& disks, const PlatformVersionSource& platform, const AnsiCodec& codec);

}  // namespace lexora
