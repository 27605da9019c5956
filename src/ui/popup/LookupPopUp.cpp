#include "popup/LookupPopUp.h"

#include "mainwindow/HiddenViewRest.h"
#include "mainwindow/WebBrowserView.h"
#include "shell/PopUpPlacement.h"
#include "words/WordsController.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lexora {

LookupPopUp::LookupPopUp(LookupPopUpContext context)
    // Outside the window manager's care: it never gives the pop-up the focus, and
    // the window stays above the one the user reads in.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      context_(std::move(context))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Lexora桌面版"));
    setObjectName(QStringLiteral("LookupPopUp"));
    setStyleSheet(QStringLiteral("#LookupPopUp { background: white; border: 1px solid #7a8ca5; }"
                                 "#PopUpBar { background: #e8eef7; border-bottom: 1px solid #c5d0e0; }"));

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PopUpBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    heading_ = new QLabel(bar);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    heading_->setTextFormat(Qt::PlainText);
    mainButton_ = new QPushButton(QStringLiteral("在主窗口中查看"), bar);
    mainButton_->setFocusPolicy(Qt::NoFocus);
    mainButton_->setCursor(Qt::PointingHandCursor);
    auto* closeButton = new QPushButton(QStringLiteral("×"), bar);
    closeButton->setFocusPolicy(Qt::NoFocus);
    closeButton->setFlat(true);
    closeButton->setToolTip(QStringLiteral("关闭（Esc）"));
    closeButton->setFixedWidth(closeButton->fontMetrics().height() * 2);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 3, 3, 3);
    barLayout->addWidget(heading_, 1);
    barLayout->addWidget(mainButton_);
    barLayout->addWidget(closeButton);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(1, 1, 1, 1);
    layout_->setSpacing(0);
    layout_->addWidget(bar);
    resize(kPopUpWidth, kPopUpHeight);

    connect(mainButton_, &QPushButton::clicked, this, [this] {
        const std::string query = query_;
        Close();
        if (context_.openInMainWindow && !query.empty()) {
            context_.openInMainWindow(query);
        }
    });
    connect(closeButton, &QPushButton::clicked, this, [this] { Close(); });
}

// The view comes with the first look-up: a browser view made at start would cost
// the start its time.
WebBrowserView& LookupPopUp::Web()
{
    if (web_ == nullptr) {
        web_ = new WebBrowserView(context_.profile, context_.browser, this);
        layout_->addWidget(web_, 1);
        web_->Page().SetDocumentCompleteHandler(
            [this](const std::string& address, const std::optional<std::string>& body) {
                context_.words.ElsewhereComplete(address, body);
            });
        // Hidden, the page rests as the main window's do.
        new HiddenViewRest(this, &web_->Page());
    }
    return *web_;
}

LookupPopUp::~LookupPopUp()
{
    context_.escapeKey.Unregister();
    context_.clicks.Stop();
}

void LookupPopUp::ShowLookup(const std::string& query)
{
    query_ = query;
    heading_->setText(QString::fromStdString(query));
    Web().Navigate(context_.words.LookUpElsewhere(query));
    PlaceAtPointer();
    if (!isVisible()) {
        wasActive_ = false;
        show();
        raise();
        context_.escapeKey.Register(HotKey{0, "Escape"}, [this] { Close(); });
        context_.clicks.Start([this] { PointerPressed(); });
    }
}

void LookupPopUp::Close()
{
    if (!isVisible()) {
        return;
    }
    context_.escapeKey.Unregister();
    context_.clicks.Stop();
    hide();
    query_.clear();
    // Nothing of the word goes on sounding or loading while hidden; an empty page
    // also wakes at once for the next look-up.
    web_->Navigate("about:blank");
}

void LookupPopUp::PlaceAtPointer()
{
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const ScreenRect place = PlacePopUp({pointer.x(), pointer.y()}, kPopUpWidth, kPopUpHeight,
                                        {area.x(), area.y(), area.width(), area.height()});
    setGeometry(place.left, place.top, place.width, place.height);
}

// A press inside gives the pop-up the focus (the window manager does not); one
// outside closes it.
void LookupPopUp::PointerPressed()
{
    if (!isVisible()) {
        return;
    }
    if (frameGeometry().contains(QCursor::pos())) {
        if (!isActiveWindow()) {
            activateWindow();
        }
        return;
    }
    Close();
}

void LookupPopUp::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LookupPopUp::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) {
        return;
    }
    // Given the focus by a click, the pop-up goes when the user turns elsewhere.
    if (isActiveWindow()) {
        wasActive_ = true;
    } else if (wasActive_) {
        wasActive_ = false;
        Close();
    }
}

}  // namespace lexora
