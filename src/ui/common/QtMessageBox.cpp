#include "common/QtMessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace lexora {

MessageAnswer QtMessageBox::Show(const std::string& text, const std::string& title, MessageButtons buttons,
                                 MessageIcon icon)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        MessageAnswer answer = MessageAnswer::Ok;
        QMetaObject::invokeMethod(
            application, [&] { answer = Show(text, title, buttons, icon); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    QMessageBox box(parent_);
    box.setWindowTitle(QString::fromStdString(title));
    // The Windows boxes take CR LF as a line break; so does the text here.
    box.setText(QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.setIcon(icon == MessageIcon::Information ? QMessageBox::Information
                : icon == MessageIcon::Error     ? QMessageBox::Critical
                                                 : QMessageBox::NoIcon);
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    }
    const int chosen = box.exec();
    if (buttons == MessageButtons::Ok) {
        return MessageAnswer::Ok;
    }
    return chosen == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

}  // namespace lexora
