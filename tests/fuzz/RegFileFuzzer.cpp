// The settings file format: any text parses or is refused, and whatever parses
// survives a write and a second parse with the same keys, names, types and bytes.
#include "FuzzCheck.h"
#include "linux/RegFileFormat.h"

namespace {

bool SameHive(const lexora::RegFileHive& a, const lexora::RegFileHive& b)
{
    if (a.keys.size() != b.keys.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.keys.size(); ++k) {
        const auto& keyA = a.keys[k];
        const auto& keyB = b.keys[k];
        if (keyA.name != keyB.name || keyA.values.size() != keyB.values.size()) {
            return false;
        }
        for (std::size_t v = 0; v < keyA.values.size(); ++v) {
            const auto& valueA = keyA.values[v];
            const auto& valueB = keyB.values[v];
            if (valueA.name != valueB.name || valueA.type != valueB.type || valueA.data != valueB.data) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    using namespace lexora;
    const auto hive = ParseRegFile(fuzz::AsText(data, size));
    if (!hive) {
        return 0;
    }
    const std::string written = FormatRegFile(*hive, "HKEY_CURRENT_USER");
    const auto again = ParseRegFile(written);
    fuzz::Require(again.has_value(), "a written hive parses");
    fuzz::Require(SameHive(*hive, *again), "a written hive parses to the same keys, names, types and bytes");
    fuzz::Require(FormatRegFile(*again, "HKEY_CURRENT_USER") == written, "writing is stable");
    return 0;
}
