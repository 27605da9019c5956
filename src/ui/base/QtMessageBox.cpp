#include "base/QtMessageBox.h"

#include "base/ProgramLog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace lexora {

namespace {

MessageAnswer ShowHere(const QString& text, const QString& title, MessageButtons buttons, MessageIcon icon)
{
    QMessageBox box;
    // Texts may come from the service: never read as markup (no pictures, no links).
    box.setTextFormat(Qt::PlainText);
    // The texts break lines with CR LF, as the Windows boxes take them.
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.setWindowTitle(title);
    box.setIcon(icon == MessageIcon::Information ? QMessageBox::Information
                : icon == MessageIcon::Error     ? QMessageBox::Critical
                                                 : QMessageBox::NoIcon);
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
    return MessageAnswer::Ok;
}

}  // namespace

MessageAnswer QtMessageBox::Show(const std::string& text, const std::string& title, MessageButtons buttons,
                                 MessageIcon icon)
{
    LogNotice("message box \"" + title + "\": " + text);
    const QString qtext = QString::fromStdString(text);
    const QString qtitle = QString::fromStdString(title);
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    if (QThread::currentThread() == app->thread()) {
        return ShowHere(qtext, qtitle, buttons, icon);
    }
    MessageAnswer answer = MessageAnswer::Ok;
    QMetaObject::invokeMethod(
        app, [&] { answer = ShowHere(qtext, qtitle, buttons, icon); }, Qt::BlockingQueuedConnection);
    return answer;
}

QStringList ChineseFontFamilies()
{
    return {"SimSun", "NSimSun", "Noto Serif CJK SC", "Noto Sans CJK SC", "WenQuanYi Zen Hei",
            "WenQuanYi Micro Hei"};
}

}  // namespace lexora
