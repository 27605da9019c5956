#pragma once
// What the updater's flow needs from the world. The updater program implements
// these with Qt, libcurl, libsodium and /proc; tests with small fakes.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lexora {

// Work that may block (network, disk) runs away from the user-interface thread,
// so that the window keeps painting and animating while it runs.
class BackgroundWork {
public:
    virtual ~BackgroundWork() = default;
    // Runs `work` on a worker thread, then `done` on the user-interface thread.
    virtual void Run(std::function<void()> work, std::function<void()> done) = 0;
    // Callable from any thread: runs `task` on the user-interface thread soon after,
    // in the order posted.
    virtual void PostToUi(std::function<void()> task) = 0;
};

// Bytes received so far and the expected total; total 0 while it is not known.
struct DownloadProgress {
    std::int64_t received = 0;
    std::int64_t total = 0;
};

// Bounds of one download. A dead or refused service fails within `connect`; a
// transfer that moves fewer than `stallBytes` bytes in `stallTime` is given up.
// There is no bound on the whole time: a large file on a slow line still arrives.
struct DownloadLimits {
    std::chrono::milliseconds connect{3000};
    std::chrono::seconds stallTime{15};
    long stallBytes = 1;
    std::int64_t maxBytes = 256LL * 1024 * 1024;  // larger is no program file of ours
};

// Copies a URL into a local file. Blocking; called on a worker thread.
class FileDownloader {
public:
    virtual ~FileDownloader() = default;
    // Returns false from `progress` to abort. Called on the downloading thread.
    using ProgressSink = std::function<bool(const DownloadProgress&)>;

    // True only when the whole resource was stored: an answer of 2xx and, when a
    // length was announced, exactly that many bytes. Never served from a cache.
    // `targetPath` is replaced only by a complete download; on failure it stays as it was.
    virtual bool DownloadFile(const std::string& url, const std::string& targetPath, const ProgressSink& progress) = 0;
};

struct FileDigest {
    std::uint64_t length = 0;
    std::string sha256;  // 64 lower-case hex digits
};

// The checks of downloaded files: signatures by the public key built into the
// updater, and digests.
class SignatureVerifier {
public:
    virtual ~SignatureVerifier() = default;
    // The bytes of a small file (at most `maxBytes`) when its detached signature holds
    // for exactly these bytes; nullopt otherwise.
    virtual std::optional<std::string> ReadSigned(const std::string& filePath, const std::string& signaturePath,
                                                  std::size_t maxBytes) const = 0;
    // The length and SHA-256 of a file; nullopt when it cannot be read.
    virtual std::optional<FileDigest> Digest(const std::string& filePath) const = 0;
};

// The running processes of the installed program.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // Ends at once, without letting them run any code of their own, the current
    // user's processes whose executable is the file at `programPath` itself (the same
    // file, not one of the same name), never the caller. How many were ended.
    virtual int EndProgram(const std::string& programPath) = 0;
};

// Replaces the installed program with the downloaded one in two steps, so that a
// folder that cannot take the new file is found out before anything is ended.
class ProgramInstaller {
public:
    virtual ~ProgramInstaller() = default;
    // Copies the downloaded file beside the installed one and flushes it to disk.
    // False when that fails; nothing is changed then.
    virtual bool Prepare(const std::string& downloadedPath, const std::string& installedPath) = 0;
    // Puts the prepared file in place of the installed one, keeping the previous
    // file as a backup. On failure the previous file is back in place and false
    // is returned: the installed program is never half-written or missing.
    virtual bool Commit() = 0;
    // Removes a prepared file that is not going to be used.
    virtual void Discard() = 0;
};

enum class StepIcon { None, Arrow, Check, Cross };

// The updater window's five step rows, numbered 1 to 5.
class UpdaterWindow {
public:
    virtual ~UpdaterWindow() = default;
    virtual void SetCaption(int row, const std::string& text) = 0;
    virtual void SetIcon(int row, StepIcon icon) = 0;
    virtual void SetHighlight(int row, bool on) = 0;
    // While not allowed, closing the window (its close box, the window manager, the
    // session) is refused and the run goes on; allowed when the window is made.
    virtual void AllowClose(bool allowed) = 0;
    // Ends the updater program.
    virtual void EndProgram() = 0;
};

}  // namespace lexora
