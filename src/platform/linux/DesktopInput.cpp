// Keys, clicks and selections of the whole desktop on Linux (DesktopInput.h): on an
// X server through its protocol; in a Wayland session, where no client may watch
// keys typed into others, the hotkey through the desktop portal's global shortcuts.

#include "DesktopInput.h"

#include "linux/PortalGlobalHotKey.h"
#include "linux/X11GlobalHotKey.h"
#include "linux/X11PointerWatch.h"
#include "linux/X11SelectionReader.h"

#include <QGuiApplication>

namespace lexora {
namespace {

bool OnXServer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

class X11Selections final : public SelectionReader {
public:
    X11Selections(std::chrono::milliseconds wait, int limit) : reader_(wait, limit) {}

    void Read(SelectionKind kind, std::function<void(std::string)> done) override
    {
        reader_.Read(kind, [done = std::move(done)](const QString& text) { done(text.toStdString()); });
    }

private:
    X11SelectionReader reader_;
};

}  // namespace

std::unique_ptr<GlobalHotKey> MakeGlobalHotKey(std::function<void()> lost)
{
    if (OnXServer()) {
        return std::make_unique<X11GlobalHotKey>();
    }
    return std::make_unique<PortalGlobalHotKey>(std::move(lost));
}

std::unique_ptr<GlobalHotKey> MakeEscapeKey()
{
    return std::make_unique<X11GlobalHotKey>();
}

std::unique_ptr<PointerWatch> MakePointerWatch()
{
    return std::make_unique<X11PointerWatch>();
}

std::unique_ptr<SelectionReader> MakeSelectionReader(std::chrono::milliseconds wait, int limit)
{
    if (!OnXServer()) {
        return nullptr;
    }
    return std::make_unique<X11Selections>(wait, limit);
}

}  // namespace lexora
