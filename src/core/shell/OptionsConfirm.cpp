/*
 * Turns the dialog's ticks into settings and shortcut files through the caller's settings store
 * and shortcut maker. The program folder feeds the Run value, while the service address becomes
 * the start page.
 */
#include "shell/OptionsConfirm.h"

#include "shell/TrayMenu.h"

namespace lexora {

void ConfirmOptions(const OptionChoices& choices, ProgramSettings& settings, ProgramShortcuts& shortcuts,
                    const ProgramLocation& location, const std::string& serviceBaseUrl)
{
    if (choices.homePage) {
        settings.Write(Setting::StartPage, serviceBaseUrl);
    }
    if (choices.desktopShortcut) {
        settings.Write(Setting::DesktopLnk, 1);
        shortcuts.Make(ShortcutPlace::Desktop);
    }
    if (choices.startMenuShortcut) {
        settings.Write(Setting::StartMenuLnk, 1);
        shortcuts.Make(ShortcutPlace::StartMenu);
    }
    if (choices.quickLaunchShortcut) {
        settings.Write(Setting::QuickLaunchLnk, 1);
        shortcuts.Make(ShortcutPlace::QuickLaunch);
    }
    if (choices.startWithSession) {
        settings.Write(Setting::AutostartEntry, AutostartCommand(location.folder));
    }
    // This is written on both branches, so an unticked box stores 0, while any AutostartEntry
    // written before is left as it was.
    settings.Write(Setting::AutoStart, choices.startWithSession ? 1 : 0);
    settings.Write(Setting::AutoPlay, 1);
}

}  // namespace lexora
