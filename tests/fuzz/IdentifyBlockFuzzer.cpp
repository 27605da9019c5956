// The IDENTIFY DEVICE block as a drive (or a damaged driver) sends it: any 512
// bytes give trimmed UTF-8 texts, and the machine hash is the serial number.
#include "FuzzCheck.h"
#include "linux/IconvAnsiCodec.h"
#include "service/MachineIdentity.h"

#include <algorithm>

namespace {

// Returns the same block for any drive number, so every drive the hash reads sees the fuzzed
// block.
class FixedDisk final : public lexora::IdentifySource {
public:
    explicit FixedDisk(const lexora::IdentifyBlock& block) : block_(block) {}
    std::optional<lexora::IdentifyBlock> ReadIdentifyBlock(std::uint8_t) override { return block_; }

private:
    lexora::IdentifyBlock block_;
};

class FixedPlatform final : public lexora::PlatformVersionSource {
public:
    // The platform version is fixed, so the hash depends only on the block.
    lexora::PlatformVersion Read() const override { return {2, 1}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    using namespace lexora;
    IdentifyBlock block{};
    // The block starts zeroed and takes at most its own size in bytes. Shorter inputs leave the
    // rest zero and longer ones are cut.
    std::copy_n(data, std::min(size, block.size()), block.begin());
    static const IconvAnsiCodec codec;
    for (const IdentifyItem item : {IdentifyItem::ModelNumber, IdentifyItem::SerialNumber,
                                    IdentifyItem::FirmwareRevision}) {
        const std::string text = IdentifyItemText(block, item, codec);
        fuzz::Require(fuzz::IsUtf8(text), "item texts are UTF-8");
        // Neither end may be a blank after trimming, while an empty text is allowed.
        fuzz::Require(text.empty() || (text.front() != ' ' && text.back() != ' '), "item texts are trimmed");
    }
    FixedDisk disk(block);
    const FixedPlatform platform;
    // Compares the whole hash with the serial-number text taken from the same block.
    fuzz::Require(GetMachineHash(disk, platform, codec) == IdentifyItemText(block, IdentifyItem::SerialNumber, codec),
                  "the machine hash is the serial number");
    return 0;
}
