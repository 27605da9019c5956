// lexora-soak: kills writers of the program's files with SIGKILL at random instants
// and counts what each kill left behind.
//
//   lexora-soak run <scenario> <kills> <folder>   drives the writers, prints the counts
//   lexora-soak <writer> <folder> <name> <first>  one writer (started by `run`)
//
// A writer prints the number of each write it has finished ("acknowledged") on
// stdout and writes until it is killed. After each kill the files are read back:
// a file that no longer loads, or an acknowledged write that is not in it, is a
// fault. Exit status 1 when any fault was counted.
//
// Adding a scenario (e.g. the updater's replacement of the program file): write a
// writer function (folder, name, first number -> acknowledges each finished
// write), a check function (folder, acknowledged numbers per writer -> Outcome),
// and add a line to kScenarios; scripts/soak.sh runs every scenario listed by
// `lexora-soak list`.

#include "base/TextCodec.h"
#include "linux/FileRegistryBackend.h"
#include "linux/IconvAnsiCodec.h"
#include "linux/LocalSystemClock.h"
#include "linux/PosixFileSystem.h"
#include "linux/RegFileFormat.h"
#include "linux/SafeProgramInstaller.h"
#include "settings/Registry.h"
#include "settings/SettingsTable.h"
#include "words/HistoryFile.h"
#include "words/SearchHistory.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace lexora::soak {
namespace {

namespace fs = std::filesystem;

void Acknowledge(long number)
{
    const std::string line = std::to_string(number) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) {
        std::_Exit(3);
    }
}

std::optional<std::string> ReadWholeFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// ---- settings store -------------------------------------------------------------

constexpr long kSettingSlots = 20;  // each writer cycles over 20 names, so the file stays small

std::string SlotName(const std::string& name, long number)
{
    return name + "-" + std::to_string(number % kSettingSlots);
}

int WriteSettings(const std::string& folder, const std::string& name, long first)
{
    FileRegistryBackend backend(folder);
    clsRegistry registry(backend, [](const std::string&) { return std::nullopt; });
    for (long number = first;; ++number) {
        if (registry.SetRegistryValue(RootKey::CurrentUser, std::string(kProgramKey), SlotName(name, number),
                                      static_cast<std::int32_t>(number))) {
            Acknowledge(number);
        }
    }
}

struct Outcome {
    long unloadable = 0;  // a file that does not load
    long lost = 0;        // acknowledged writes missing from the file
};

struct Writer {
    std::string name;
    long acknowledged = -1;              // the last acknowledged number
    std::vector<long> acknowledgedSlot;  // per slot, for the settings writers
};

Outcome CheckSettings(const std::string& folder, const std::vector<Writer>& writers)
{
    Outcome outcome;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".bad-") != std::string::npos) {
            ++outcome.unloadable;  // the backend found a file it could not read and moved it aside
            fs::remove(entry.path());
        }
    }
    const auto text = ReadWholeFile(FileRegistryBackend(folder).HivePath(RootKey::CurrentUser));
    bool anyAcknowledged = false;
    for (const Writer& writer : writers) {
        anyAcknowledged = anyAcknowledged || writer.acknowledged >= 0;
    }
    if (!text) {
        outcome.unloadable += anyAcknowledged;
        return outcome;
    }
    auto hive = ParseRegFile(*text);
    if (!hive) {
        ++outcome.unloadable;
        return outcome;
    }
    for (const Writer& writer : writers) {
        for (long slot = 0; slot < kSettingSlots; ++slot) {
            const long expected = writer.acknowledgedSlot[static_cast<std::size_t>(slot)];
            if (expected < 0) {
                continue;
            }
            const RegFileValue* value = hive->FindValue(kProgramKey, SlotName(writer.name, slot));
            long stored = -1;
            if (value != nullptr && value->data.size() == 4) {
                stored = static_cast<long>(value->data[0] | value->data[1] << 8 | value->data[2] << 16 |
                                           static_cast<std::uint32_t>(value->data[3]) << 24);
            }
            // The value of the last acknowledged write, or of a later one finished but not yet acknowledged.
            if (stored < expected || stored % kSettingSlots != slot) {
                ++outcome.lost;
            }
        }
    }
    return outcome;
}

// ---- "history.dat" ----------------------------------------------------------------

// Words of letters only, as the program records them: 0 -> "wa", 27 -> "wbb".
std::string WordOf(long number)
{
    std::string letters;
    do {
        letters.insert(letters.begin(), static_cast<char>('a' + number % 26));
        number /= 26;
    } while (number > 0);
    return "w" + letters;
}

