#pragma once

#include "base/AsciiText.h"

#include <string>
#include <string_view>

namespace lexora {

// Key and value names compare without regard to letter case (ASCII letters, as the
// program's names are ASCII); this is the form they compare in.
inline std::string FoldRegistryName(std::string_view name)
{
    return AsciiLower(name);
}

}  // namespace lexora
