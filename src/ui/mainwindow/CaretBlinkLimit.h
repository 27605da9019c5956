#pragma once
// The text caret stops blinking after 5 s without a key, click or focus change,
// as it does on Windows 10 and later by default (GTK and Chromium stop after
// 10 s), and blinks again at the next one. In a window that holds browser views
// every blink recomposes the whole window (in software under a plain X server),
// which alone kept a core 1 % busy while nothing happened.

#include <QObject>
#include <QTimer>

namespace lexora {

class CaretBlinkLimit final : public QObject {
public:
    explicit CaretBlinkLimit(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int flashTime_;  // the desktop's blink period
    QTimer stop_;
};

}  // namespace lexora
