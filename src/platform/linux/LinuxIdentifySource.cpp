#include "linux/LinuxIdentifySource.h"

#include <fcntl.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <bit>

namespace lexora {
namespace {

// Bytes 20 to 39 (serial number) and 46 to 93 (firmware revision, model number).
bool InTextItem(std::size_t offset)
{
    return (offset >= 20 && offset < 40) || (offset >= 46 && offset < 94);
}

}  // namespace

IdentifyBlock DriveOrderFromKernelIdentity(const IdentifyBlock& kernel)
{
    IdentifyBlock block = kernel;
    for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
        // Text items are in reading order on every machine; numbers in the machine's order.
        if (InTextItem(i) || std::endian::native == std::endian::big) {
            std::swap(block[i], block[i + 1]);
        }
    }
    return block;
}

LinuxIdentifySource::LinuxIdentifySource(std::string devicePrefix) : devicePrefix_(std::move(devicePrefix)) {}

std::optional<IdentifyBlock> LinuxIdentifySource::ReadIdentifyBlock(std::uint8_t drive)
{
    const std::string device = devicePrefix_ + static_cast<char>('a' + drive);
    // O_NONBLOCK: a removable drive without a medium opens without waiting.
    const int fd = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    IdentifyBlock block{};
    const int result = ioctl(fd, HDIO_GET_IDENTITY, block.data());
    close(fd);
    if (result != 0) {
        return std::nullopt;  // not an ATA disk (virtio, NVMe, USB) or not allowed
    }
    return DriveOrderFromKernelIdentity(block);
}

}  // namespace lexora
