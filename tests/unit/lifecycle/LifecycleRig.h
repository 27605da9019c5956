/*
 * Builds the program's start-up and shutdown collaborators in one object, replacing network,
 * settings, files, shortcuts, the single-instance check and the main window with small test
 * classes. Most of these append a line to the shared journal, so a test reads one list to see
 * requests, settings writes, file reads and writes, shortcut saves and window creation in the
 * order they happened. Tests seed state through public fields such as files, online or another
 * before running a sequence.
 */
#pragma once
// The start-up and shutdown logic with every port replaced by a small stand-in that
// writes what happens into one journal, so that tests can check the order of steps.

#include "SimulatedTime.h"
#include "base/FileSystem.h"
#include "service/TextFetcher.h"
#include "lifecycle/Shutdown.h"
#include "lifecycle/ServiceCalls.h"
#include "lifecycle/Startup.h"
#include "PlatformAnsiCodec.h"
#include "settings/MemoryRegistryBackend.h"
#include "settings/SettingsTable.h"
#include "shell/OptionsConfirm.h"
#include "shell/ProgramShortcut.h"
#include "words/SearchHistory.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lexora::testing {

using Journal = std::vector<std::string>;

// These are the base URL, identity and version given to the service calls, so expected request
// lines contain WD-1234 and 0.9.916.
inline constexpr char kServiceUrl[] = "http://svc.test/";
inline constexpr char kIdentity[] = "WD-1234";
inline constexpr char kVersion[] = "0.9.916";

// Requests without the random "?&n" the text fetch appends.
class JournalTransport final : public HttpTransport {
public:
    explicit JournalTransport(Journal& journal) : journal_(journal) {}
    std::optional<std::string> Get(const std::string& url, std::size_t) override
    {
        // When the URL has no such suffix, rfind returns npos and the whole URL is kept as given.
        const std::string plain = url.substr(0, url.rfind("?&"));
        // The request is journalled before the online check, so a failed request still shows in
        // the list.
        journal_.push_back("GET " + plain);
        if (!online) {
            return std::nullopt;
        }
        // Only the base URL returns a page, and every other request succeeds with empty text.
        return plain == kServiceUrl ? std::optional<std::string>("<html>service</html>") : std::optional<std::string>("");
    }
    bool online = true;

private:
    Journal& journal_;
};

class NoMessages final : public MessageBoxPort {
public:
    // Every message box answers OK, so no sequence waits on a prompt.
    MessageAnswer Show(const std::string&, const std::string&, MessageButtons, MessageIcon) override
    {
        return MessageAnswer::Ok;
    }
};

// Settings in memory; every write is journalled as "SET name=value".
class JournalRegistry final : public RegistryBackend {
public:
    explicit JournalRegistry(Journal& journal) : journal_(journal) {}
    RegistryQuery QueryValue(RootKey root, std::string_view key, std::string_view name,
                             std::size_t bufferSize) override
    {
        // Reads are not journalled, so the list shows only writes and deletes.
        return memory_.QueryValue(root, key, name, bufferSize);
    }
    bool SetValue(RootKey root, std::string_view key, std::string_view name, std::uint32_t type,
                  std::span<const std::uint8_t> data) override
    {
        std::string value;
        // A four-byte DWORD is copied into an int32 and printed as a signed number. Anything else
        // is taken as raw bytes with one trailing NUL dropped, so text values print without their
        // terminator.
        if (type == static_cast<std::uint32_t>(RegType::Dword) && data.size() == 4) {
            std::int32_t number = 0;
            std::memcpy(&number, data.data(), 4);
            value = std::to_string(number);
        } else {
            value.assign(reinterpret_cast<const char*>(data.data()), data.size());
            if (!value.empty() && value.back() == '\0') {
                value.pop_back();
            }
        }
        // The line is logged before the store, so it appears even if the in-memory write fails.
        journal_.push_back("SET " + std::string(name) + "=" + value);
        return memory_.SetValue(root, key, name, type, data);
    }
    bool DeleteValue(RootKey root, std::string_view key, std::string_view name) override
    {
        journal_.push_back("DELETE " + std::string(name));
        return memory_.DeleteValue(root, key, name);
    }

private:
    Journal& journal_;
    MemoryRegistryBackend memory_;
};

