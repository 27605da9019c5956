#pragma once
// The desktop's selection and clipboard (on X11 the PRIMARY selection and
// CLIPBOARD), and a signal for each change of the selection: no polling. Where the
// platform has a reader of its own (an X server's, on a worker thread) they are
// read through it; elsewhere through Qt.

#include "shell/SelectionLookup.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace lexora {

// At most this much of a selection is read into a query: only its first line
// counts, and a megabyte of text costs the look-up nothing then.
inline constexpr int kSelectionReadLimit = 4096;

// How long the application owning a selection may take to answer.
inline constexpr std::chrono::milliseconds kSelectionAnswerWait{1000};

class ClipboardSelection final : public QObject, public SelectionSource {
public:
    // `changed` runs on each change of the selection, whoever made it.
    ClipboardSelection(std::function<void()> changed, std::chrono::milliseconds answerWait = kSelectionAnswerWait);
    ~ClipboardSelection() override;

    void RequestText(SelectionKind kind, std::function<void(std::string)> done) override;
    bool IsSelectionOurs() const override;

private:
    std::unique_ptr<SelectionReader> reader_;  // the platform's own, if any
};

}  // namespace lexora
