// The benchmark's yardstick: a bare Qt WebEngine window of the main window's
// design size that loads one address, with the same probe as lexoradict and
// nothing else. With look-up addresses, each Return loads the next of them, as
// a look-up in lexoradict loads its result page; --immediate-frames puts the
// engine's frames on screen as lexoradict's views do.
//
//   lexora-bench-bare-window [--immediate-frames] URL [LOOK-UP-URL...]

#include "app/BenchmarkProbe.h"
#include "mainwindow/ImmediateFrames.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

namespace {

class ReturnLoadsNext final : public QObject {
public:
    ReturnLoadsNext(QWebEngineView* view, QStringList urls) : QObject(view), view_(view), urls_(std::move(urls))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() && !urls_.isEmpty()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                view_->setUrl(QUrl(urls_.takeFirst()));
                return true;
            }
        }
        return false;
    }

private:
    QWebEngineView* view_;
    QStringList urls_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    const bool immediateFrames = arguments.removeAll(QStringLiteral("--immediate-frames")) > 0;
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: %s [--immediate-frames] URL [LOOK-UP-URL...]\n", argv[0]);
        return 2;
    }
    QWebEngineView view;
    view.resize(508, 324);  // 7620 x 4860 twips at 96 dpi
    if (immediateFrames) {
        lexora::PresentFramesAtOnce(&view);
    }
    new ReturnLoadsNext(&view, arguments.mid(1));
    view.setUrl(QUrl(arguments.first()));
    view.show();
    lexora::StartBenchmarkProbe();
    return QApplication::exec();
}
