#pragma once
// What the OK button of the options dialog `frmOption` carries out. The dialog
// itself (src/ui/shell/) only collects the ticks and closes; its close box calls
// nothing here, so closing it that way writes and creates nothing.

#include "settings/SettingsTable.h"
#include "shell/ProgramShortcut.h"

#include <string>

namespace lexora {

// The five check boxes `chk` 0 to 4; the dialog opens with all of them ticked.
struct OptionChoices {
    bool homePage = true;
    bool desktopShortcut = true;
    bool startMenuShortcut = true;
    bool quickLaunchShortcut = true;
    bool startWithSession = true;
};

// Steps 1 to 7 of OK, in order, each box's step only when it is ticked:
// "Start Page", desktop, start menu, quick launch (flag first, then the shortcut),
// the Run value; then always "AutoStart" (0 or 1) and "AutoPlay" = 1. Nothing is
// ever written as 0 for the shortcut flags, and nothing is deleted. Results of
// writes are not looked at: a shortcut that cannot be written is just missing.
void ConfirmOptions(const OptionChoices& choices, ProgramSettings& settings, ProgramShortcuts& shortcuts,
                    const ProgramLocation& location, const std::string& serviceBaseUrl);

}  // namespace lexora
