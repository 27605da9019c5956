#include "base/ProgramLog.h"

#include "DesktopBackends.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace lexora {

namespace {

constexpr std::uint64_t kRotateAt = 1024 * 1024;
constexpr std::size_t kPerRun = 1024 * 1024;

// "2026-01-31T23:59:59Z"
std::string UtcStamp(std::chrono::system_clock::time_point now)
{
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(now);
    const auto day = floor<days>(seconds);
    const year_month_day date(day);
    const hh_mm_ss time(seconds - day);
    char stamp[32] = {};
    std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return stamp;
}

struct Log {
    std::mutex mutex;
    std::unique_ptr<AppendFile> file;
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
    if (!log.file || log.full) {
        return;
    }
    const std::string stamp = UtcStamp(std::chrono::system_clock::now());
    std::string line = std::string(stamp) + " " + std::string(kind) + ": " + std::string(text) + "\n";
    if (log.written + line.size() + 64 > kPerRun) {
        line = std::string(stamp) + " notice: this run's log is full\n";
        log.full = true;
    }
    if (log.file->Append(line)) {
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
    Log& log = TheLog();
    {
        std::lock_guard lock(log.mutex);
        log.file.reset();
        log.file = OpenLogFile(path, kRotateAt);
        log.written = 0;
        log.full = false;
    }
    qInstallMessageHandler(Handle);
}

void LogNotice(std::string_view text) { Append("notice", text); }

}  // namespace lexora
