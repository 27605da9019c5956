/*
 * Writes timing lines for a benchmark to a log file when LEXORA_BENCH_LOG names one.
 * StartBenchmarkProbe opens the file for appending and creates one Probe owned by the application
 * object, so the Probe lives until the application ends. The Probe filters every application event
 * to note the first exposed main window, Enter keys and newly shown browser views. For each
 * watched view it logs the load and the view's screen area, then polls the page for a frame stamp.
 * An optional heartbeat timer logs lateness, and platform probe requests hide or show the
 * top-level windows.
 */
#include "app/BenchmarkProbe.h"

#include "DesktopBackends.h"
#include "base/ReadyNotifier.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace lexora {

namespace {

// A script world of its own, so the page's scripts and the program's never see it.
constexpr quint32 kProbeWorld = QWebEngineScript::UserWorld + 17;
// Heartbeat interval and frame-stamp poll interval, in milliseconds.
constexpr int kHeartbeatMs = 10;
constexpr int kFramePollMs = 5;

// Wall-clock milliseconds since the epoch, the same scale as the page's performance.timeOrigin +
// performance.now(), so the lines written here and the painted stamp compare directly.
double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

class Probe final : public QObject {
public:
    explicit Probe(std::FILE* log) : QObject(qApp), log_(log)
    {
        qApp->installEventFilter(this);
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* view = qobject_cast<QWebEngineView*>(widget)) {
                Watch(view);
            }
        }
        // Set only after the existing views are watched, so the Show branch of the filter adds
        // only views that appear later.
        started_ = true;
        if (qEnvironmentVariableIntValue("LEXORA_BENCH_LAG") == 1) {
            StartHeartbeat();
        }
        ListenForSignals();
        Write(NowMs(), "ready");
    }

    void Write(double at, const char* event, const QString& detail = {})
    {
        // Each line is flushed at once, so the lines written so far are in the file even if the
        // process ends without closing it.
        std::fprintf(log_, "%.3f %s%s%s\n", at, event, detail.isEmpty() ? "" : " ", detail.toUtf8().constData());
        std::fflush(log_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && !mapped_) {
            // The main window, not the tray icon's little window or a balloon.
            if (auto* window = qobject_cast<QWindow*>(watched);
                window && window->isExposed() && window->type() == Qt::Window && window->width() >= 100) {
                mapped_ = true;
                Write(NowMs(), "mapped");
            }
        } else if (event->type() == QEvent::Show && started_) {
            // A view made later (the look-up pop-up's) is watched from its first show.
            if (auto* view = qobject_cast<QWebEngineView*>(watched); view && !watched_.contains(view)) {
                Watch(view);
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched->isWidgetType()) {
                Write(NowMs(), "enter");
            }
        }
        // Events pass on unchanged; the probe only observes them.
        return QObject::eventFilter(watched, event);
    }

