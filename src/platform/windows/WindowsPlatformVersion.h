#pragma once

#include "service/MachineIdentity.h"

namespace lexora {

// GetVersionExW's platform id and minor version: 2 (the NT family) on every
// Windows this program runs on.
class WindowsPlatformVersion final : public PlatformVersionSource {
public:
    PlatformVersion Read() const override;
};

}  // namespace lexora
