#pragma once
// The tests run as root, whom file permissions do not stop. While this object
// lives, the calling thread and the threads it starts obey them (no
// CAP_DAC_OVERRIDE or CAP_DAC_READ_SEARCH), as any other user would.

namespace lexora::testing {

class FilePermissionsEnforced {
public:
    FilePermissionsEnforced();
    ~FilePermissionsEnforced();
    FilePermissionsEnforced(const FilePermissionsEnforced&) = delete;
    FilePermissionsEnforced& operator=(const FilePermissionsEnforced&) = delete;

private:
    bool dropped_ = false;
};

}  // namespace lexora::testing
