/*
 * Downloads one URL into a file through libcurl. DownloadFile configures a fresh easy handle and
 * sends the body through WriteToFile into a temporary file created beside the target, while
 * ReportProgress hands progress to the caller's sink, which may cancel the transfer. Both
 * callbacks share one Transfer that lives on DownloadFile's stack. The result counts only after a
 * clean transfer, a 2xx status, the announced length if any, and a successful fsync and close.
 * Only then is the temporary renamed over the target; otherwise it is unlinked.
 */
#include "linux/CurlFileDownloader.h"

#include "linux/ExclusiveFiles.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>

namespace lexora {
namespace {

// With this limit, a chain of more than 5 redirects makes curl_easy_perform fail.
constexpr long kMaxRedirects = 5;

// Reached by both callbacks through WRITEDATA and XFERINFODATA; it is valid only during the
// curl_easy_perform of one DownloadFile call.
struct Transfer {
    int fd = -1;
    std::int64_t written = 0;
    std::int64_t maxBytes = 0;
    bool writeFailed = false;
    const FileDownloader::ProgressSink* progress = nullptr;
};

// Caps the bytes that reach the file. For example, with maxBytes 100 and 90 written, a 20-byte
// chunk makes 110 > 100, so nothing of it is written and writeFailed is set.
std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    if (transfer->written + static_cast<std::int64_t>(bytes) > transfer->maxBytes ||
        !WriteAllBytes(transfer->fd, std::string_view(data, bytes))) {
        transfer->writeFailed = true;
        return 0;  // makes libcurl stop with a write error
    }
    transfer->written += static_cast<std::int64_t>(bytes);
    return bytes;
}

// The sink is called only when its pointer is set and it tests true; a false answer from it
// cancels the download.
int ReportProgress(void* context, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Transfer*>(context);
    if (transfer->progress && *transfer->progress && !(*transfer->progress)({now, total})) {
        return 1;  // aborts the transfer
    }
    return 0;
}

// curl_global_init must run once before any handle is used; call_once keeps concurrent
// constructors from running it twice.
void InitialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

}  // namespace

CurlFileDownloader::CurlFileDownloader(DownloadLimits limits) : limits_(limits) { InitialiseCurlOnce(); }

bool CurlFileDownloader::DownloadFile(const std::string& url, const std::string& targetPath,
                                      const ProgressSink& progress)
{
    // A new handle per download, freed by the unique_ptr on every return path.
    const CurlHandle handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle) {
        return false;
    }
    CURL* curl = handle.get();
    // Only these three options are checked: they fail on a malformed URL or when the protocol list
    // is refused.
    bool configured = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK;
    configured = configured && curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    configured = configured && curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    if (!configured) {
        return false;
    }
    // Whatever sits between us and the service must fetch afresh (the Windows
    // program deleted the URL's cache entry first; libcurl keeps no cache).
    HeaderList headers(curl_slist_append(nullptr, "Cache-Control: no-cache"), &curl_slist_free_all);
    if (!headers) {
        return false;
    }
    headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));

    std::string temporary;
    // The file is created with mode 0600, and `temporary` receives the name actually used, which
    // the rename and unlink below rely on.
    const int fd = CreateExclusiveFile(targetPath + ".part-", 0600, temporary);
    if (fd < 0) {
        return false;
    }
    Transfer transfer{fd, 0, limits_.maxBytes, false, &progress};

    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    // Time-outs without signals, so any thread may download.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect.count()));
    // Aborts when fewer than stallBytes per second arrive for stallTime's count in seconds.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits_.stallBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits_.stallTime.count()));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ReportProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // The XFERINFOFUNCTION is called only with this set to 0.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    // writeFailed is checked as well, so a rejected chunk never counts as success.
    bool complete = curl_easy_perform(curl) == CURLE_OK && !transfer.writeFailed;
    long status = 0;
    curl_off_t announced = -1;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // `announced` stays -1 when the server gives no length. With Content-Length 1000 and 900 bytes
    // written, the check below rejects the file.
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    complete = complete && status >= 200 && status <= 299;
    complete = complete && (announced < 0 || announced == transfer.written);
    // Forces the data to disk before the rename makes it visible under the target's name.
    complete = complete && ::fsync(fd) == 0;
    // close comes first in the expression, so the descriptor is closed even when the download has
    // already failed.
    complete = ::close(fd) == 0 && complete;
    // On any failure, an existing target file is left as it was and the partial file is removed.
    if (!complete || ::rename(temporary.c_str(), targetPath.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Syncs the folder so that the rename itself also reaches the disk.
    SyncFolderOf(targetPath);
    return true;
}

}  // namespace lexora
