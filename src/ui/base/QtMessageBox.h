#pragma once

#include "base/MessageBox.h"

#include <QString>

class QWidget;

namespace lexora {

// Modal message boxes on the user-interface thread; a call from a worker waits
// there until the user has closed the box.
class QtMessageBox final : public MessageBoxPort {
public:
    MessageAnswer Show(const std::string& text, const std::string& title, MessageButtons buttons,
                       MessageIcon icon) override;
};

// A font family list that draws Chinese text: SimSun where it exists, else the
// CJK fonts Debian ships.
QStringList ChineseFontFamilies();

}  // namespace lexora
