#pragma once

#include "service/MachineIdentity.h"

namespace lexora {

// IDENTIFY DEVICE data through the disk driver's SMART interface: DeviceIoControl
// with SMART_RCV_DRIVE_DATA on "\\.\PhysicalDrive<n>". Opening the drive for
// reading and writing needs administrator rights: a user without them, a drive
// that does not answer SMART requests (NVMe, USB, virtual disks) and Wine give
// nothing.
class SmartIdentifySource final : public IdentifySource {
public:
    std::optional<IdentifyBlock> ReadIdentifyBlock(std::uint8_t drive) override;
};

}  // namespace lexora
