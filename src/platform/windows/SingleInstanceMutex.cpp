/*
 * Decides once per object whether another instance holds the named mutex and caches the answer in
 * decided_ and another_. The handle is kept only when this process created the mutex, and Release
 * closes it, from the destructor or earlier.
 */
#include "windows/SingleInstanceMutex.h"

#include "windows/WideText.h"

#include <windows.h>

namespace lexora {

SingleInstanceMutex::SingleInstanceMutex(std::string name) : name_(std::move(name)) {}

SingleInstanceMutex::~SingleInstanceMutex()
{
    Release();
}

void SingleInstanceMutex::Release()
{
    if (handle_ != nullptr) {
        ::CloseHandle(handle_);
        handle_ = nullptr;
    }
}

bool SingleInstanceMutex::IsAnotherInstanceRunning()
{
    if (decided_) {
        return another_;
    }
    decided_ = true;
    handle_ = ::CreateMutexW(nullptr, FALSE, WideFromUtf8(name_).c_str());
    // Read at once, because CreateMutexW returns a valid handle together with
    // ERROR_ALREADY_EXISTS, and any later call could overwrite the code.
    const DWORD error = ::GetLastError();
    if (handle_ == nullptr) {
        return another_ = error == ERROR_ACCESS_DENIED;
    }
    if (error == ERROR_ALREADY_EXISTS) {
        Release();
        return another_ = true;
    }
    return another_ = false;
}

}  // namespace lexora
