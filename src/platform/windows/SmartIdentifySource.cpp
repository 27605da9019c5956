/*
 * Opens physical drive n, sends it one SMART receive request built by BuildSendCmdInParams, and
 * returns the identify block cut from the tail of the output buffer. A drive that cannot be opened
 * or does not answer gives nullopt.
 */
#include "windows/SmartIdentifySource.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace lexora {

std::optional<IdentifyBlock> SmartIdentifySource::ReadIdentifyBlock(std::uint8_t drive)
{
    const std::wstring device = L"\\\\.\\PhysicalDrive" + std::to_wstring(drive);
    const HANDLE handle = ::CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    SendCmdInParams input = BuildSendCmdInParams(drive);
    std::array<std::uint8_t, kSendCmdOutParamsSize> output{};
    DWORD returned = 0;
    // The handle is closed before the answer is judged, so neither outcome leaves it open.
    const BOOL answered = ::DeviceIoControl(handle, kSmartReceiveDriveData, input.data(),
                                            static_cast<DWORD>(input.size()), output.data(),
                                            static_cast<DWORD>(output.size()), &returned, nullptr);
    ::CloseHandle(handle);
    if (!answered) {
        return std::nullopt;
    }
    IdentifyBlock block{};
    // The identify data sits at the end of the output parameters, so the last kIdentifyBlockSize
    // bytes are taken.
    std::copy(output.end() - static_cast<std::ptrdiff_t>(kIdentifyBlockSize), output.end(), block.begin());
    return block;
}

}  // namespace lexora
