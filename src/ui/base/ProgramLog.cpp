#include "base/ProgramLog.h"

#include <QString>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace lexora {

namespace {

constexpr off_t kRotateAt = 1024 * 1024;
constexpr std::size_t kPerRun = 1024 * 1024;

struct Log {
    std::mutex mutex;
    int fd = -1;
    std::size_t written = 0;
    bool full = false;
};

Log& TheLog()
{
    static Log log;
    return log;
}

void Append(std::string_view kind, std::string_view text)
{
    Log& log = TheLog();
    std::lock_guard lock(log.mutex);
    if (log.fd < 0 || log.full) {
        return;
    }
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string line = std::string(stamp) + " " + std::string(kind) + ": " + std::string(text) + "\n";
    if (log.written + line.size() + 64 > kPerRun) {
        line = std::string(stamp) + " notice: this run's log is full\n";
        log.full = true;
    }
    if (::write(log.fd, line.data(), line.size()) > 0) {
        log.written += line.size();
    }
}

void Handle(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const std::string text = message.toStdString();
    if (IsExpectedNotice(text)) {
        return;
    }
    const bool problem = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    if (problem) {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    Append(type == QtFatalMsg      ? "fatal"
           : type == QtCriticalMsg ? "error"
           : type == QtWarningMsg  ? "warning"
           : type == QtInfoMsg     ? "info"
                                   : "debug",
           text);
    if (type == QtFatalMsg) {
        std::abort();
    }
}

}  // namespace

bool IsExpectedNotice(std::string_view message)
{
    for (const std::string_view expected : {
             std::string_view("XDG_RUNTIME_DIR not set"),
             std::string_view("Cannot create platform OpenGL context"),
             std::string_view("No suitable graphics backend found"),
             std::string_view("Sandboxing disabled by user"),
         }) {
        if (message.find(expected) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

void InstallProgramLog(const std::string& folder)
{
    const std::string path = folder + "/" + kProgramLogName;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > kRotateAt) {
        ::rename(path.c_str(), (path + ".1").c_str());
    }
    Log& log = TheLog();
    {
        std::lock_guard lock(log.mutex);
        if (log.fd >= 0) {
            ::close(log.fd);
        }
        log.fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        log.written = 0;
        log.full = false;
    }
    qInstallMessageHandler(Handle);
}

void LogNotice(std::string_view text) { Append("notice", text); }

}  // namespace lexora
