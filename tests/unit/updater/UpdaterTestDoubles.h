#pragma once
// Small fakes for the updater's ports and the hand-off's. Each records what was
// asked of it in the shared event log, so tests can check the order of things.

#include "base/MessageBox.h"
#include "base/ReleaseManifest.h"
#include "base/TextCodec.h"
#include "service/HttpTransport.h"
#include "service/ProgramLauncher.h"
#include "service/UpdaterHandOff.h"
#include "updater/UpdaterPorts.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lexora::testing {

using EventLog = std::vector<std::string>;

// Service answers by exact URL; every other URL gets no answer.
class ScriptedTransport final : public HttpTransport {
public:
    explicit ScriptedTransport(EventLog& log) : log_(log) {}
    std::optional<std::string> Get(const std::string& url, std::size_t) override
    {
        requests.push_back(url);
        log_.push_back("GET " + url);
        auto found = answers.find(url);
        if (found == answers.end() || found->second.empty()) {
            return std::nullopt;
        }
        std::optional<std::string> answer = found->second.front();
        if (found->second.size() > 1) found->second.pop_front();  // the last answer repeats
        return answer;
    }
    // Answers for `url` in turn; nullopt is no answer.
    std::map<std::string, std::deque<std::optional<std::string>>> answers;
    std::vector<std::string> requests;

private:
    EventLog& log_;
};

// ASCII only: the version texts and reports are ASCII.
class AsciiCodec final : public AnsiCodec {
public:
    std::string DecodePair(std::uint8_t, std::uint8_t) const override { return "?"; }
    std::string Decode(std::string_view ansi) const override { return std::string(ansi); }
    std::string Encode(std::string_view utf8) const override { return std::string(utf8); }
};

class ScriptedMessageBox final : public MessageBoxPort {
public:
    explicit ScriptedMessageBox(EventLog& log) : log_(log) {}
    struct Shown {
        std::string text, title;
        MessageButtons buttons;
        MessageIcon icon;
    };
    MessageAnswer Show(const std::string& text, const std::string& title, MessageButtons buttons,
                       MessageIcon icon) override
    {
        shown.push_back({text, title, buttons, icon});
        log_.push_back("message " + text);
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : answer;
    }
    MessageAnswer answer = MessageAnswer::Yes;
    std::vector<Shown> shown;

private:
    EventLog& log_;
};

class RecordingLauncher final : public ProgramLauncher {
public:
    explicit RecordingLauncher(EventLog& log) : log_(log) {}
    bool Launch(const std::string& programPath) override
    {
        launched.push_back(programPath);
        log_.push_back("launch " + programPath);
        return starts;
    }
    bool starts = true;
    std::vector<std::string> launched;

private:
    EventLog& log_;
};

// Work runs when the test drains the queue, never by itself: a test can look at
// the window while a request or the download is still "running".
class QueuedWork final : public BackgroundWork {
public:
    void Run(std::function<void()> work, std::function<void()> done) override
    {
        pending_.push_back({std::move(work), std::move(done)});
    }
    void PostToUi(std::function<void()> task) override { ui_.push_back(std::move(task)); }

    // Runs everything: each work item, then what it posted, then its completion.
    void Drain()
    {
        while (!pending_.empty() || !ui_.empty()) {
            if (!ui_.empty()) {
                auto task = std::move(ui_.front());
                ui_.pop_front();
                task();
                continue;
            }
            Job job = std::move(pending_.front());
            pending_.pop_front();
            job.work();
            if (completionsBeforeHold == 0) {
                held_.push_back(std::move(job.done));
            } else {
                --completionsBeforeHold;
                ui_.push_back(std::move(job.done));
            }
        }
    }
    // Work finished after this many completions waits for ReleaseCompletions
    // (what it posted meanwhile still runs).
    std::size_t completionsBeforeHold = SIZE_MAX;
    void ReleaseCompletions()
    {
        completionsBeforeHold = SIZE_MAX;
        for (auto& done : held_) ui_.push_back(std::move(done));
        held_.clear();
        Drain();
    }

private:
    struct Job {
        std::function<void()> work, done;
    };
    std::deque<Job> pending_;
    std::deque<std::function<void()>> ui_;
    std::vector<std::function<void()>> held_;
};

