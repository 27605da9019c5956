#pragma once
// Looking up what the user selected in any application: the global hotkey takes
// the selection (or, with none, the clipboard) and shows its meaning in the
// pop-up; scan mode does the same for a single English word as soon as the user
// has selected it and paused.

#include "base/Timer.h"
#include "shell/HotKey.h"
#include "words/WordPorts.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

class ProgramSettings;

// How long a selection must stay before scan mode looks it up: a drag or a
// double-click with a shift-click after it settles first.
inline constexpr std::chrono::milliseconds kScanPause{400};

// The longest word scan mode looks up, in letters.
inline constexpr std::size_t kMaxScanWordLetters = 45;

// The word a selection is, when it is a single English word: ASCII letters, with
// an apostrophe or hyphen only between letters, at least two letters, on one line,
// quotes and punctuation around it allowed. Anything else gives nullopt.
std::optional<std::string> ScanWord(std::string_view selection);

enum class SelectionKind {
    Selection,  // the text selected last in any application (X11: the PRIMARY selection)
    Clipboard,
};

// The selections of the desktop as text (UTF-8). Another application owns them and
// may take its time to answer, or never answer: reading never waits on the
// user-interface thread.
class SelectionSource {
public:
    virtual ~SelectionSource() = default;
    // `done` runs later on the user-interface thread with the text; an empty text
    // when there is none, it is no text, or its owner did not answer in time.
    // Nothing runs once the source is gone.
    virtual void RequestText(SelectionKind kind, std::function<void(std::string)> done) = 0;
    // The selection belongs to one of the program's own windows.
    virtual bool IsSelectionOurs() const = 0;
};

// A platform's own reader of the selections, which never waits on the calling
// thread for the application that owns one.
class SelectionReader {
public:
    virtual ~SelectionReader() = default;
    // `done` runs later on the thread that made the reader with the text (UTF-8);
    // a read asked for while another waits may answer that one with an empty text.
    virtual void Read(SelectionKind kind, std::function<void(std::string)> done) = 0;
};

// The pop-up next to the pointer.
class LookupPopUpView {
public:
    virtual ~LookupPopUpView() = default;
    // Shown (or kept) next to the pointer, looking `query` up; a look-up still
    // loading gives way to this one.
    virtual void ShowLookup(const std::string& query) = 0;
    virtual void Close() = 0;
    virtual bool IsShown() const = 0;
    // The query the pop-up shows or loads; empty when closed.
    virtual std::string Query() const = 0;
};

// Whether the desktop session lets the program watch keys of other applications.
enum class HotKeySession { Available, Unavailable };

struct SelectionLookupPorts {
    SelectionSource& selection;
    LookupPopUpView& popUp;
    TrayBalloon& balloon;
    GlobalHotKey& hotKey;
    ProgramSettings& settings;
    TimerFactory& timers;
};

// Balloon texts.
std::string NothingToLookUpText();
std::string HotKeyTakenText(const HotKey& key);
std::string HotKeyUnavailableText();
std::string HotKeySettingProblemText(const std::string& stored, const std::string& problem,
                                     const std::optional<HotKey>& kept);

class SelectionLookup {
public:
    SelectionLookup(SelectionLookupPorts ports, HotKeySession session);
    ~SelectionLookup();
    SelectionLookup(const SelectionLookup&) = delete;
    SelectionLookup& operator=(const SelectionLookup&) = delete;

    // Reads "LookupHotKey" and "ScanMode" and starts watching. A problem (a bad
    // value, a key another program holds, a session without global keys) is kept
    // for TellProblem; the program runs on, without the hotkey where it has none.
    void Start();
    // The problem of the start, in a balloon, once.
    void TellProblem();
    // The backend learnt only after Start that the session will not watch for the
    // hotkey (a portal that is missing or refuses): the program goes on without it,
    // and says so like a session without global keys; at once if the start's
    // problem was told already.
    void HotKeyLost();

    // The hotkey: closes a pop-up that is shown, else looks the selection up.
    void HotKeyPressed();
    // The selection (else the clipboard) in the pop-up, or a balloon when neither
    // holds anything to look up ("lexoradict --lookup-selection"), once read. Only
    // the last read asked for counts: an answer for an earlier one is dropped.
    void LookUpSelection();
    // Any change of the selection, anywhere. Only scan mode reads the selection,
    // and only once it has stayed for kScanPause.
    void SelectionChanged();
    // After the tray menu stored the new ScanMode setting.
    void ScanModeSwitched(bool on);

    const std::optional<HotKey>& ActiveHotKey() const { return active_; }
    bool IsScanning() const { return scanning_; }

private:
    void ScanPauseOver();
    void SelectionRead(const std::string& text);
    void ClipboardRead(const std::string& text);
    void ScanRead(const std::string& text);
    // Asks for `kind`; `read` gets the text if no later request came first.
    void Request(SelectionKind kind, void (SelectionLookup::*read)(const std::string&));

    SelectionLookupPorts ports_;
    HotKeySession session_;
    std::optional<HotKey> active_;
    bool scanning_ = false;
    std::unique_ptr<Timer> scanPause_;
    std::string problem_;
    bool told_ = false;  // TellProblem ran
    BalloonIcon problemIcon_ = BalloonIcon::Information;
    std::uint64_t request_ = 0;  // the last read asked for
    // Answers arriving after the look-up is gone find this expired.
    std::shared_ptr<SelectionLookup*> self_ = std::make_shared<SelectionLookup*>(this);
};

}  // namespace lexora
