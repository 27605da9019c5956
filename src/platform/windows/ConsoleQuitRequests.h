#pragma once
// Requests to quit from the console the program was started from: Ctrl+C,
// Ctrl+Break and the console's closing. The console's handler runs on a thread of
// the system's; it sets an event object the user-interface thread waits on. For
// the closing it then waits (a little under the five seconds the system grants)
// until the shutdown has let go, so the process is not ended under it. The end
// of the desktop session reaches the windows themselves (the toolkit's session
// end), not this handler, in a program with windows.

#include "lifecycle/QuitRequests.h"

namespace lexora {

class ConsoleQuitRequests final : public QuitRequests {
public:
    // Installs the handler once per process (later calls return the same object);
    // nullptr when it cannot be installed, and the console's default stays.
    static ConsoleQuitRequests* Install();

    ReadyHandle Ready() const override;
    bool TakeRequests() override;

private:
    explicit ConsoleQuitRequests(void* event) : event_(event) {}
    void* event_;
};

}  // namespace lexora
