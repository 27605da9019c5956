#pragma once
// One running instance per user: an exclusive flock on a lock file, held for the
// life of the process, or until the ending program releases it. The kernel drops the lock when the process ends in any way
// (a crash and SIGKILL included), so a dead instance never blocks a later start.
// The descriptor is closed on exec: programs started by this one (the updater)
// do not inherit the lock.

#include "lifecycle/Startup.h"
#include "settings/Registry.h"

#include <string>

namespace lexora {

// $XDG_RUNTIME_DIR/lexoradict.lock when XDG_RUNTIME_DIR names a folder of this
// user's that only the user can enter; else "instance.lock" in the settings folder
// (created with mode 0700).
std::string InstanceLockPath(const EnvironmentLookup& environment);

class SingleInstanceLock final : public SingleInstance {
public:
    explicit SingleInstanceLock(std::string lockPath);
    ~SingleInstanceLock() override;
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock on the first call and keeps it. True when another process
    // holds it. A lock file that cannot be opened counts as no other instance: a
    // second instance is a smaller harm than a program that never starts.
    bool IsAnotherInstanceRunning() override;
    // Drops the lock before the process ends, so a start right after a quit runs.
    void Release() override;

private:
    std::string path_;
    int fd_ = -1;
    bool decided_ = false;
    bool another_ = false;
};

}  // namespace lexora
