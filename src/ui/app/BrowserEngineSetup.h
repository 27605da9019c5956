#pragma once

namespace lexora {

// How the browser engine runs, set before the QApplication exists (the engine
// reads it once). Settings the user made in the environment win.
void PrepareBrowserEngine();

}  // namespace lexora
