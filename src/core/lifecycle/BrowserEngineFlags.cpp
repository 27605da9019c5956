#include "lifecycle/BrowserEngineFlags.h"

namespace lexora {

std::optional<std::string> DefaultBrowserEngineFlags(const EnvironmentLookup& environment)
{
    if (environment("QTWEBENGINE_CHROMIUM_FLAGS")) {
        return std::nullopt;
    }
    // --process-per-site: both views show the service's pages, so one renderer
    // process for the site rather than one per view.
    // PaintHolding off: on a navigation within the site the engine otherwise
    // keeps the old document on screen and holds the new one's first frame back
    // for a later begin-frame (up to 16.7 ms), so that the page does not flash.
    // The result pages are whole at their first frame; a look-up shows some
    // 11 ms sooner.
    return "--process-per-site --disable-features=PaintHolding";
}

}  // namespace lexora
