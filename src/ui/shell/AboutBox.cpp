/*
 * Builds the About dialog from a fixed layout given in twips. Each rectangle is turned into pixels
 * at the primary screen's logical DPI, the address label opens the service through the given
 * WebAddressOpener, and the dialog is centred on that screen.
 */
#include "shell/AboutBox.h"

#include "base/QtMessageBox.h"
#include "base/Version.h"
#include "mainwindow/SkinArt.h"
#include "mainwindow/SkinWidgets.h"
#include "mainwindow/Twips.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <functional>

namespace lexora {

namespace {

TwipsPerPixel ScreenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, the default TwipsPerPixel is used, so the layout still gets pixel
    // sizes.
    return screen != nullptr ? TwipsPerPixel::FromDpi(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY())
                             : TwipsPerPixel{};
}

// The screen's scale is read again on every call; each rectangle is converted as a whole by
// ToPixels.
QRect Twips(int left, int top, int width, int height)
{
    const PixelRect px = ToPixels({left, top, width, height}, ScreenScale());
    return {px.left, px.top, px.width, px.height};
}

class ClickableLabel final : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The click fires only when IsClickRelease accepts the release; one dragged off the label
        // does nothing.
        if (IsClickRelease(*this, *event) && onClick) {
            onClick();
        }
    }
};

}  // namespace

QString AboutVersionText()
{
    return QStringLiteral("版本：") + QString::fromStdString(VersionText(kMainProgramVersion));
}

AboutBox::AboutBox(const std::string& serviceUrl, WebAddressOpener& browser, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("关于 Lexora桌面版"));
    setWindowIcon(SkinIcon(TrayImage::Main));
    setModal(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    setFixedSize(Twips(0, 0, 5670, 3150).size());

    auto* banner = new QLabel(this);
    banner->setGeometry(Twips(0, 0, 5670, 960));
    // The picture is asked for after setGeometry, so banner->size() is already the converted
    // banner size, and at the dialog's device pixel ratio.
    banner->setPixmap(SkinPicture(QStringLiteral("about-banner"), banner->size(), devicePixelRatioF()));

    QFont nameFont;
    nameFont.setFamilies(ChineseFontFamilies());
    nameFont.setPointSizeF(10.5);
    nameFont.setBold(true);
    QFont textFont;
    textFont.setFamilies(ChineseFontFamilies());
    textFont.setPointSizeF(9);

    auto* name = new QLabel(QStringLiteral("Lexora桌面版"), this);
    name->setFont(nameFont);
    name->setGeometry(Twips(1320, 1200, 1815, 255));

    version_ = new QLabel(AboutVersionText(), this);
    version_->setFont(textFont);
    version_->setGeometry(Twips(1320, 1500, 1815, 255));

    auto* copyright = new QLabel(QStringLiteral("© 2025–2026 Lexora 开发团队"), this);
    copyright->setFont(textFont);
    copyright->setGeometry(Twips(1320, 1800, 2895, 255));

    auto* address = new ClickableLabel(QString::fromStdString(serviceUrl), this);
    // Plain text, so the service address is never read as markup.
    address->setTextFormat(Qt::PlainText);
    address->setFont(textFont);
    address->setCursor(Qt::PointingHandCursor);
    QPalette linkColours = address->palette();
    linkColours.setColor(QPalette::WindowText, QColor(0, 102, 221));
    address->setPalette(linkColours);
    // Only the position comes from twips; adjustSize then fits the label to the address text.
    address->move(Twips(1320, 2040, 0, 0).topLeft());
    address->adjustSize();
    // The address is captured by value, but browser by reference, so the opener must outlive the
    // dialog.
    address->onClick = [&browser, serviceUrl] { browser.Open(serviceUrl); };
    address_ = address;

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(Twips(120, 2505, 5400, 30));

    auto* close = new QPushButton(QStringLiteral("确定(&O)"), this);
    close->setGeometry(Twips(4200, 2640, 1215, 375));
    // As the default button it also answers Enter.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // rect() already has the fixed size here, so this puts the dialog's centre on the centre
        // of the whole screen, not just the available area.
        move(screen->geometry().center() - rect().center());
    }
}

}  // namespace lexora
