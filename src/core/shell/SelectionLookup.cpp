/*
 * Connects the global hotkey, the selection source, the pop-up, the tray balloon and a single-shot
 * pause timer. Start registers the hotkey and keeps any problem text until TellProblem shows it. A
 * press reads the selection and falls back to the clipboard when it is blank. Scan mode restarts
 * the pause at each change and looks the selection up only if ScanWord accepts it. Every read goes
 * through Request, where only the newest answer counts and answers after destruction are dropped.
 */
#include "shell/SelectionLookup.h"

#include "mainwindow/OnlineMonitor.h"
#include "settings/SettingsTable.h"
#include "words/LookupQuery.h"

namespace lexora {
namespace {

// A selection longer than this is no single word, whatever stands around it.
constexpr std::size_t kMaxScanSelectionBytes = 256;

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsBlankText(std::string_view text)
{
    // This is also true for an empty string, so an empty answer counts as blank.
    return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

}  // namespace

std::optional<std::string> ScanWord(std::string_view selection)
{
    if (selection.size() > kMaxScanSelectionBytes) {
        return std::nullopt;
    }
    // One line: breaks only around the word.
    const std::size_t first = selection.find_first_not_of(" \t\r\n");
    const std::size_t last = selection.find_last_not_of(" \t\r\n");
    // When first is npos, last is npos too, and the check stops before substr. The trim set lacks
    // \v and \f, so the trimmed span still holds them and is refused.
    if (first == std::string_view::npos ||
        selection.substr(first, last - first + 1).find_first_of("\r\n\v\f") != std::string_view::npos) {
        return std::nullopt;
    }
    std::optional<std::string> query = QueryFromText(selection);
    if (!query) {
        return std::nullopt;
    }
    // A typographic apostrophe ("don’t") is the typed one.
    for (std::size_t at = query->find("\u2019"); at != std::string::npos; at = query->find("\u2019", at)) {
        // U+2019 takes three bytes in UTF-8; the search resumes at `at`, so "don’t" becomes
        // "don't".
        query->replace(at, 3, "'");
    }
    std::size_t letters = 0;
    for (std::size_t i = 0; i < query->size(); ++i) {
        const char c = (*query)[i];
        if (IsAsciiLetter(c)) {
            ++letters;
            continue;
        }
        // An apostrophe or hyphen passes only between ASCII letters: "well-known" passes, while
        // "-ing" and "rock--roll" do not. Any digit or non-ASCII byte refuses the word.
        const bool joins = (c == '\'' || c == '-') && i > 0 && i + 1 < query->size() &&
                           IsAsciiLetter((*query)[i - 1]) && IsAsciiLetter((*query)[i + 1]);
        if (!joins) {
            return std::nullopt;
        }
    }
    // Only letters are counted, so "don't" counts 4, and single letters such as "a" are never
    // looked up.
    if (letters < 2 || letters > kMaxScanWordLetters) {
        return std::nullopt;
    }
    return query;
}

std::string NothingToLookUpText()
{
    return "没有选中可以查询的单词：请先选中一个单词，再按热键。";
}

std::string HotKeyTakenText(const HotKey& key)
{
    return "热键 " + HotKeyText(key) + " 已被其他程序占用，划词查询热键暂不可用。";
}

std::string HotKeyUnavailableText()
{
    return "当前桌面会话不支持全局热键，划词查询热键不可用；可以用“划词释义”或命令行 lexoradict 单词 查询。";
}

std::string HotKeySettingProblemText(const std::string& stored, const std::string& problem,
                                     const std::optional<HotKey>& kept)
{
    return "热键设置“" + stored + "”无法使用（" + problem + "），" +
           (kept ? "仍使用 " + HotKeyText(*kept) + "。" : std::string("热键保持关闭。"));
}

SelectionLookup::SelectionLookup(SelectionLookupPorts ports, HotKeySession session)
    : ports_(ports),
      session_(session),
      scanPause_(ports.timers.CreateTimer(kScanPause, TimerMode::SingleShot, [this] { ScanPauseOver(); }))
{
}

SelectionLookup::~SelectionLookup()
{
    if (active_) {
        ports_.hotKey.Unregister();
    }
}

void SelectionLookup::Start()
{
    scanning_ = ports_.settings.ReadInteger(Setting::ScanMode) == 1;
    const std::optional<std::string> stored = ports_.settings.ReadTextIfPresent(Setting::LookupHotKey);
    // The default `current` applies here, so a bad stored value keeps DefaultHotKey. `stored` is
    // dereferenced only when there is a problem, which comes only from a stored value.
    const HotKeyChoice choice = HotKeyFromSetting(stored);
    if (!choice.problem.empty()) {
        problem_ = HotKeySettingProblemText(*stored, choice.problem, choice.key);
        problemIcon_ = BalloonIcon::Warning;
    }
    if (!choice.key) {
        return;
    }
    const HotKeyGrab grab =
        session_ == HotKeySession::Unavailable ? HotKeyGrab::Unavailable
                                               : ports_.hotKey.Register(*choice.key, [this] { HotKeyPressed(); });
    switch (grab) {
    case HotKeyGrab::Taken:
        active_ = choice.key;
        return;
    case HotKeyGrab::AlreadyTaken:
        problem_ = HotKeyTakenText(*choice.key);
        problemIcon_ = BalloonIcon::Warning;
        return;
    case HotKeyGrab::Unavailable:
        problem_ = HotKeyUnavailableText();
        problemIcon_ = BalloonIcon::Information;
        return;
    }
}

void SelectionLookup::TellProblem()
{
    // This is set even when there is nothing to say, so a later HotKeyLost shows its balloon at
    // once.
    told_ = true;
    if (!problem_.empty()) {
        ports_.balloon.ShowBalloon(problem_, std::string(kFriendlyReminder), problemIcon_);
        problem_.clear();
    }
}

void SelectionLookup::HotKeyLost()
{
    // When Start left no key active there is nothing to lose, so a refused key or a second call
    // stays silent.
    if (!active_) {
        return;
    }
    active_.reset();
    problem_ = HotKeyUnavailableText();
    problemIcon_ = BalloonIcon::Information;
    if (told_) {
        TellProblem();
    }
}

void SelectionLookup::HotKeyPressed()
{
    if (ports_.popUp.IsShown()) {
        ports_.popUp.Close();
        return;
    }
    LookUpSelection();
}

void SelectionLookup::LookUpSelection()
{
    // This stops a pending scan pause so that it cannot start a competing read after this one.
    scanPause_->SetEnabled(false);
    Request(SelectionKind::Selection, &SelectionLookup::SelectionRead);
}

void SelectionLookup::SelectionRead(const std::string& text)
{
    if (IsBlankText(text)) {
        // The clipboard request gets a new number, and ClipboardRead then judges whichever text
        // arrived.
        Request(SelectionKind::Clipboard, &SelectionLookup::ClipboardRead);
        return;
    }
    ClipboardRead(text);
}

void SelectionLookup::ClipboardRead(const std::string& text)
{
    const std::optional<std::string> query = QueryFromText(text);
    if (!query) {
        ports_.balloon.ShowBalloon(NothingToLookUpText(), std::string(kFriendlyReminder), BalloonIcon::Information);
        return;
    }
    ports_.popUp.ShowLookup(*query);
}

void SelectionLookup::Request(SelectionKind kind, void (SelectionLookup::*read)(const std::string&))
{
    // The number is taken before asking, so a later Request raises request_ and this answer is
    // dropped when it arrives.
    const std::uint64_t request = ++request_;
    ports_.selection.RequestText(
        kind, [self = std::weak_ptr<SelectionLookup*>(self_), request, read](const std::string& text) {
            // The lock fails once the object is destroyed, because self_ is the only shared owner,
            // so the raw pointer is never used then.
            const std::shared_ptr<SelectionLookup*> alive = self.lock();
            if (alive && (*alive)->request_ == request) {
                ((**alive).*read)(text);
            }
        });
}

void SelectionLookup::SelectionChanged()
{
    if (!scanning_ || ports_.selection.IsSelectionOurs()) {
        return;
    }
    // Each change starts the pause afresh: a flood of changes ends in one look-up.
    scanPause_->SetEnabled(false);
    scanPause_->SetEnabled(true);
}

void SelectionLookup::ScanModeSwitched(bool on)
{
    scanning_ = on;
    if (!on) {
        // Turning scan mode on waits for the next selection change; turning it off stops a running
        // pause before it fires.
        scanPause_->SetEnabled(false);
    }
}

void SelectionLookup::ScanPauseOver()
{
    // Both conditions are checked again because the mode or the selection's owner may have changed
    // during the pause.
    if (!scanning_ || ports_.selection.IsSelectionOurs()) {
        return;
    }
    Request(SelectionKind::Selection, &SelectionLookup::ScanRead);
}

void SelectionLookup::ScanRead(const std::string& text)
{
    if (!scanning_) {
        return;
    }
    const std::optional<std::string> word = ScanWord(text);
    // The word already shown is not looked up again, so selecting it once more does not reload the
    // pop-up.
    if (!word || (ports_.popUp.IsShown() && ports_.popUp.Query() == *word)) {
        return;
    }
    ports_.popUp.ShowLookup(*word);
}

}  // namespace lexora