class ScriptedDownloader final : public FileDownloader {
public:
    explicit ScriptedDownloader(EventLog& log) : log_(log) {}
    struct Script {
        bool complete = true;
        std::vector<DownloadProgress> reports;
    };
    bool DownloadFile(const std::string& url, const std::string& targetPath, const ProgressSink& progress) override
    {
        log_.push_back("download " + url + " -> " + targetPath);
        const Script script = scripts.count(url) ? scripts[url] : Script{false, {}};
        for (const DownloadProgress& report : script.reports) {
            if (!progress(report)) {
                aborted = true;
                return false;
            }
        }
        return script.complete;
    }
    std::map<std::string, Script> scripts;
    bool aborted = false;

private:
    EventLog& log_;
};

// The signed manifest it hands out is `manifest` while `valid`; every file has `digest`.
class ScriptedVerifier final : public SignatureVerifier {
public:
    explicit ScriptedVerifier(EventLog& log) : log_(log) {}
    std::optional<std::string> ReadSigned(const std::string& filePath, const std::string& signaturePath,
                                          std::size_t) const override
    {
        log_.push_back("verify " + filePath + " " + signaturePath);
        return valid ? std::optional(manifest) : std::nullopt;
    }
    std::optional<FileDigest> Digest(const std::string& filePath) const override
    {
        log_.push_back("digest " + filePath);
        return digest;
    }
    bool valid = true;
    std::string manifest = FormatReleaseManifest({{0, 9, 917}, 8192, std::string(64, 'a')});
    std::optional<FileDigest> digest = FileDigest{8192, std::string(64, 'a')};

private:
    EventLog& log_;
};

// Running programs by the path of their file.
class ScriptedProcesses final : public ProcessTable {
public:
    explicit ScriptedProcesses(EventLog& log) : log_(log) {}
    int EndProgram(const std::string& programPath) override
    {
        log_.push_back("kill " + programPath);
        return static_cast<int>(std::erase(running, programPath));
    }
    std::vector<std::string> running;

private:
    EventLog& log_;
};

class ScriptedInstaller final : public ProgramInstaller {
public:
    explicit ScriptedInstaller(EventLog& log) : log_(log) {}
    bool Prepare(const std::string& downloadedPath, const std::string& installedPath) override
    {
        log_.push_back("prepare " + downloadedPath + " -> " + installedPath);
        return prepares;
    }
    bool Commit() override
    {
        log_.push_back("commit");
        return commits;
    }
    void Discard() override { log_.push_back("discard"); }
    bool prepares = true;
    bool commits = true;

private:
    EventLog& log_;
};

class RecordingWindow final : public UpdaterWindow {
public:
    explicit RecordingWindow(EventLog& log) : log_(log) {}
    void SetCaption(int row, const std::string& text) override { captions.at(row) = text; }
    void SetIcon(int row, StepIcon icon) override { icons.at(row) = icon; }
    void SetHighlight(int row, bool on) override { highlights.at(row) = on; }
    void AllowClose(bool allowed) override
    {
        closable = allowed;
        log_.push_back(allowed ? "closable" : "not closable");
    }
    void EndProgram() override
    {
        ended = true;
        log_.push_back("end");
    }
    // Index 0 unused: rows are 1 to 5. Captions the flow never set stay empty.
    std::array<std::string, 6> captions{};
    std::array<StepIcon, 6> icons{};
    std::array<bool, 6> highlights{};
    bool ended = false;
    bool closable = true;

    std::vector<int> HighlightedRows() const
    {
        std::vector<int> rows;
        for (int row = 1; row <= 5; ++row) {
            if (highlights[row]) rows.push_back(row);
        }
        return rows;
    }

private:
    EventLog& log_;
};

}  // namespace lexora::testing
