#pragma once

#include "service/MachineIdentity.h"

namespace lexora {

// Linux counts as the NT family (platform id 2, minor version 0): disks are asked
// per drive number, as on NT, and the platform check passes.
class LinuxPlatformVersion final : public PlatformVersionSource {
public:
    PlatformVersion Read() const override { return {2, 0}; }
};

}  // namespace lexora
