#pragma once
// What the main window lends the word look-up, history stepping and idle replay.
// The main window implements these with its widgets; tests with small fakes.

#include <cstddef>
#include <string>

namespace lexora {

// The search box `txtKey`. Text is UTF-8; selection positions count UTF-16 code
// units, as the box itself counts characters.
class SearchBox {
public:
    virtual ~SearchBox() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetSelection(std::size_t start, std::size_t length) = 0;
    // Gives the box the keyboard focus; the box reports it back as a focus event
    // when it did not have the focus before.
    virtual void GiveFocus() = 0;
};

// The main window's browser view `web`. The completed document comes back as an
// event of the window (WordsController::DocumentComplete).
class BrowserView {
public:
    virtual ~BrowserView() = default;
    // Starts loading `url` and returns at once.
    virtual void Navigate(const std::string& url) = 0;
};

// Whether the main window is the window in front (the one that receives keys).
class ForegroundWindow {
public:
    virtual ~ForegroundWindow() = default;
    virtual bool IsMainWindowInFront() const = 0;
};

enum class WordButton { Previous, Next };  // buttons 7 and 8 of the button bar
enum class ButtonImage { Normal, Hover, Disabled };

// Draws the image a word button shows.
class WordButtonView {
public:
    virtual ~WordButtonView() = default;
    virtual void ShowImage(WordButton button, ButtonImage image) = 0;
};

enum class BalloonIcon { None, Information, Warning, Error };

// A balloon at the notification-area icon.
class TrayBalloon {
public:
    virtual ~TrayBalloon() = default;
    virtual void ShowBalloon(const std::string& text, const std::string& title, BalloonIcon icon) = 0;
};

}  // namespace lexora
