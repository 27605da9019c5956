#include "app/BrowserEngineSetup.h"

#include "lifecycle/BrowserEngineFlags.h"
#include "DesktopBackends.h"

#include <QLoggingCategory>
#include <QtGlobal>

namespace lexora {

namespace {

// Sets `name` unless the user's environment already does (even to nothing).
void SetUnlessSet(const char* name, const QByteArray& value)
{
    if (!qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
}

}  // namespace

void PrepareBrowserEngine()
{
    if (BrowserEngineSandboxRefused()) {
        SetUnlessSet("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    if (const auto flags = DefaultBrowserEngineFlags(ProcessEnvironment())) {
        SetUnlessSet("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray::fromStdString(*flags));
    }
    // A small window of text pages needs no graphics driver. Qt Quick's software scene
    // graph draws the views, and without an OpenGL integration on X11 neither Qt nor
    // the engine loads the driver: some 40 MiB with Mesa's llvmpipe, and its set-up at
    // start. The engine then composes its pages in software.
    SetUnlessSet("QT_QUICK_BACKEND", "software");
    SetUnlessSet("QT_XCB_GL_INTEGRATION", "none");
    // The engine prints its whole configuration at start unless told otherwise. A
    // filter rule, not QT_LOGGING_RULES: that variable may have been read already,
    // and the user's own rules in it still win over this one.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\nqt.webenginecontext.info=false"));
}

}  // namespace lexora
