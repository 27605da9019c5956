#pragma once
// What the main window's widgets lend its logic. The Qt window implements these;
// tests use small fakes.

#include <string>

namespace lexora {

// The main window as a whole.
class WindowControl {
public:
    virtual ~WindowControl() = default;
    virtual void Minimise() = 0;
    virtual void Hide() = 0;
    // Normal state, shown, in front, with the focus.
    virtual void ShowNormal() = 0;
    // Topmost or a normal window again; place and size stay.
    virtual void SetOnTop(bool on) = 0;
};

// Visibility of the picture buttons of the button bar (0 to 8).
class ButtonVisibility {
public:
    virtual ~ButtonVisibility() = default;
    virtual void SetButtonVisible(int index, bool visible) = 0;
};

// OpenUrlInBrowser: the address in the user's web browser; returns at once.
class WebAddressOpener {
public:
    virtual ~WebAddressOpener() = default;
    virtual void Open(const std::string& address) = 0;
};

enum class TrayImage { Main, Offline };

// The notification-area icon (balloons go through TrayBalloon).
class TrayIconPort {
public:
    virtual ~TrayIconPort() = default;
    virtual void AddTrayIcon(TrayImage image, const std::string& tip) = 0;
    virtual void ModifyTrayIcon(TrayImage image, const std::string& tip) = 0;
    virtual void RemoveTrayIcon() = 0;
};

// The advert label lblAD.
class AdvertLabel {
public:
    virtual ~AdvertLabel() = default;
    virtual void ShowAdvert(const std::string& caption, const std::string& link) = 0;
};

}  // namespace lexora
