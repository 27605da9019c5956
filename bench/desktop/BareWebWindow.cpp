// The benchmark's yardstick: a bare Qt WebEngine window of the main window's
// design size that loads one address, with the same probe as lexoradict and
// nothing else.
//
//   lexora-bench-bare-window URL

#include "app/BenchmarkProbe.h"

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s URL\n", argv[0]);
        return 2;
    }
    QWebEngineView view;
    view.resize(508, 324);  // 7620 x 4860 twips at 96 dpi
    view.setUrl(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    lexora::StartBenchmarkProbe();
    return QApplication::exec();
}
