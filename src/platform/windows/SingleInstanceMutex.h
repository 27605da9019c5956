#pragma once
// One running instance per user session: a named mutex in the session's namespace
// ("Local\..."), created by the first instance and kept for the life of the process,
// or until the ending program releases it. The system closes the handle when the
// process ends in any way (a crash and TerminateProcess included), so a dead
// instance never blocks a later start. The handle is not inherited: programs this
// one starts (the updater) do not keep the name alive.

#include "lifecycle/Startup.h"

#include <string>
#include <string_view>

namespace lexora {

inline constexpr std::string_view kInstanceMutexName = "Local\\LexoraDict";

class SingleInstanceMutex final : public SingleInstance {
public:
    explicit SingleInstanceMutex(std::string name = std::string(kInstanceMutexName));
    ~SingleInstanceMutex() override;
    SingleInstanceMutex(const SingleInstanceMutex&) = delete;
    SingleInstanceMutex& operator=(const SingleInstanceMutex&) = delete;

    // Creates the mutex on the first call and keeps it. True when it existed already;
    // this instance then lets go of it at once, so that it does not outlive the
    // first. A mutex that cannot be made counts as no other instance (a second
    // instance is a smaller harm than a program that never starts), except when it
    // exists and this user may not open it: then another instance runs.
    bool IsAnotherInstanceRunning() override;
    // Closes the mutex before the process ends, so a start right after a quit runs.
    void Release() override;

private:
    std::string name_;
    void* handle_ = nullptr;
    bool decided_ = false;
    bool another_ = false;
};

}  // namespace lexora