private:
    void Watch(QWebEngineView* view)
    {
        // Recorded so that a later Show of the same view does not connect loadFinished a second
        // time.
        watched_.insert(view);
        QPointer<QWebEngineView> guarded(view);
        // The QPointer becomes null if the view is destroyed before a load finishes, and the slot
        // then does nothing; failed loads are not logged.
        connect(view, &QWebEngineView::loadFinished, this, [this, guarded](bool ok) {
            if (!guarded || !ok) {
                return;
            }
            const QString url = guarded->url().toString();
            Write(NowMs(), "loaded", url);
            const QPoint origin = guarded->mapToGlobal(QPoint(0, 0));
            Write(NowMs(), "area",
                  QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(origin.x())
                      .arg(origin.y())
                      .arg(guarded->width())
                      .arg(guarded->height())
                      .arg(url));
            // Two animation frames: the second callback runs once the frame that
            // holds the loaded document has been produced. The page's own clock
            // stamps it, so polling for the stamp adds nothing to the figure.
            guarded->page()->runJavaScript(
                QStringLiteral("window.__lexoraBenchFrame = 0;"
                               "requestAnimationFrame(() => requestAnimationFrame(() => {"
                               "  window.__lexoraBenchFrame = performance.timeOrigin + performance.now(); }));"),
                kProbeWorld);
            PollFrame(guarded, url, 0);
        });
    }

    void PollFrame(QPointer<QWebEngineView> view, QString url, int attempt)
    {
        // Gives up after attempt 400 (2000 / 5), about two seconds of polls, or once the view is
        // gone; no painted line is written then.
        if (!view || attempt > 2000 / kFramePollMs) {
            return;
        }
        view->page()->runJavaScript(
            QStringLiteral("window.__lexoraBenchFrame || 0"), kProbeWorld,
            [this, view, url, attempt](const QVariant& stamp) {
                if (stamp.toDouble() > 0) {
                    Write(stamp.toDouble(), "painted", url);
                    return;
                }
                // Each retry is a fresh single-shot timer parented to the probe, so polling stops
                // if the probe goes away.
                QTimer::singleShot(kFramePollMs, this, [=, this] { PollFrame(view, url, attempt + 1); });
            });
    }

    void StartHeartbeat()
    {
        auto* heartbeat = new QTimer(this);
        heartbeat->setTimerType(Qt::PreciseTimer);
        heartbeat->setInterval(kHeartbeatMs);
        clock_.start();
        connect(heartbeat, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.nsecsElapsed();
            // The first beat has no previous one to compare with, since lastBeat_ starts at -1,
            // and only records its time.
            if (lastBeat_ >= 0) {
                // Lateness is the gap beyond the 10 ms interval: beats 13.2 ms apart log 3.200,
                // and an early beat logs 0.000 rather than a negative figure.
                const double late = (now - lastBeat_) / 1e6 - kHeartbeatMs;
                Write(NowMs(), "lag", QString::number(late < 0 ? 0.0 : late, 'f', 3));
            }
            lastBeat_ = now;
        });
        heartbeat->start();
    }

    void ListenForSignals()
    {
        requests_ = ListenForProbeRequests();
        // No request channel on this platform, so there is nothing to listen for.
        if (!requests_) {
            return;
        }
        notifier_ = WatchReady(requests_->Ready(), this, [this] {
            // Every code Take returns is acted on in order.
            for (const char code : requests_->Take()) {
                Act(code);
            }
        });
    }

    void Act(char code)
    {
        if (code == kProbeShow) {
            // Only windows this probe hid are shown again; any destroyed since then fail the
            // QPointer test and are skipped.
            for (const QPointer<QWidget>& window : hiddenByProbe_) {
                if (window) {
                    window->showNormal();
                }
            }
            hiddenByProbe_.clear();
        } else {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                // Only visible ordinary windows are hidden, not ones that bypass the window
                // manager.
                if (window->isVisible() && window->windowType() == Qt::Window &&
                    !window->windowFlags().testFlag(Qt::BypassWindowManagerHint)) {
                    window->hide();
                    hiddenByProbe_.append(window);
                }
            }
        }
        Write(NowMs(), code == kProbeHide ? "hidden" : "shown");
    }

    std::FILE* log_;
    bool mapped_ = false;
    bool started_ = false;
    QSet<QObject*> watched_;
    QElapsedTimer clock_;
    qint64 lastBeat_ = -1;
    QList<QPointer<QWidget>> hiddenByProbe_;
    std::unique_ptr<ProbeRequests> requests_;
    std::unique_ptr<QObject> notifier_;
};

}  // namespace

void StartBenchmarkProbe()
{
    const char* path = std::getenv("LEXORA_BENCH_LOG");
    // Unset or empty: no probe, no file, no event filter.
    if (path == nullptr || *path == '\0') {
        return;
    }
    // Appending lets several runs collect in one log.
    std::FILE* log = std::fopen(path, "a");
    if (log == nullptr) {
        return;
    }
    // The Probe's parent is the application object, which deletes it along with its other
    // children.
    new Probe(log);
}

}  // namespace lexora
