/*
 * A frameless, skinned top-level window that builds its child widgets, implements the port
 * interfaces, and hands itself and those widgets to a WordsController and then a MainWindowLogic.
 * The constructor creates the elements first, then `words_` (which needs `web_`), then `logic_`
 * (which needs `words_`). `Load` must be called afterwards. Each show or resize runs `ReSize`: it
 * measures the children in twips, asks `LayOut` for placements, converts them back to pixels, then
 * moves each widget or records a rectangle in `drawn_` for `paintEvent`. Presses on the window or
 * the title pictures start a system move or resize, or else the window's own drag in `ownDrag_`. A
 * close is turned into `onCloseRequest`.
 */
#include "mainwindow/MainWindow.h"

#include "base/QtMessageBox.h"
#include "mainwindow/CaretBlinkLimit.h"
#include "mainwindow/HiddenViewRest.h"
#include "mainwindow/SkinArt.h"
#include "mainwindow/WindowOutline.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

namespace lexora {

namespace {


// The `Arrow` case breaks out of the switch so that it shares the final arrow return with any
// value the switch does not list.
Qt::CursorShape CursorOf(PointerShape shape)
{
    switch (shape) {
    case PointerShape::SizeDiagonalDown: return Qt::SizeFDiagCursor;
    case PointerShape::SizeDiagonalUp: return Qt::SizeBDiagCursor;
    case PointerShape::SizeHorizontal: return Qt::SizeHorCursor;
    case PointerShape::SizeVertical: return Qt::SizeVerCursor;
    case PointerShape::Arrow: break;
    }
    return Qt::ArrowCursor;
}

// Builds the window mask from one span per pixel row, merging consecutive rows with equal spans
// into one rectangle. `right` is exclusive, since the width is right minus left. Example: rows 0–2
// spanning {3, 97} and row 3 spanning {0, 100} give QRect(3, 0, 94, 3) and then QRect(0, 3, 100,
// 1).
QRegion OutlineMask(const RoundRectRegion& outline)
{
    QRegion region;
    const std::vector<RowSpan> rows = RegionRows(outline);
    std::size_t y = 0;
    while (y < rows.size()) {
        std::size_t end = y + 1;
        while (end < rows.size() && rows[end] == rows[y]) {
            ++end;
        }
        region += QRect(rows[y].left, static_cast<int>(y), rows[y].right - rows[y].left, static_cast<int>(end - y));
        y = end;
    }
    return region;
}

// Renders the art at its own SVG size for this device pixel ratio, so repeated calls hit
// SkinPicture's cache; `drawPixmap` in `paintEvent` then stretches it into the placement
// rectangle.
QPixmap NativePicture(const QString& name, qreal dpr)
{
    return SkinPicture(name, SkinPictureSize(name), dpr);
}

}  // namespace

MainWindow::MainWindow(MainWindowContext context) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
                                                    context_(std::move(context))
{
    setWindowTitle(QStringLiteral("Lexora桌面版"));
    setWindowIcon(SkinIcon(TrayImage::Main));
    setMouseTracking(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    // The starting size is the design size in twips converted at the current screen's scale; the
    // children are placed later, when ReSize runs.
    resize(TwipsToPixelsX(kDesignWidthTwips, Scale()), TwipsToPixelsY(kDesignHeightTwips, Scale()));

    CreateElements();
    new CaretBlinkLimit(this);

    // `web_` must exist here because the ports take `*web_`, and `words_` must exist before
    // `logic_`, which takes `*words_`.
    words_ = std::make_unique<WordsController>(WordsPorts{*this, *web_, *this, *this, context_.balloon},
                                               context_.history, context_.service.catalogue,
                                               context_.service.identity, context_.service.version,
                                               context_.settings, context_.clock, context_.timers);
    // Both pages rest while the window is hidden; the main one stays while it replays words.
    new HiddenViewRest(this, &webad_->Page());
    // The lambda is asked each time the window hides, so the main page stays loaded only if replay
    // is auto-playing at that moment.
    new HiddenViewRest(this, &web_->Page(), [this] { return words_->Replay().IsAutoPlaying(); });
    // The window fills several port slots itself; the two views go in as the main and advert
    // pages.
    logic_ = std::make_unique<MainWindowLogic>(
        MainWindowPorts{*this, *this, *this, context_.browser, context_.tray, context_.balloon, *this, *web_, *webad_,
                        context_.runner},
        context_.service, context_.settings, *words_, context_.timers, context_.isOnline, context_.subtitle);
    // Document-complete notices from the main page go straight to `words_`, not through `logic_`.
    web_->Page().SetDocumentCompleteHandler(
        [this](const std::string& address, const std::optional<std::string>& body) {
            words_->DocumentComplete(address, body);
        });
}

MainWindow::~MainWindow()
{
    // The logic's timers and tasks refer to the widgets: it goes first.
    logic_.reset();
    // Both resets run inside the destructor body, so both objects are gone before the QWidget base
    // deletes the child widgets they refer to.
    words_.reset();
}

// Every element is parented to the window, so Qt deletes them with it. The lambdas read `logic_`
// and `words_` only when an event runs them, which is after the constructor has set both.
void MainWindow::CreateElements()
{
    picFace0_ = new SkinPictureWidget(QStringLiteral("title-left"), this);
    picFace1_ = new SkinPictureWidget(QStringLiteral("title-right"), this);
    for (SkinPictureWidget* picture : {picFace0_, picFace1_}) {
        // Positions arrive already mapped into window coordinates, so a press on a title picture
        // acts like a press on the window itself.
        picture->onPress = [this](QMouseEvent* event, QPoint pos) { PointerPress(event, pos); };
        picture->onMove = [this](QMouseEvent* event, QPoint pos) { PointerMove(event, pos); };
    }

    for (int index = 0; index < kButtonCount; ++index) {
        // The index serves as the BarButton value and selects the button's art and tooltip.
        auto* button = new PictureButton(
            index, QString::fromUtf8(ButtonTooltip(static_cast<BarButton>(index)).data()), this);
        button->onPointer = [this](PictureButton& b, QPointF pos, bool held) { ButtonPointer(b, pos, held); };
        button->onClick = [this](PictureButton& b) { logic_->Buttons().Click(static_cast<BarButton>(b.Index())); };
        buttons_[static_cast<std::size_t>(index)] = button;
    }
    // This button starts hidden; `SetButtonVisible` can show it.
    buttons_[static_cast<std::size_t>(BarButton::MiniInterface)]->hide();

    txtKey_ = new SearchField(this);
    txtKey_->onKeyDown = [this](int keyCode) { words_->SearchBoxKeyDown(keyCode); };
    txtKey_->onFocus = [this] { words_->SearchBoxGotFocus(); };
    txtKey_->onMouseMove = [this] { words_->SearchBoxMouseMove(); };

    // Both views share the same profile and the same address opener.
    web_ = new WebBrowserView(context_.profile, context_.browser, this);
    webad_ = new WebBrowserView(context_.profile, context_.browser, this);

    lblAD_ = new LinkLabel(this);
    // The built-in caption shows until the logic sends an advert.
    lblAD_->SetCaption(QString::fromUtf8(kBuiltInAdvertCaption.data(), kBuiltInAdvertCaption.size()));
    lblAD_->onClick = [this] { logic_->AdvertLabelClick(); };
    lblSubTitle_ = new LinkLabel(this);
    lblSubTitle_->onClick = [this] { logic_->SubtitleLabelClick(); };
}

void MainWindow::Load()
{
    logic_->Load();
}

// Pixels times twips per pixel, rounded half to even. At 15 twips per pixel, a 400-pixel width
// gives 6000; 12.5 rounds to 12.
int MainWindow::WidthTwips() const
{
    return static_cast<int>(RoundHalfEven(width() * Scale().x));
}
int MainWindow::HeightTwips() const
{
    return static_cast<int>(RoundHalfEven(height() * Scale().y));
}
int MainWindow::LeftTwips() const
{
    return static_cast<int>(RoundHalfEven(x() * Scale().x));
}
int MainWindow::TopTwips() const
{
    return static_cast<int>(RoundHalfEven(y() * Scale().y));
}

// `LayOut` works in twips, so each current widget size, or each drawn piece's natural art size, is
// converted before the call. The placements are converted back with `ToPixels`.
void MainWindow::ReSize()
{
    const TwipsPerPixel scale = Scale();
    const auto twips = [scale](QSize size) {
        return Size{static_cast<int>(RoundHalfEven(size.width() * scale.x)),
                    static_cast<int>(RoundHalfEven(size.height() * scale.y))};
    };
    ElementSizes sizes;
    sizes.picFace0 = twips(picFace0_->size());
    sizes.picFace1 = twips(picFace1_->size());
    sizes.imgFace0 = twips(SkinPictureSize(QStringLiteral("title-middle")));
    sizes.imgFace1 = twips(SkinPictureSize(QStringLiteral("edge-left")));
    sizes.imgFace2 = twips(SkinPictureSize(QStringLiteral("edge-right")));
    // Only buttons 0, 1, 3 and 6 are measured one by one; button 4 stands in for the word buttons'
    // size.
    sizes.button0 = twips(buttons_[0]->size());
    sizes.button1 = twips(buttons_[1]->size());
    sizes.button3 = twips(buttons_[3]->size());
    sizes.button6 = twips(buttons_[6]->size());
    sizes.wordButton = twips(buttons_[4]->size());
    sizes.lblAD = twips(lblAD_->size());
    sizes.lblSubTitle = twips(lblSubTitle_->size());

    const LayoutResult layout = LayOut(WidthTwips(), HeightTwips(), sizes);
    for (const Placement& placement : layout.placements) {
        const PixelRect px = ToPixels(placement.rect, scale);
        const QRect rect(px.left, px.top, px.width, px.height);
        // Widgets take the full rectangle. The labels only move and keep the size their caption
        // gave them. Drawn pieces are kept for `paintEvent`.
        switch (placement.element) {
        case Element::PicFace0: picFace0_->setGeometry(rect); break;
        case Element::PicFace1: picFace1_->setGeometry(rect); break;
        case Element::Button0: buttons_[0]->setGeometry(rect); break;
        case Element::Button1: buttons_[1]->setGeometry(rect); break;
        case Element::Button3: buttons_[3]->setGeometry(rect); break;
        case Element::Button4: buttons_[4]->setGeometry(rect); break;
        case Element::Button5: buttons_[5]->setGeometry(rect); break;
        case Element::Button6: buttons_[6]->setGeometry(rect); break;
        case Element::Button7: buttons_[7]->setGeometry(rect); break;
        case Element::Button8: buttons_[8]->setGeometry(rect); break;
        case Element::TxtKey: txtKey_->setGeometry(rect); break;
        case Element::Web: web_->setGeometry(rect); break;
        case Element::WebAd: webad_->setGeometry(rect); break;
        case Element::LblAD: lblAD_->move(rect.topLeft()); break;
        case Element::LblSubTitle: lblSubTitle_->move(rect.topLeft()); break;
        case Element::ImgFace0:
        case Element::ImgFace1:
        case Element::ImgFace2:
        case Element::Shape1:
        case Element::Shape2:
            // Entries are only added or overwritten, never erased.
            drawn_[placement.element] = rect;
            break;
        }
    }
    // Only a complete layout resets these buttons to their normal image and recuts the mask;
    // otherwise the previous mask stays.
    if (layout.complete) {
        for (const int index : {0, 1, 6, 3}) {
            buttons_[static_cast<std::size_t>(index)]->ShowImage(ButtonImage::Normal);
        }
        setMask(OutlineMask(OutlineRegion(WidthTwips(), HeightTwips(), scale)));
    }
    // Repaints the drawn pieces at their new rectangles.
    update();
}

// Draws only what `ReSize` recorded. Before the first layout, `drawn_` is empty and only the black
// auto-filled background shows.
void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal dpr = devicePixelRatioF();
    const auto stretched = [&](Element element, const char* art) {
        if (const auto found = drawn_.find(element); found != drawn_.end()) {
            painter.drawPixmap(found->second, NativePicture(QLatin1String(art), dpr));
        }
    };
    stretched(Element::ImgFace0, "title-middle");
    stretched(Element::ImgFace1, "edge-left");
    stretched(Element::ImgFace2, "edge-right");
    // The two shapes are flat fills, with no art.
    if (const auto shape1 = drawn_.find(Element::Shape1); shape1 != drawn_.end()) {
        painter.fillRect(shape1->second, QColor(128, 128, 128));
    }
    if (const auto shape2 = drawn_.find(Element::Shape2); shape2 != drawn_.end()) {
        painter.fillRect(shape2->second, Qt::white);
    }
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Runs after the base handler, so `width()` and `height()` already hold the new size.
    ReSize();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing lays out again, using the scale of the screen the window is on now.
    ReSize();
}

// The zone is judged in twips, against the window's own twips size.
WindowZone MainWindow::ZoneAt(QPoint windowPos) const
{
    const TwipsPerPixel scale = Scale();
    return ClassifyZone(static_cast<float>(windowPos.x() * scale.x), static_cast<float>(windowPos.y() * scale.y),
                        static_cast<float>(WidthTwips()), static_cast<float>(HeightTwips()));
}

// Caption zones ask the window system to move the window, and edge or corner zones ask it to
// resize. Both calls return false where the platform cannot take over, which leaves the drag to
// `ownDrag_`.
void MainWindow::PointerPress(QMouseEvent* event, QPoint windowPos)
{
    const WindowZone zone = ZoneAt(windowPos);
    if (zone == WindowZone::None) {
        return;
    }
    QWindow* handle = windowHandle();
    bool handedOver = false;
    if (handle != nullptr) {
        if (zone == WindowZone::Caption) {
            handedOver = handle->startSystemMove();
        } else {
            // Each edge that `EdgesOf` reports becomes the matching Qt edge flag; a corner sets
            // two.
            const ZoneEdges edges = EdgesOf(zone);
            Qt::Edges qtEdges;
            qtEdges.setFlag(Qt::LeftEdge, edges.left);
            qtEdges.setFlag(Qt::TopEdge, edges.top);
            qtEdges.setFlag(Qt::RightEdge, edges.right);
            qtEdges.setFlag(Qt::BottomEdge, edges.bottom);
            handedOver = handle->startSystemResize(qtEdges);
        }
    }
    if (!handedOver) {
        // No window manager took the drag: follow the pointer ourselves.
        ownDrag_ = OwnDrag{zone, event->globalPosition().toPoint(), geometry()};
    }
}

// While a button is held, the target is always computed from the starting geometry plus the total
// pointer offset, not step by step.
void MainWindow::PointerMove(QMouseEvent* event, QPoint windowPos)
{
    if (ownDrag_ && event->buttons() != Qt::NoButton) {
        const QPoint delta = event->globalPosition().toPoint() - ownDrag_->startPointer;
        QRect target = ownDrag_->startGeometry;
        if (ownDrag_->zone == WindowZone::Caption) {
            target.translate(delta);
        } else {
            const ZoneEdges edges = EdgesOf(ownDrag_->zone);
            // A left or top edge stops where the minimum size would be broken, so the opposite
            // edge stays put. Example: left 100, right 499 and minimum width 300, dragged 150
            // right: min(250, 200) gives left 200 and width 300.
            if (edges.left) target.setLeft(std::min(target.left() + delta.x(), target.right() - minimumWidth() + 1));
            if (edges.right) target.setRight(target.right() + delta.x());
            if (edges.top) target.setTop(std::min(target.top() + delta.y(), target.bottom() - minimumHeight() + 1));
            if (edges.bottom) target.setBottom(target.bottom() + delta.y());
            // `setSize` keeps the top-left corner, so the maximum clamp moves the right or bottom
            // edge even for a left or top drag.
            target.setSize(target.size().boundedTo(maximumSize()).expandedTo(minimumSize()));
        }
        setGeometry(target);
        return;
    }
    // A move with no button held ends any own drag and sets the cursor from the zone under the
    // pointer.
    ownDrag_.reset();
    setCursor(CursorOf(ShapeOf(ZoneAt(windowPos))));
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    // The window's own events already carry window coordinates, unlike the title pictures, which
    // map theirs.
    PointerPress(event, event->position().toPoint());
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    PointerMove(event, event->position().toPoint());
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release always ends the own drag, whether or not one was active.
    ownDrag_.reset();
    QWidget::mouseReleaseEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps Qt from closing the window. Without a handler, a close request does
    // nothing.
    event->ignore();
    if (onCloseRequest) {
        onCloseRequest();
    }
}

void MainWindow::ButtonPointer(PictureButton& button, QPointF pos, bool buttonHeld)
{
    // Resets any sizing cursor left by `PointerMove` on the window beneath.
    setCursor(Qt::ArrowCursor);
    const int index = button.Index();
    // Buttons 7 and 8 are the word buttons (see `ShowImage`); they count as disabled only while
    // they show their disabled image.
    const bool disabled = (index == 7 || index == 8) && button.Image() == ButtonImage::Disabled;
    const HoverAction action = HoverOnPointerMove(disabled, buttonHeld, static_cast<float>(pos.x()),
                                                  static_cast<float>(pos.y()), static_cast<float>(button.width()),
                                                  static_cast<float>(button.height()));
    if (action == HoverAction::None) {
        return;
    }
    const ButtonImage image = action == HoverAction::CaptureAndHover ? ButtonImage::Hover : ButtonImage::Normal;
    // `WordsController` decides the word buttons' images; the other buttons change their own
    // image.
    if (index == 7 || index == 8) {
        const WordButton word = index == 7 ? WordButton::Previous : WordButton::Next;
        image == ButtonImage::Hover ? words_->Buttons().ShowHover(word) : words_->Buttons().ShowNormal(word);
    } else {
        button.ShowImage(image);
    }
}

void MainWindow::Minimise()
{
    showMinimized();
}

void MainWindow::Hide()
{
    // Without a system tray a hidden window could never be brought back: it goes
    // to the taskbar instead.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        hide();
    } else {
        showMinimized();
    }
}

