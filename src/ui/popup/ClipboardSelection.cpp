#include "popup/ClipboardSelection.h"

#include <QClipboard>
#include <QGuiApplication>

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

ClipboardSelection::ClipboardSelection(std::function<void()> changed)
{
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

std::string ClipboardSelection::SelectedText() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard->supportsSelection() ? Limited(clipboard->text(QClipboard::Selection)) : std::string();
}

std::string ClipboardSelection::ClipboardText() const
{
    return Limited(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

bool ClipboardSelection::IsSelectionOurs() const
{
    return QGuiApplication::clipboard()->ownsSelection();
}

}  // namespace lexora
