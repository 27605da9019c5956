#pragma once
// ExitProgram: the one way a running program ends.

#include "lifecycle/ServiceCalls.h"

#include <cstdint>
#include <string>

namespace lexora {

class ProgramSettings;

// The main window's place and size in twips, as the window reports them.
struct WindowGeometryTwips {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// Twips from device-independent pixels at `dotsPerInch` (1440 twips per inch).
double PixelsToTwips(double pixels, double dotsPerInch);
// To the nearest whole number, halves to the even neighbour, kept within 32 bits
// (a value that is no number gives 0).
std::int32_t RoundTwips(double twips);

// What the windows lend the shutdown.
class ShutdownHost {
public:
    virtual ~ShutdownHost() = default;
    virtual WindowGeometryTwips MainWindowGeometry() const = 0;
    virtual bool IsOnTopOffButtonVisible() const = 0;  // button 6: shown while the window is topmost
    virtual bool IsOnTopOnButtonVisible() const = 0;   // button 1: shown while it is not
    virtual void RemoveTrayIcon() = 0;
    // Takes out the window procedures the load step installed, last installed first.
    virtual void RestoreWindowProcedures() = 0;
    // Each closes its window when it is open; closing the main window ends the event loop.
    virtual void CloseOptionsForm() = 0;
    virtual void CloseAboutBox() = 0;
    virtual void CloseMainWindow() = 0;
};

class ProgramExit {
public:
    ProgramExit(const ServiceAccess& service, ProgramSettings& settings, ShutdownHost& host,
                std::string programFolder);

    // At most once per process; later calls (the close events the shutdown itself
    // causes, a second signal) do nothing. The quit report blocks until the service
    // answers or the fetch gives up.
    void ExitProgram();
    bool HasRun() const { return hasRun_; }

private:
    const ServiceAccess& service_;
    ProgramSettings& settings_;
    ShutdownHost& host_;
    std::string programFolder_;
    bool hasRun_ = false;
};

}  // namespace lexora
