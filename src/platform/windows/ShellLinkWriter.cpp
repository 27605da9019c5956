/*
 * Writes shortcut (.lnk) files through the shell's IShellLinkW object. Save checks the request,
 * parses the hot key text with ShellLinkHotKey and the icon location with SplitIconLocation, and
 * sets the link's fields in order, stopping at the first failing call. It then saves through
 * IPersistFile into a reserved file in the shortcut's folder and moves that file onto the final
 * path. ComScope and ComPointer tie COM initialisation and interface references to scope, and
 * results are Win32 codes through ErrorOf, with 0 for success.
 */
#include "windows/ShellLinkWriter.h"

#include "base/AsciiText.h"
#include "windows/WideText.h"
#include "windows/WindowsFiles.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cctype>
#include <charconv>

namespace lexora {
namespace {

// COM for this thread while the object lives, in whatever model it already has.
class ComScope {
public:
    ComScope() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope()
    {
        // Success includes S_FALSE, which reports COM already initialised on this thread, and each
        // success is balanced by CoUninitialize.
        if (SUCCEEDED(result_)) {
            ::CoUninitialize();
        }
    }
    // RPC_E_CHANGED_MODE means another threading model is already in place: COM still works, but
    // this object did not initialise it and so does not uninitialise it.
    bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

template <typename Interface>
class ComPointer {
public:
    ~ComPointer()
    {
        if (pointer_ != nullptr) {
            pointer_->Release();
        }
    }
    Interface* operator->() const { return pointer_; }
    Interface** Out() { return &pointer_; }
    void** OutVoid() { return reinterpret_cast<void**>(&pointer_); }

private:
    Interface* pointer_ = nullptr;
};

// "file,index" splits at the last comma followed by an optional sign and digits only.
void SplitIconLocation(const std::string& location, std::string& file, int& index)
{
    file = location;
    index = 0;
    const std::size_t comma = location.rfind(',');
    if (comma == std::string::npos) {
        return;
    }
    // "app.exe,-3" gives file "app.exe" with index -3. "C:\a,b\app.exe" keeps the whole string
    // with index 0, because "b\app.exe" is not a number, and a trailing comma also leaves the
    // location whole.
    const std::string_view number = std::string_view(location).substr(comma + 1);
    int value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc() && end == number.data() + number.size() && !number.empty()) {
        file = location.substr(0, comma);
        index = value;
    }
}

int ErrorOf(HRESULT result)
{
    // Win32 errors wrapped as HRESULTs give back their plain code, so 0x80070005 gives 5; other
    // HRESULTs are returned as their own value.
    return HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result) : static_cast<int>(result);
}

}  // namespace

std::optional<unsigned short> ShellLinkHotKey(std::string_view text)
{
    if (text.empty()) {
        // Empty text means no hot key, and Save then sets none.
        return 0;
    }
    unsigned short modifiers = 0;
    unsigned short key = 0;
    std::size_t start = 0;
    // Each word before a "+" must be a modifier, and the word after the last "+" is the key, which
    // ends the loop.
    while (start <= text.size()) {
        const std::size_t plus = text.find('+', start);
        const std::string word = AsciiLower(text.substr(start, plus == std::string_view::npos ? text.npos : plus - start));
        const bool last = plus == std::string_view::npos;
        if (!last) {
            if (word == "ctrl") {
                modifiers |= HOTKEYF_CONTROL;
            } else if (word == "alt") {
                modifiers |= HOTKEYF_ALT;
            } else if (word == "shift") {
                modifiers |= HOTKEYF_SHIFT;
            } else if (word == "ext") {
                modifiers |= HOTKEYF_EXT;
            } else {
                return std::nullopt;
            }
            start = plus + 1;
            continue;
        }
        if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0]))) {
            // A letter or digit is its own virtual-key code in upper case, so "a" gives 0x41.
            key = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(word[0])));
        } else if (word.size() >= 2 && word.size() <= 3 && word[0] == 'f') {
            int number = 0;
            const auto [end, error] = std::from_chars(word.data() + 1, word.data() + word.size(), number);
            if (error != std::errc() || end != word.data() + word.size() || number < 1 || number > 24) {
                return std::nullopt;
            }
            // "f1" to "f24" map onto consecutive codes starting at VK_F1, while "f0", "f25" and
            // "fx" are refused.
            key = static_cast<unsigned short>(VK_F1 + number - 1);
        } else {
            return std::nullopt;
        }
        break;
    }
    // Modifiers go in the high byte and the key in the low byte: "Ctrl+Alt+D" gives (0x02 | 0x04)
    // << 8 | 0x44 = 0x0644. A text such as "Ctrl+" or "ctrl" alone ends on an invalid key and is
    // refused.
    return static_cast<unsigned short>((modifiers << 8) | key);
}

