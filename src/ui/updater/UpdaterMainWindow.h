#pragma once

#include "updater/UpdaterPorts.h"

#include <QLabel>
#include <QWidget>

#include <array>
#include <functional>

namespace lexora {

// The updater's window "在线升级": the side picture, the welcome line and the five
// step rows, each a status icon and a caption; the current row's caption is bold.
class UpdaterMainWindow final : public QWidget, public UpdaterWindow {
public:
    explicit UpdaterMainWindow(std::function<void()> endProgram = {});

    void SetCaption(int row, const std::string& text) override;
    void SetIcon(int row, StepIcon icon) override;
    void SetHighlight(int row, bool on) override;
    void AllowClose(bool allowed) override { closeAllowed_ = allowed; }
    void EndProgram() override;

    // For tests: what a row shows.
    QString Caption(int row) const;
    StepIcon Icon(int row) const;
    bool IsHighlighted(int row) const;

    // Centres the window on its screen's available area.
    void CentreOnScreen();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static bool IsRow(int row) { return row >= 1 && row <= 5; }

    std::function<void()> endProgram_;
    bool closeAllowed_ = true;
    std::array<QLabel*, 6> icons_{};      // imgArrow(row - 1); index 0 unused
    std::array<QLabel*, 6> captions_{};   // Label2(row)
    std::array<StepIcon, 6> shown_{};
};

// A font for Chinese text (ChineseFontFamilies).
QFont ChineseFont(qreal pointSize, bool bold);

}  // namespace lexora
