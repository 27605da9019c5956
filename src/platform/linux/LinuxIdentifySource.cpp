#include "linux/LinuxIdentifySource.h"

#include <fcntl.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <bit>

namespace lexora {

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
    if constexpr (std::endian::native == std::endian::big) {
        // The kernel hands the words over in the machine's order; the block keeps the drive's.
        for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
            std::swap(block[i], block[i + 1]);
        }
    }
    return block;
}

}  // namespace lexora
