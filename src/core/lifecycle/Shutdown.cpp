/*
 * Converts the main window's geometry to whole twips and runs the one shutdown. ExitProgram sends
 * the quit report, then saves position, size, on-top state, folder and version to the settings.
 * Last it has the host remove the tray icon, restore the window procedures and close the windows,
 * the main window last.
 */
#include "lifecycle/Shutdown.h"

#include "base/Rounding.h"
#include "settings/SettingsTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lexora {

double PixelsToTwips(double pixels, double dotsPerInch)
{
    // At 96 dpi, 100 pixels give 1500 twips; without a positive dpi the 96 dpi ratio of 15 twips
    // per pixel is used.
    return dotsPerInch > 0 ? pixels * 1440.0 / dotsPerInch : pixels * 15.0;
}

std::int32_t RoundTwips(double twips)
{
    if (std::isnan(twips)) {
        return 0;
    }
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    // Clamping before the cast keeps it in range: 3e10 gives the 32-bit maximum, and 2.5 rounds to
    // 2.
    return static_cast<std::int32_t>(RoundHalfEven(std::clamp(twips, kLowest, kHighest)));
}

ProgramExit::ProgramExit(const ServiceAccess& service, ProgramSettings& settings, ShutdownHost& host,
                         std::string programFolder)
    : service_(service), settings_(settings), host_(host), programFolder_(std::move(programFolder))
{
}

void ProgramExit::ExitProgram()
{
    if (hasRun_) {
        return;
    }
    // Set before any work, so the close events this call itself causes return at once.
    hasRun_ = true;
    SendReport(service_, ReportEvent::Quit);

    const WindowGeometryTwips geometry = host_.MainWindowGeometry();
    settings_.Write(Setting::Left, RoundTwips(geometry.left));
    settings_.Write(Setting::Top, RoundTwips(geometry.top));
    settings_.Write(Setting::Width, RoundTwips(geometry.width));
    settings_.Write(Setting::Height, RoundTwips(geometry.height));
    // When both buttons report visible, the later write leaves OnTop at 0; when neither does,
    // OnTop keeps its stored value.
    if (host_.IsOnTopOffButtonVisible()) {
        settings_.Write(Setting::OnTop, 1);
    }
    if (host_.IsOnTopOnButtonVisible()) {
        settings_.Write(Setting::OnTop, 0);
    }
    settings_.Write(Setting::AppPath, programFolder_);
    settings_.Write(Setting::Version, service_.version);

    host_.RemoveTrayIcon();
    host_.RestoreWindowProcedures();
    host_.CloseOptionsForm();
    host_.CloseAboutBox();
    // Closed last because closing it ends the event loop.
    host_.CloseMainWindow();
}

}  // namespace lexora
