#pragma once

#include "base/MessageBox.h"

#include <QPointer>
#include <QWidget>

namespace lexora {

// Modal QMessageBox. Callable from any thread: from a worker it is shown on the
// user-interface thread and the caller waits for the answer.
class QtMessageBox final : public MessageBoxPort {
public:
    explicit QtMessageBox(QWidget* parent = nullptr) : parent_(parent) {}

    MessageAnswer Show(const std::string& text, const std::string& title, MessageButtons buttons,
                       MessageIcon icon) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace lexora
