/*
 * Builds the updater's fixed-size white window from twips at 15 per pixel. It holds a side
 * picture, a bold welcome line and rows 1 to 5, each a status icon and a plain-text caption placed
 * relative to the frame origin. The UpdaterWindow calls take 1-based row numbers and ignore any
 * row outside 1..5. SetIcon records the icon in shown_ so Icon() can report it, while the
 * highlight is read back from the caption's bold font. closeEvent refuses to close while closing
 * is disallowed. EndProgram runs the given callback or quits the application.
 */
#include "updater/UpdaterMainWindow.h"

#include "base/QtMessageBox.h"
#include "mainwindow/Twips.h"
#include "updater/UpdaterArtwork.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace lexora {
namespace {

// Index 0 is left empty so that row numbers index these arrays directly.
constexpr std::array<const char*, 6> kRowCaptions = {"", "连接服务器", "检查可用更新", "下载远程更新文件",
                                                     "升级本地程序", "完成"};
// Tops in twips inside the frame. Row 1's icon lands at 720 + 330 = 1050 twips, which is 70
// pixels.
constexpr std::array<int, 6> kIconTops = {0, 330, 667, 1004, 1341, 1680};
constexpr std::array<int, 6> kCaptionTops = {0, 360, 690, 1034, 1365, 1710};
// The captions reach to the frame's right edge (4815 - 600 twips) rather than the
// narrower widths of the Windows form, where "文件下载失败，请稍候再试" in row 3
// was cut off.
constexpr int kCaptionWidth = 4215;

// Places inside frameMain are relative to it.
constexpr int kFrameLeft = 1920;
constexpr int kFrameTop = 720;

// Qt's logical pixels are 1/96 inch at any display scale: 15 twips each.
QRect TwipsRect(int left, int top, int width, int height)
{
    // All four fields go through the same twips-per-pixel conversion from mainwindow/Twips.h.
    const PixelRect pixels = ToPixels({left, top, width, height}, TwipsPerPixel{});
    return {pixels.left, pixels.top, pixels.width, pixels.height};
}

int TwipsToPixels(int twips) { return TwipsToPixelsX(twips, TwipsPerPixel{}); }

QRect InFrame(int left, int top, int width, int height)
{
    return TwipsRect(kFrameLeft + left, kFrameTop + top, width, height);
}

}  // namespace

QFont ChineseFont(qreal pointSize, bool bold)
{
    QFont font;
    font.setFamilies(ChineseFontFamilies());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

UpdaterMainWindow::UpdaterMainWindow(std::function<void()> endProgram) : endProgram_(std::move(endProgram))
{
    setWindowTitle(QStringLiteral("在线升级"));
    setWindowIcon(UpdaterWindowIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // 6855 x 3735 twips divide evenly into 457 x 249 logical pixels.
    setFixedSize(TwipsToPixels(6855), TwipsToPixels(3735));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setFont(ChineseFont(9, false));

    auto* side = new QLabel(this);  // Image1
    // 1500 x 3600 twips is 100 x 240 pixels, the same size UpdaterSidePicture renders at.
    side->setGeometry(TwipsRect(60, 60, 1500, 3600));
    side->setPixmap(UpdaterSidePicture());

    auto* welcome = new QLabel(QStringLiteral("欢迎使用在线升级"), this);  // Label1
    welcome->setGeometry(TwipsRect(1920, 360, 1815, 255));
    welcome->setFont(ChineseFont(10.5, true));

    for (int row = 1; row <= 5; ++row) {
        icons_[row] = new QLabel(this);
        // The icon cells are 240 twips, which is 16 pixels, matching the 16 x 16 status pictures.
        icons_[row]->setGeometry(InFrame(240, kIconTops[row], 240, 240));
        icons_[row]->setAlignment(Qt::AlignCenter);
        captions_[row] = new QLabel(QString::fromUtf8(kRowCaptions[row]), this);
        // Plain text keeps captions set through SetCaption from ever being read as rich text.
        captions_[row]->setTextFormat(Qt::PlainText);
        captions_[row]->setGeometry(InFrame(600, kCaptionTops[row], kCaptionWidth, 255));
    }
    // The window opens with row 1 current: an arrow icon and a bold caption.
    SetIcon(1, StepIcon::Arrow);
    SetHighlight(1, true);
}

void UpdaterMainWindow::SetCaption(int row, const std::string& text)
{
    // Out-of-range rows are ignored silently.
    if (IsRow(row)) captions_[row]->setText(QString::fromStdString(text));
}

void UpdaterMainWindow::SetIcon(int row, StepIcon icon)
{
    if (!IsRow(row)) return;
    // shown_ is needed because a pixmap cannot be mapped back to its StepIcon.
    shown_[row] = icon;
    icons_[row]->setPixmap(UpdaterStatusPicture(icon));
}

void UpdaterMainWindow::SetHighlight(int row, bool on)
{
    if (!IsRow(row)) return;
    // Copying the label's own font means only the weight changes.
    QFont font = captions_[row]->font();
    font.setBold(on);
    captions_[row]->setFont(font);
}

void UpdaterMainWindow::closeEvent(QCloseEvent* event)
{
    // Closing the updater's only window ends the updater, unless the run must finish.
    if (closeAllowed_) {
        event->accept();
    } else {
        // An ignored close event leaves the window open; closing is allowed by default.
        event->ignore();
    }
}

void UpdaterMainWindow::EndProgram()
{
    // The callback takes precedence; without one, the application's event loop is told to quit.
    if (endProgram_) {
        endProgram_();
    } else {
        QCoreApplication::quit();
    }
}

QString UpdaterMainWindow::Caption(int row) const { return IsRow(row) ? captions_[row]->text() : QString(); }
StepIcon UpdaterMainWindow::Icon(int row) const { return IsRow(row) ? shown_[row] : StepIcon::None; }
// The highlight is read from the caption font rather than stored separately.
bool UpdaterMainWindow::IsHighlighted(int row) const { return IsRow(row) && captions_[row]->font().bold(); }

void UpdaterMainWindow::CentreOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The available area excludes task bars, and frameGeometry includes the title bar and borders.
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - frameGeometry().width()) / 2,
         area.y() + (area.height() - frameGeometry().height()) / 2);
}

}  // namespace lexora