std::optional<long> NumberOf(std::string_view word)
{
    if (word.size() < 2 || word[0] != 'w') {
        return std::nullopt;
    }
    long number = 0;
    for (const char c : word.substr(1)) {
        if (c < 'a' || c > 'z') {
            return std::nullopt;
        }
        number = number * 26 + (c - 'a');
    }
    return number;
}

int WriteHistory(const std::string& folder, const std::string&, long first)
{
    PosixFileSystem files;
    IconvAnsiCodec codec;
    LocalSystemClock clock;
    SearchHistory history(files, codec, clock, folder);
    history.LoadHistory();
    for (long number = first;; ++number) {
        history.AddToHistory(WordOf(number), false);  // saves, as a look-up does
        if (history.SaveHistory()) {
            Acknowledge(number);
        }
    }
}

Outcome CheckHistory(const std::string& folder, const std::vector<Writer>& writers)
{
    Outcome outcome;
    const long acknowledged = writers.front().acknowledged;
    const auto bytes = ReadWholeFile(fs::path(folder) / kHistoryFileName);
    if (!bytes) {
        outcome.unloadable += acknowledged >= 0;
        return outcome;
    }
    const bool whole = bytes->size() >= kHistoryHeaderSize && bytes->compare(0, kHistoryHeaderSize,
                                                                             HistoryFileHeader()) == 0 &&
                       (bytes->size() - kHistoryHeaderSize) % kHistoryRecordSize == 0;
    const std::vector<WordRecord> records = ParseHistoryFile(*bytes);
    if (!whole || records.empty()) {
        ++outcome.unloadable;
        return outcome;
    }
    const auto newest = NumberOf(UnpaddedWord(records.back()));
    if (acknowledged >= 0 && (!newest || *newest < acknowledged)) {
        ++outcome.lost;
    }
    return outcome;
}

// ---- the updater's replacement of the program file ---------------------------------

constexpr const char* kProgramName = "lexoradict";
constexpr std::size_t kProgramSize = 300 * 1024;

// Two versions of a program file, told apart by every byte: version 0 and version 1.
std::string ProgramVersion(long version)
{
    std::string bytes = "#!/bin/sh\n# lexoradict version " + std::to_string(version) + "\n";
    std::mt19937 random(static_cast<std::mt19937::result_type>(version + 1));
    while (bytes.size() < kProgramSize) {
        bytes.push_back(static_cast<char>(random()));
    }
    return bytes;
}

// The downloaded versions, written once by a whole-file rename so a killed writer
// never leaves a half download behind (the updater checks its download's signature).
std::string DownloadedVersion(const std::string& folder, long version)
{
    const fs::path downloads = fs::path(folder) / "downloads";
    const fs::path path = downloads / ("version-" + std::to_string(version));
    if (!fs::exists(path)) {
        fs::create_directories(downloads);
        const fs::path temporary = downloads / ("partial-" + std::to_string(::getpid()));
        std::ofstream(temporary, std::ios::binary) << ProgramVersion(version);
        fs::rename(temporary, path);
    }
    return path.string();
}

int WriteProgram(const std::string& folder, const std::string&, long first)
{
    const std::string downloaded[2] = {DownloadedVersion(folder, 0), DownloadedVersion(folder, 1)};
    const std::string installed = (fs::path(folder) / kProgramName).string();
    SafeProgramInstaller installer;
    for (long number = first;; ++number) {
        if (installer.Prepare(downloaded[number % 2], installed) && installer.Commit()) {
            Acknowledge(number);
        }
    }
}

