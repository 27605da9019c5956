/*
 * Removes CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from the calling thread's effective set through
 * raw capget and capset calls, and on destruction sets those of them that are permitted, only when
 * the removal succeeded.
 */
#include "FilePermissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lexora::testing {
namespace {

bool SetEffectiveCapabilities(bool withFileOverrides)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const auto bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    // With neither one permitted there is nothing to drop, so false here means nothing is restored
    // later.
    if ((data[0].permitted & bits) == 0) return false;
    data[0].effective = withFileOverrides ? data[0].effective | (data[0].permitted & bits) : data[0].effective & ~bits;
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

FilePermissionsEnforced::FilePermissionsEnforced() { dropped_ = SetEffectiveCapabilities(false); }

FilePermissionsEnforced::~FilePermissionsEnforced()
{
    if (dropped_) SetEffectiveCapabilities(true);
}

}  // namespace lexora::testing
