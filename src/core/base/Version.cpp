#include "base/Version.h"

namespace lexora {

std::string VersionText(const VersionRecord& version)
{
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.revision);
}

}  // namespace lexora
