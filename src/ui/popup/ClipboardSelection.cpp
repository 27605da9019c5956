#include "popup/ClipboardSelection.h"

#include "DesktopInput.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace lexora {
namespace {

std::string Limited(const QString& text)
{
    QString head = text.left(kSelectionReadLimit);
    if (!head.isEmpty() && head.back().isHighSurrogate()) {
        head.chop(1);  // half a character at the cut
    }
    return head.toStdString();
}

}  // namespace

ClipboardSelection::ClipboardSelection(std::function<void()> changed, std::chrono::milliseconds answerWait)
{
    // Four bytes are the most a character of UTF-8 takes.
    reader_ = MakeSelectionReader(answerWait, kSelectionReadLimit * 4);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        return;
    }
    connect(clipboard, &QClipboard::changed, this, [changed = std::move(changed)](QClipboard::Mode mode) {
        if (mode == QClipboard::Selection && changed) {
            changed();
        }
    });
}

ClipboardSelection::~ClipboardSelection() = default;

void ClipboardSelection::RequestText(SelectionKind kind, std::function<void(std::string)> done)
{
    if (reader_) {
        reader_->Read(kind, [done = std::move(done)](const std::string& text) {
            done(Limited(QString::fromStdString(text)));
        });
        return;
    }
    // Qt waits for the owner here, on this thread: the answer still comes later, as
    // the X server's does.
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool selection = kind == SelectionKind::Selection;
    std::string text = selection && !clipboard->supportsSelection()
                           ? std::string()
                           : Limited(clipboard->text(selection ? QClipboard::Selection : QClipboard::Clipboard));
    QTimer::singleShot(0, this, [done = std::move(done), text = std::move(text)] { done(text); });
}

bool ClipboardSelection::IsSelectionOurs() const
{
    return QGuiApplication::clipboard()->ownsSelection();
}

}  // namespace lexora