void MainWindow::ShowNormal()
{
    // Raising and activating as well brings the window to the front when it is shown again from
    // the tray or the taskbar.
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::SetOnTop(bool on)
{
    // An unchanged setting returns early. Changing a window flag hides the window in Qt, so it is
    // shown again only if it was visible before.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) {
        return;
    }
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) {
        show();
    }
}

void MainWindow::SetButtonVisible(int index, bool visible)
{
    buttons_[static_cast<std::size_t>(index)]->setVisible(visible);
}

TwipsPerPixel MainWindow::Scale() const
{
    // Falls back to the primary screen; with no screen at all, the default TwipsPerPixel is
    // returned.
    const QScreen* display = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (display == nullptr) {
        return {};
    }
    return TwipsPerPixel::FromDpi(display->logicalDotsPerInchX(), display->logicalDotsPerInchY());
}

double MainWindow::PrimaryScreenWidthTwips() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen's pixel width, converted at the window's own scale; 0 when there is no
    // primary screen.
    return primary != nullptr ? primary->geometry().width() * Scale().x : 0.0;
}

double MainWindow::PrimaryScreenHeightTwips() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? primary->geometry().height() * Scale().y : 0.0;
}

void MainWindow::LockSize(const SizeLimits& limits)
{
    setMinimumSize(limits.minWidth, limits.minHeight);
    // The maximum is never below the minimum. A minimum of 300 with a maximum of 200 gives a
    // maximum of 300.
    setMaximumSize(std::max(limits.maxWidth, limits.minWidth), std::max(limits.maxHeight, limits.minHeight));
}