// The program file must be present once a replacement was acknowledged, executable, and
// exactly one of the two versions; after acknowledged replacement n it holds version n % 2,
// or the next one when that replacement finished but was not yet acknowledged.
Outcome CheckProgram(const std::string& folder, const std::vector<Writer>& writers)
{
    static const std::string versions[2] = {ProgramVersion(0), ProgramVersion(1)};
    Outcome outcome;
    const long acknowledged = writers.front().acknowledged;
    const fs::path installed = fs::path(folder) / kProgramName;
    const auto bytes = ReadWholeFile(installed);
    if (!bytes) {
        outcome.unloadable += acknowledged >= 0;
        return outcome;
    }
    struct stat info {};
    const bool executable = ::stat(installed.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
    if (!executable || (*bytes != versions[0] && *bytes != versions[1])) {
        ++outcome.unloadable;
    }
    return outcome;
}

// ---- driver ------------------------------------------------------------------------

struct Scenario {
    std::string name;
    std::string writerMode;
    std::vector<std::string> writerNames;  // one writer process per name, all at once
    std::function<Outcome(const std::string&, const std::vector<Writer>&)> check;
    int maxKillDelayMs;  // a kill comes at a uniformly random instant up to this long after the start
};

const std::vector<Scenario> kScenarios = {
    // A writer starts in a few milliseconds; a settings write takes about 8 ms here, a
    // history look-up (two saves) about 30 ms: each run sees some writes finish and one cut.
    {"settings", "settings-writer", {"main"}, CheckSettings, 150},
    {"settings-two-writers", "settings-writer", {"main", "updater"}, CheckSettings, 150},
    {"history", "history-writer", {"history"}, CheckHistory, 300},
    // A replacement of a 300 KB program file (write, flush, keep the previous, rename,
    // read back) takes a few milliseconds to tens of them, depending on the flush.
    {"program-replacement", "program-writer", {"updater"}, CheckProgram, 200},
};

struct Running {
    pid_t pid = -1;
    int output = -1;
};

Running Start(const std::string& self, const std::string& mode, const std::string& folder, const Writer& writer)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const std::string first = std::to_string(writer.acknowledged + 1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execl(self.c_str(), self.c_str(), mode.c_str(), folder.c_str(), writer.name.c_str(), first.c_str(),
                static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(pipeEnds[1]);
    return {pid, pipeEnds[0]};
}

// Reads the acknowledgements of a killed writer; the numbers only grow.
void Collect(const Running& running, Writer& writer, long& acknowledgedWrites)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(running.output, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(running.output);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const long number = std::stol(line);
        writer.acknowledged = number;
        if (!writer.acknowledgedSlot.empty()) {
            writer.acknowledgedSlot[static_cast<std::size_t>(number % kSettingSlots)] = number;
        }
        ++acknowledgedWrites;
    }
}

int Run(const std::string& self, const Scenario& scenario, long kills, const std::string& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<Writer> writers;
    for (const std::string& name : scenario.writerNames) {
        writers.push_back({name, -1, std::vector<long>(kSettingSlots, -1)});
    }
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMicros(0, scenario.maxKillDelayMs * 1000);
    long acknowledgedWrites = 0;
    Outcome total;
    const auto start = std::chrono::steady_clock::now();
    for (long round = 0; round < kills; ++round) {
        std::vector<Running> running;
        std::vector<std::pair<int, std::size_t>> killOrder;
        for (std::size_t w = 0; w < writers.size(); ++w) {
            running.push_back(Start(self, scenario.writerMode, folder, writers[w]));
            killOrder.emplace_back(delayMicros(random), w);
        }
        std::sort(killOrder.begin(), killOrder.end());
        const auto started = std::chrono::steady_clock::now();
        for (const auto& [delay, w] : killOrder) {
            std::this_thread::sleep_until(started + std::chrono::microseconds(delay));
            ::kill(running[w].pid, SIGKILL);
        }
        for (std::size_t w = 0; w < writers.size(); ++w) {
            int status = 0;
            ::waitpid(running[w].pid, &status, 0);
            if (!WIFSIGNALED(status)) {
                std::cerr << "writer " << writers[w].name << " ended by itself (status " << status << ")\n";
                return 2;
            }
            Collect(running[w], writers[w], acknowledgedWrites);
        }
        const Outcome outcome = scenario.check(folder, writers);
        total.unloadable += outcome.unloadable;
        total.lost += outcome.lost;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto files = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    std::printf("%-22s kills %ld  acknowledged writes %ld  unloadable files %ld  lost acknowledged writes %ld"
                "  files left in the folder %ld  (%.0f s)\n",
                scenario.name.c_str(), kills, acknowledgedWrites, total.unloadable, total.lost,
                static_cast<long>(files), seconds);
    return total.unloadable == 0 && total.lost == 0 ? 0 : 1;
}

}  // namespace
}  // namespace lexora::soak

int main(int argc, char** argv)
{
    using namespace lexora::soak;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "list") {
        for (const Scenario& scenario : kScenarios) {
            std::cout << scenario.name << "\n";
        }
        return 0;
    }
    if (args.size() == 4 && args[0] == "run") {
        for (const Scenario& scenario : kScenarios) {
            if (scenario.name == args[1]) {
                return Run(fs::read_symlink("/proc/self/exe"), scenario, std::stol(args[2]), args[3]);
            }
        }
        std::cerr << "unknown scenario " << args[1] << "\n";
        return 2;
    }
    if (args.size() == 4 && args[0] == "settings-writer") {
        return WriteSettings(args[1], args[2], std::stol(args[3]));
    }
    if (args.size() == 4 && args[0] == "history-writer") {
        return WriteHistory(args[1], args[2], std::stol(args[3]));
    }
    if (args.size() == 4 && args[0] == "program-writer") {
        return WriteProgram(args[1], args[2], std::stol(args[3]));
    }
    std::cerr << "usage: lexora-soak list | run <scenario> <kills> <folder> | "
                 "<settings-writer|history-writer|program-writer> <folder> <name> <first>\n";
    return 2;
}
