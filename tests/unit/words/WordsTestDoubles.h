/*
 * Fakes for the window ports that record what the code under test asked for in public fields,
 * which tests read and set directly. MemoryFileSystem keeps file contents in a map. The unreadable
 * and readOnly sets make a path fail to read or count as not writable, and failWrites makes every
 * write fail.
 */
#pragma once
// Stand-ins for what the main window lends the word logic, and an in-memory file
// system for tests that do not look at real files.

#include "base/FileSystem.h"
#include "words/WordPorts.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lexora::testing {

class FakeSearchBox final : public SearchBox {
public:
    std::string Text() const override { return text; }
    // Setting text clears the selection to 0, 0.
    void SetText(const std::string& newText) override
    {
        text = newText;
        selectionStart = selectionLength = 0;
    }
    void SetSelection(std::size_t start, std::size_t length) override
    {
        selectionStart = start;
        selectionLength = length;
    }
    // Every request is counted, but onFocus runs only when hasFocus goes from false to true. The
    // fake never clears hasFocus, so only the first request fires unless a test resets it.
    void GiveFocus() override
    {
        ++focusRequests;
        if (!hasFocus && onFocus) {
            hasFocus = true;
            onFocus();
        }
    }

    std::string text;
    std::size_t selectionStart = 0;
    std::size_t selectionLength = 0;
    bool hasFocus = false;
    int focusRequests = 0;
    std::function<void()> onFocus;  // the box's focus event
};

class FakeBrowser final : public BrowserView {
public:
    // The address is recorded before onNavigate runs, so it is listed even when the callback
    // starts more work.
    void Navigate(const std::string& url) override
    {
        addresses.push_back(url);
        if (onNavigate) {
            onNavigate(url);
        }
    }

    std::vector<std::string> addresses;
    std::function<void(const std::string&)> onNavigate;
};

class FakeForeground final : public ForegroundWindow {
public:
    bool IsMainWindowInFront() const override { return inFront; }
    bool inFront = true;
};

class FakeButtonView final : public WordButtonView {
public:
    // Keeps only the latest image of each button.
    void ShowImage(WordButton button, ButtonImage image) override { shown[button] = image; }
    std::map<WordButton, ButtonImage> shown;
};

struct Balloon {
    std::string text;
    std::string title;
    BalloonIcon icon;
};

class FakeTrayBalloon final : public TrayBalloon {
public:
    void ShowBalloon(const std::string& text, const std::string& title, BalloonIcon icon) override
    {
        balloons.push_back({text, title, icon});
    }
    std::vector<Balloon> balloons;
};

class MemoryFileSystem final : public FileSystem {
public:
    // A path in `unreadable` reads as nullopt, yet IsRegularFile still reports it.
    std::optional<std::string> ReadFile(const std::string& path) const override
    {
        const auto found = files.find(path);
        if (found == files.end() || unreadable.contains(path)) {
            return std::nullopt;
        }
        return found->second;
    }
    bool IsRegularFile(const std::string& path) const override { return files.contains(path); }
    // A missing path counts as writable.
    bool IsWritable(const std::string& path) const override { return !readOnly.contains(path); }
    // Failed attempts are counted too; a failed write leaves the stored content as it was.
    bool WriteFileAtomically(const std::string& path, std::string_view bytes) override
    {
        ++writes;
        if (failWrites) {
            return false;
        }
        files[path] = std::string(bytes);
        return true;
    }

    std::map<std::string, std::string> files;
    std::set<std::string> unreadable;  // there, but reading them fails
    std::set<std::string> readOnly;    // there, but not the user's to write
    bool failWrites = false;
    int writes = 0;
};

}  // namespace lexora::testing
