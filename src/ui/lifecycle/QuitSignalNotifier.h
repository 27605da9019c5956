#pragma once
// Turns the requests to quit from outside the windows (on Linux SIGTERM, SIGINT and
// SIGHUP) into a Qt signal on the user-interface thread, where the shutdown may run.

#include <QObject>

#include <memory>

namespace lexora {

class QuitRequests;

class QuitSignalNotifier final : public QObject {
    Q_OBJECT

public:
    // Installs the process's quit requests. Without them (none could be taken) the
    // signals keep ending the process as before.
    explicit QuitSignalNotifier(QObject* parent = nullptr);
    ~QuitSignalNotifier() override;
    bool IsActive() const { return notifier_ != nullptr; }

signals:
    void quitRequested();

private:
    QuitRequests* requests_;
    std::unique_ptr<QObject> notifier_;
};

}  // namespace lexora
