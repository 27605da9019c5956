// A QApplication for the whole run: the browser engine starts once per process,
// set up as the program sets it up.

#include "app/BrowserEngineSetup.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    lexora::PrepareBrowserEngine();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
