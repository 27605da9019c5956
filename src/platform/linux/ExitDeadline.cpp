/*
 * Hands ExitWatch an action that ends the process at once with _exit(0).
 */
#include "linux/ExitDeadline.h"

#include <unistd.h>

namespace lexora {

ExitDeadline::ExitDeadline(std::chrono::milliseconds teardown) : ExitWatch([] { ::_exit(0); }, teardown) {}

}  // namespace lexora
