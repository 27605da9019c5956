#pragma once
// frmOption: the first-run dialog that asks how the program settles on the
// desktop. Its layout is the Windows dialog's, given in twips and drawn at the
// screen's logical resolution. OK hands the ticks to the logic and closes; the
// close box only closes.

#include "shell/OptionsConfirm.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace lexora {

class OptionsDialog final : public QDialog {
    Q_OBJECT

public:
    using Confirm = std::function<void(const OptionChoices&)>;

    // `confirm` runs on OK (ConfirmOptions with the program's settings and shortcuts).
    explicit OptionsDialog(Confirm confirm, QWidget* parent = nullptr);

    OptionChoices Choices() const;
    QLabel* Label() const { return label_; }
    const std::array<QCheckBox*, 5>& CheckBoxes() const { return checkBoxes_; }
    QPushButton* OkButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Layout();
    void CentreOnScreen();
    void OnOk();

    Confirm confirm_;
    QLabel* label_;
    std::array<QCheckBox*, 5> checkBoxes_{};
    QPushButton* ok_;
};

// Device-independent pixels for `twips` at `dotsPerInch`, rounded halves to even.
int TwipsToPixels(int twips, double dotsPerInch);

}  // namespace lexora
