/*
 * Builds the first-run options dialog from fixed twips geometry. The constructor creates a label,
 * five ticked check boxes and an OK button. Layout then turns each twips rectangle into pixels at
 * the dialog's logical DPI and fixes the client size. CentreOnScreen runs at the end of Layout and
 * again from showEvent. OK passes Choices(), the five ticks in box order, to the confirm callback
 * if one was given, then accepts.
 */
#include "shell/OptionsDialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace lexora {
namespace {

// A rectangle in twips (1/1440 inch) in client coordinates; Layout converts all four fields at one
// DPI.
struct TwipsRect {
    int left, top, width, height;
};

// Client size in twips. At 96 DPI, 6735 * 96 / 1440 = 449 pixels wide and 3975 gives 265 pixels
// high.
constexpr int kClientWidth = 6735;
constexpr int kClientHeight = 3975;
constexpr TwipsRect kLabel{360, 600, 3255, 255};
constexpr TwipsRect kOk{5280, 3480, 1215, 375};

struct CheckBoxDefinition {
    const char* caption;
    TwipsRect place;
};
constexpr std::array<CheckBoxDefinition, 5> kCheckBoxes{{
    {"将Lexora设为首页", {960, 1080, 2295, 255}},
    {"创建快捷图标到桌面", {960, 1440, 2295, 255}},
    {"创建快捷图标到开始菜单", {960, 1800, 2295, 255}},
    {"创建快捷图标到快速启动栏", {960, 2160, 2895, 255}},
    {"开机自动启动", {960, 2520, 2295, 255}},
}};

// 宋体 where it exists; else the CJK fonts a Linux desktop has.
const QStringList kChineseFonts{"SimSun", "宋体", "NSimSun", "Noto Sans CJK SC", "Noto Sans SC",
                                "WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Source Han Sans SC"};

QFont ChineseFont(double points, bool bold)
{
    QFont font;
    font.setFamilies(kChineseFonts);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Uses the widget's own screen when it has one, else the primary screen, and falls back to 96 DPI
// when there is no screen at all.
double LogicalDpi(const QWidget* widget)
{
    const QScreen* screen = widget->screen() != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

}  // namespace

// nearbyint in the default rounding mode sends halves to the even neighbour. For example, 255
// twips at 144 DPI is 25.5, which becomes 26, and 360 twips at 120 DPI is exactly 30.
int TwipsToPixels(int twips, double dotsPerInch)
{
    return static_cast<int>(std::nearbyint(twips * dotsPerInch / 1440.0));
}

OptionsDialog::OptionsDialog(Confirm confirm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      confirm_(std::move(confirm)),
      label_(new QLabel(QString::fromUtf8("欢迎使用Lexora桌面版"), this)),
      ok_(new QPushButton(QString::fromUtf8("确定(&O)"), this))
{
    setWindowTitle(QString::fromUtf8("配置"));
    setObjectName("frmOption");
    setModal(true);
    // Auto-fill with a white Window colour paints the whole client area white rather than the
    // style's background.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Children with no font of their own, the check boxes and OK, inherit this 9-point font; the
    // label overrides it below.
    setFont(ChineseFont(9, false));

    label_->setObjectName("Label1");
    label_->setFont(ChineseFont(10.5, true));
    QPalette blue = label_->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 102, 221));
    label_->setPalette(blue);

    for (std::size_t i = 0; i < kCheckBoxes.size(); ++i) {
        checkBoxes_[i] = new QCheckBox(QString::fromUtf8(kCheckBoxes[i].caption), this);
        checkBoxes_[i]->setObjectName(QString("chk%1").arg(i));
        // Every box starts ticked, so pressing OK without changes confirms all five options.
        checkBoxes_[i]->setChecked(true);
    }
    ok_->setObjectName("cmdOK");
    // As the default button, OK is the one that Enter presses.
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    connect(ok_, &QPushButton::clicked, this, &OptionsDialog::OnOk);

    // Layout needs the children to exist first, because it positions each of them.
    Layout();
}

void OptionsDialog::Layout()
{
    const double dpi = LogicalDpi(this);
    const auto place = [dpi](QWidget* widget, const TwipsRect& rect) {
        widget->setGeometry(TwipsToPixels(rect.left, dpi), TwipsToPixels(rect.top, dpi),
                            TwipsToPixels(rect.width, dpi), TwipsToPixels(rect.height, dpi));
    };
    place(label_, kLabel);
    for (std::size_t i = 0; i < kCheckBoxes.size(); ++i) {
        place(checkBoxes_[i], kCheckBoxes[i].place);
    }
    place(ok_, kOk);
    // This fixes the client area only; the frame lies outside it, which is why centring measures
    // frameGeometry.
    setFixedSize(TwipsToPixels(kClientWidth, dpi), TwipsToPixels(kClientHeight, dpi));
    CentreOnScreen();
}

// The whole window, frame included, in the middle of the screen; the frame's size
// is known once the window is shown, so this runs again then.
void OptionsDialog::CentreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // Uses the full screen geometry, not the available area. For example, a 1920x1080 screen and a
    // 465x300 frame put the top-left at (727, 390), because integer division drops the half pixel.
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size();
    move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

void OptionsDialog::showEvent(QShowEvent* event)
{
    // The base class handles the show first, so the frame has its real size when centring reads
    // it.
    QDialog::showEvent(event);
    CentreOnScreen();
}

OptionChoices OptionsDialog::Choices() const
{
    // The fields follow box index 0..4, matching the order of kCheckBoxes.
    return {checkBoxes_[0]->isChecked(), checkBoxes_[1]->isChecked(), checkBoxes_[2]->isChecked(),
            checkBoxes_[3]->isChecked(), checkBoxes_[4]->isChecked()};
}

void OptionsDialog::OnOk()
{
    // With an empty callback the dialog still closes as Accepted.
    if (confirm_) {
        confirm_(Choices());
    }
    accept();
}

}  // namespace lexora
