#include "app/BrowserEngineSetup.h"

#include "lifecycle/BrowserEngineFlags.h"
#include "linux/SettingsStack.h"

#include <QLoggingCategory>

#include <cstdlib>
#include <unistd.h>

namespace lexora {

void PrepareBrowserEngine()
{
    // Chromium refuses to run as root with its sandbox on.
    if (geteuid() == 0) {
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    if (const auto flags = DefaultBrowserEngineFlags(ProcessEnvironment())) {
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags->c_str(), 0);
    }
    // A small window of text pages needs no graphics driver. Qt Quick's software scene
    // graph draws the views, and without an OpenGL integration on X11 neither Qt nor
    // the engine loads the driver: some 40 MiB with Mesa's llvmpipe, and its set-up at
    // start. The engine then composes its pages in software.
    setenv("QT_QUICK_BACKEND", "software", 0);
    setenv("QT_XCB_GL_INTEGRATION", "none", 0);
    // The engine prints its whole configuration at start unless told otherwise. A
    // filter rule, not QT_LOGGING_RULES: that variable may have been read already,
    // and the user's own rules in it still win over this one.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\nqt.webenginecontext.info=false"));
}

}  // namespace lexora
