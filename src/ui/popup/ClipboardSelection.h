#pragma once
// The desktop's selection and clipboard through Qt (on X11 the PRIMARY selection
// and CLIPBOARD), and a signal for each change of the selection: no polling.

#include "shell/SelectionLookup.h"

#include <QObject>

#include <functional>

namespace lexora {

// At most this much of a selection is read into a query: only its first line
// counts, and a megabyte of text costs the look-up nothing then.
inline constexpr int kSelectionReadLimit = 4096;

class ClipboardSelection final : public QObject, public SelectionSource {
public:
    // `changed` runs on each change of the selection, whoever made it.
    explicit ClipboardSelection(std::function<void()> changed);

    std::string SelectedText() const override;
    std::string ClipboardText() const override;
    bool IsSelectionOurs() const override;
};

}  // namespace lexora
