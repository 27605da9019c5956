#pragma once
// frmMain: the borderless, skinned main window. It lends its widgets to the
// logic (MainWindowLogic, WordsController) through the ports and forwards every
// event to it; what it draws follows the layout computed in twips.

#include "mainwindow/MainWindowLogic.h"
#include "mainwindow/WindowLayout.h"
#include "mainwindow/WindowZones.h"
#include "mainwindow/SkinWidgets.h"
#include "mainwindow/WebBrowserView.h"
#include "words/WordsController.h"

#include <QWidget>

#include <array>
#include <map>
#include <memory>

class QWebEngineProfile;

namespace lexora {

class SearchHistory;

struct MainWindowContext {
    ProgramSettings& settings;
    ServiceAccess service;
    SearchHistory& history;
    const Clock& clock;
    TimerFactory& timers;
    TaskRunner& runner;
    TrayIconPort& tray;
    TrayBalloon& balloon;
    WebAddressOpener& browser;
    QWebEngineProfile* profile;
    bool isOnline;
    Subtitle subtitle;
};

class MainWindow final : public QWidget,
                         public WindowControl,
                         public ButtonVisibility,
                         public WindowFrame,
                         public AdvertLabel,
                         public SearchBox,
                         public ForegroundWindow,
                         public WordButtonView {
public:
    explicit MainWindow(MainWindowContext context);
    ~MainWindow() override;

    // The load step; runs once, right after the window was created.
    void Load();

    WordsController& Words() { return *words_; }
    MainWindowLogic& Logic() { return *logic_; }
    WebBrowserView& Web() { return *web_; }
    WebBrowserView& WebAd() { return *webad_; }
    PictureButton& Button(int index) { return *buttons_[static_cast<std::size_t>(index)]; }
    SearchField& SearchText() { return *txtKey_; }
    LinkLabel& AdvertText() { return *lblAD_; }
    LinkLabel& SubtitleText() { return *lblSubTitle_; }
    // The window's size in twips, as the settings keep it.
    int WidthTwips() const;
    int HeightTwips() const;
    int LeftTwips() const;
    int TopTwips() const;

    // WindowControl
    void Minimise() override;
    void Hide() override;
    void ShowNormal() override;
    void SetOnTop(bool on) override;
    // ButtonVisibility
    void SetButtonVisible(int index, bool visible) override;
    // WindowFrame
    TwipsPerPixel Scale() const override;
    double PrimaryScreenWidthTwips() const override;
    double PrimaryScreenHeightTwips() const override;
    void LockSize(const SizeLimits& limits) override;
    void SetGeometry(const StartGeometry& geometry) override;
    void ShowSubtitle(const std::string& caption) override;
    // AdvertLabel
    void ShowAdvert(const std::string& caption, const std::string& link) override;
    // SearchBox
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void SetSelection(std::size_t start, std::size_t length) override;
    void GiveFocus() override;
    // ForegroundWindow
    bool IsMainWindowInFront() const override;
    // WordButtonView
    void ShowImage(WordButton button, ButtonImage image) override;

    // ReSize: lays every element out for the current size and cuts the outline.
    void ReSize();

    // Any close of the window (window manager, session end) asks the program to end.
    std::function<void()> onCloseRequest;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateElements();
    void PointerPress(QMouseEvent* event, QPoint windowPos);
    void PointerMove(QMouseEvent* event, QPoint windowPos);
    void ButtonPointer(PictureButton& button, QPointF pos, bool buttonHeld);
    WindowZone ZoneAt(QPoint windowPos) const;

    MainWindowContext context_;
    SkinPictureWidget* picFace0_ = nullptr;
    SkinPictureWidget* picFace1_ = nullptr;
    std::array<PictureButton*, 9> buttons_{};
    SearchField* txtKey_ = nullptr;
    WebBrowserView* web_ = nullptr;
    WebBrowserView* webad_ = nullptr;
    LinkLabel* lblAD_ = nullptr;
    LinkLabel* lblSubTitle_ = nullptr;
    std::map<Element, QRect> drawn_;  // imgFace 0-2, Shape1, Shape2

    // A drag the window manager would not take: the window moves or sizes itself.
    struct OwnDrag {
        WindowZone zone = WindowZone::None;
        QPoint startPointer;
        QRect startGeometry;
    };
    std::optional<OwnDrag> ownDrag_;

    std::unique_ptr<WordsController> words_;
    std::unique_ptr<MainWindowLogic> logic_;
};

}  // namespace lexora