void MainWindow::SetGeometry(const StartGeometry& geometry)
{
    const TwipsPerPixel scale = Scale();
    // Twips become pixels at the current screen's scale; the size is set first, then the position.
    resize(TwipsToPixelsX(geometry.width, scale), TwipsToPixelsY(geometry.height, scale));
    move(TwipsToPixelsX(geometry.left, scale), TwipsToPixelsY(geometry.top, scale));
}

void MainWindow::ShowSubtitle(const std::string& caption)
{
    lblSubTitle_->SetCaption(QString::fromStdString(caption));
    // The subtitle label's new size is one of the layout's inputs, so the layout runs again.
    ReSize();
}

void MainWindow::ShowAdvert(const std::string& caption, const std::string&)
{
    lblAD_->SetCaption(QString::fromStdString(caption));
}

std::string MainWindow::Text() const
{
    return txtKey_->text().toStdString();
}

void MainWindow::SetText(const std::string& text)
{
    txtKey_->setText(QString::fromStdString(text));
}

void MainWindow::SetSelection(std::size_t start, std::size_t length)
{
    txtKey_->setSelection(static_cast<int>(start), static_cast<int>(length));
}

void MainWindow::GiveFocus()
{
    txtKey_->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::IsMainWindowInFront() const
{
    // In front means Qt's active window.
    return isActiveWindow();
}

void MainWindow::ShowImage(WordButton button, ButtonImage image)
{
    // `Previous` is button 7, and any other value is button 8.
    buttons_[button == WordButton::Previous ? 7 : 8]->ShowImage(image);
}

}  // namespace lexora
