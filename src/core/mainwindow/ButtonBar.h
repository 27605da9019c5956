#pragma once
// The nine picture buttons that stand in for the missing system buttons, plus the
// search and word buttons. Which of buttons 1 and 6 is visible is the on-top state.

#include "mainwindow/MainWindowPorts.h"

#include <string>
#include <string_view>

namespace lexora {

class ProgramSettings;
class WordsController;

inline constexpr int kButtonCount = 9;

enum class BarButton : int {
    Minimise = 0,
    OnTop = 1,
    MiniInterface = 2,  // never shown, no action
    Hide = 3,
    Search = 4,
    HomePage = 5,
    NotOnTop = 6,
    PreviousWord = 7,
    NextWord = 8,
};

std::string_view ButtonTooltip(BarButton button);

// Hover logic for a pointer move over a button, at (x, y) in its own coordinates.
enum class HoverAction {
    None,              // disabled, or a mouse button is held
    CaptureAndHover,   // inside (edges included): keep the pointer, show the hover image
    ReleaseAndNormal,  // left the button: let the pointer go, show the normal image
};
HoverAction HoverOnPointerMove(bool disabled, bool mouseButtonHeld, float x, float y, float width, float height);

struct ButtonBarPorts {
    WindowControl& window;
    ButtonVisibility& visibility;
    WebAddressOpener& browser;
};

class ButtonBar {
public:
    ButtonBar(ButtonBarPorts ports, ProgramSettings& settings, WordsController& words, std::string homeUrl);

    void Click(BarButton button);

    // The load step: "OnTop" 0 is a normal window, any other value topmost.
    void RestoreOnTop(int savedOnTop);
    // Button 6 is showing.
    bool IsOnTopShown() const { return onTopShown_; }

private:
    void SwitchOnTop(bool on);

    ButtonBarPorts ports_;
    ProgramSettings& settings_;
    WordsController& words_;
    std::string homeUrl_;
    bool onTopShown_ = false;
};

}  // namespace lexora