class JournalFiles final : public FileSystem {
public:
    explicit JournalFiles(Journal& journal) : journal_(journal) {}
    std::optional<std::string> ReadFile(const std::string& path) const override
    {
        // Every read is journalled, including a path that is not present, which then yields
        // nothing.
        journal_.push_back("READ " + path);
        const auto found = files.find(path);
        return found == files.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    // Existence checks add no journal line, and every path counts as writable.
    bool IsRegularFile(const std::string& path) const override { return files.contains(path); }
    bool IsWritable(const std::string&) const override { return true; }
    bool WriteFileAtomically(const std::string& path, std::string_view bytes) override
    {
        journal_.push_back("WRITE " + path);
        // A write replaces any earlier content and always succeeds.
        files[path] = std::string(bytes);
        return true;
    }
    std::map<std::string, std::string> files;

private:
    Journal& journal_;
};

class FakeShellFolders final : public ShellFolders {
public:
    std::string GetSpecialFolderPath(SpecialFolder folder) const override
    {
        switch (folder) {
        case SpecialFolder::Desktop: return desktop;
        case SpecialFolder::Programs: return programs;
        case SpecialFolder::AppData: return "/home/u/.config";
        }
        // This return is reached only for a value outside the three listed folders.
        return {};
    }
    std::string QuickLaunchFolder() const override { return quickLaunch; }
    std::string desktop = "/home/u/Desktop";
    std::string programs = "/home/u/.local/share/applications";
    std::string quickLaunch;  // none, as on Linux
};

class JournalShortcutWriter final : public ShortcutWriter {
public:
    explicit JournalShortcutWriter(Journal& journal) : journal_(journal) {}
    std::string_view Extension() const override { return ".desktop"; }
    // Keeps each shortcut and the last overwrite flag for tests to inspect, and returns 0 every
    // time.
    int Save(const ShortcutFile& shortcut, bool overwrite) override
    {
        journal_.push_back("SHORTCUT " + shortcut.path);
        saved.push_back(shortcut);
        lastOverwrite = overwrite;
        return 0;
    }
    std::vector<ShortcutFile> saved;
    bool lastOverwrite = false;

private:
    Journal& journal_;
};

class FakeInstance final : public SingleInstance {
public:
    bool IsAnotherInstanceRunning() override { return another; }
    void Release() override { released = true; }
    bool another = false;
    bool released = false;
};

class FakeMainWindow final : public MainWindowHost {
public:
    explicit FakeMainWindow(Journal& journal) : journal_(journal) {}
    void CreateShown(const StartState& state) override
    {
        journal_.push_back("WINDOW shown");
        seen = state;
    }
    void CreateHidden(const StartState& state) override
    {
        journal_.push_back("WINDOW hidden");
        seen = state;
    }
    // Stays empty until a window is created, so tests can tell whether start-up reached the
    // window.
    std::optional<StartState> seen;

private:
    Journal& journal_;
};

// The whole program's logic for one program folder; settings and files survive
// between starts when a test builds the next rig from this one's.
struct LifecycleRig {
    // The default folder contains a space and non-ASCII characters, so every path built from it
    // carries both.
    explicit LifecycleRig(std::string folder = "/home/u/Lexora 词典")
        : programFolder(std::move(folder)),
          transport(journal),
          fetcher(transport, codec, time, messages),
          catalogue(kServiceUrl),
          service{fetcher, catalogue, [] { return std::string(kIdentity); }, kVersion},
          backend(std::make_shared<JournalRegistry>(journal)),
          registry(*backend, [](const std::string&) { return std::nullopt; }),
          settings(registry),
          files(journal),
          history(files, codec, time, programFolder),
          writer(journal),
          shortcuts(folders, writer, ProgramLocationIn(programFolder)),
          mainWindow(journal)
    {
    }

    // Members are built in this declaration order, not in the initializer order. Each must come
    // after everything its constructor is given, such as journal before the fakes and codec, time,
    // messages and transport before fetcher. Reordering them would pass references to objects not
    // yet built.
    Journal journal;
    std::string programFolder;
    SimulatedTime time;
    PlatformAnsiCodec codec;
    NoMessages messages;
    JournalTransport transport;
    TextFetcher fetcher;
    ServiceCatalogue catalogue;
    // Given the identity and version as fixed values, so the request lines are the same on every
    // run.
    ServiceAccess service;
    std::shared_ptr<JournalRegistry> backend;
    clsRegistry registry;
    ProgramSettings settings;
    JournalFiles files;
    SearchHistory history;
    FakeShellFolders folders;
    JournalShortcutWriter writer;
    ProgramShortcuts shortcuts;
    FakeInstance instance;
    FakeMainWindow mainWindow;
};

}  // namespace lexora::testing
