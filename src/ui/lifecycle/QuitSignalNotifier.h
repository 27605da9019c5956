#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the user-interface thread,
// where the shutdown may run.

#include <QObject>

class QSocketNotifier;

namespace lexora {

class QuitSignals;

class QuitSignalNotifier final : public QObject {
    Q_OBJECT

public:
    // Installs the process's quit-signal handlers. Without them (no pipe could be
    // made) the signals keep ending the process as before.
    explicit QuitSignalNotifier(QObject* parent = nullptr);
    bool IsActive() const { return notifier_ != nullptr; }

signals:
    void quitRequested();

private:
    QuitSignals* signals_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace lexora
