#pragma once
// The look-up pop-up: a small frameless window next to the pointer with its own
// browser view on the main window's profile, showing the service's result page.
// It appears without taking the keyboard from the application the user reads in;
// a click into it gives it the focus. Escape, a click outside or the hotkey again
// close it; its button opens the word in the main window.

#include "shell/HotKey.h"
#include "shell/PointerWatch.h"
#include "shell/SelectionLookup.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWebEngineProfile;

namespace lexora {

class WebAddressOpener;
class WebBrowserView;
class WordsController;

struct LookupPopUpContext {
    QWebEngineProfile* profile;
    WebAddressOpener& browser;
    WordsController& words;   // the search address, and the judgement of each page
    GlobalHotKey& escapeKey;  // Escape, watched while the pop-up is shown
    PointerWatch& clicks;     // presses anywhere, while it is shown
    std::function<void(const std::string& query)> openInMainWindow;
};

// The pop-up's size in device-independent pixels.
inline constexpr int kPopUpWidth = 420;
inline constexpr int kPopUpHeight = 340;

class LookupPopUp final : public QWidget, public LookupPopUpView {
public:
    explicit LookupPopUp(LookupPopUpContext context);
    ~LookupPopUp() override;

    void ShowLookup(const std::string& query) override;
    void Close() override;
    bool IsShown() const override { return isVisible(); }
    std::string Query() const override { return query_; }

    WebBrowserView& Web();
    QPushButton& MainWindowButton() { return *mainButton_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PlaceAtPointer();
    void PointerPressed();

    LookupPopUpContext context_;
    std::string query_;
    QLabel* heading_ = nullptr;
    QPushButton* mainButton_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    WebBrowserView* web_ = nullptr;
    bool wasActive_ = false;
};

}  // namespace lexora
