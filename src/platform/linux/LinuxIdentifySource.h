#pragma once

#include "service/MachineIdentity.h"

#include <string>

namespace lexora {

// IDENTIFY DEVICE data from the kernel's ATA driver (ioctl HDIO_GET_IDENTITY).
// Drive n is the n-th SCSI-named disk: 0 is /dev/sda, 1 /dev/sdb and so on. Virtual
// disks, NVMe, USB sticks and a user without read access to the device give nothing.
class LinuxIdentifySource final : public IdentifySource {
public:
    // `devicePrefix` is followed by 'a' + drive.
    explicit LinuxIdentifySource(std::string devicePrefix = "/dev/sd");

    std::optional<IdentifyBlock> ReadIdentifyBlock(std::uint8_t drive) override;

private:
    std::string devicePrefix_;
};

// The block as the drive sends it, from the block HDIO_GET_IDENTITY hands over: the
// kernel gives the words in the machine's byte order and the model, serial and
// firmware texts already turned into reading order (first character first).
IdentifyBlock DriveOrderFromKernelIdentity(const IdentifyBlock& kernel);

}  // namespace lexora