int ShellLinkWriter::Save(const ShortcutFile& shortcut, bool overwrite)
{
    const std::optional<unsigned short> hotKey = ShellLinkHotKey(shortcut.hotKey);
    if (shortcut.target.empty() || shortcut.path.empty() || !hotKey) {
        return ERROR_INVALID_PARAMETER;
    }
    const std::wstring folder = WidePath(FolderOfPath(shortcut.path));
    const int made = ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    // A folder that already exists is not an error here.
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
        return made;
    }
    bool plain = false;
    // Without overwrite, an existing shortcut is refused here, and the move below will not replace
    // one either.
    if (!overwrite && PathExists(shortcut.path, plain)) {
        return ERROR_FILE_EXISTS;
    }
    const ComScope com;
    if (!com.Usable()) {
        return ERROR_NOT_SUPPORTED;
    }
    ComPointer<IShellLinkW> link;
    HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                        link.OutVoid());
    if (FAILED(result)) {
        return ErrorOf(result);
    }
    std::string iconFile;
    int iconIndex = 0;
    SplitIconLocation(shortcut.iconLocation, iconFile, iconIndex);
    result = link->SetPath(WidePath(shortcut.target).c_str());
    if (SUCCEEDED(result) && !shortcut.workingFolder.empty()) {
        result = link->SetWorkingDirectory(WidePath(shortcut.workingFolder).c_str());
    }
    if (SUCCEEDED(result) && !shortcut.description.empty()) {
        result = link->SetDescription(WideFromUtf8(shortcut.description).c_str());
    }
    if (SUCCEEDED(result) && !iconFile.empty()) {
        result = link->SetIconLocation(WidePath(iconFile).c_str(), iconIndex);
    }
    if (SUCCEEDED(result)) {
        result = link->SetShowCmd(shortcut.windowStyle);
    }
    if (SUCCEEDED(result) && *hotKey != 0) {
        result = link->SetHotkey(*hotKey);
    }
    ComPointer<IPersistFile> file;
    if (SUCCEEDED(result)) {
        result = link->QueryInterface(IID_IPersistFile, file.OutVoid());
    }
    if (FAILED(result)) {
        return ErrorOf(result);
    }
    std::string temporary;
    {
        // A unique name is reserved and closed again within this block, leaving an empty file that
        // Save overwrites. The shortcut then appears at its path only whole, through the move.
        const FileHandle reserved = CreateExclusiveFile(FolderOfPath(shortcut.path) + "\\~lexoradict.lnk-", temporary);
        if (!reserved.IsOpen()) {
            return static_cast<int>(::GetLastError());
        }
    }
    const std::wstring wideTemporary = WidePath(temporary);
    result = file->Save(wideTemporary.c_str(), TRUE);
    // Without MOVEFILE_REPLACE_EXISTING, the move fails if the path was taken after the earlier
    // check.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (overwrite ? MOVEFILE_REPLACE_EXISTING : 0);
    if (FAILED(result) || !::MoveFileExW(wideTemporary.c_str(), WidePath(shortcut.path).c_str(), flags)) {
        // The error is read before DeleteFileW, which may change the last error.
        const int error = FAILED(result) ? ErrorOf(result) : static_cast<int>(::GetLastError());
        ::DeleteFileW(wideTemporary.c_str());
        return error;
    }
    return 0;
}

}  // namespace lexora
