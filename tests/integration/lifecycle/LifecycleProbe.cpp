// A small program for tests that need real processes:
//   lifecycle_probe lock <path> [exec-sleep]   takes the single-instance lock; exit 3
//                                              when another holds it, else prints
//                                              "first" and waits to be killed (or
//                                              becomes "sleep 30", keeping its pid)
//   lifecycle_probe folder                     prints the program's folder
//   lifecycle_probe hung-teardown              a shutdown whose teardown never ends:
//                                              prints "closed", then waits forever

#include "linux/ExitDeadline.h"
#include "linux/ProgramFolder.h"
#include "linux/SingleInstanceLock.h"

#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "folder") {
        std::printf("%s\n", lexora::RunningProgramFolder().c_str());
        return 0;
    }
    if (mode == "hung-teardown") {
        lexora::ExitDeadline deadline(std::chrono::milliseconds(100));
        deadline.Start(std::chrono::milliseconds(200));
        deadline.WindowsClosed();
        std::printf("closed\n");
        std::fflush(stdout);
        for (;;) {
            ::pause();
        }
    }
    if (mode == "lock" && argc > 2) {
        lexora::SingleInstanceLock lock(argv[2]);
        if (lock.IsAnotherInstanceRunning()) {
            return 3;
        }
        std::printf("first\n");
        std::fflush(stdout);
        if (argc > 3 && std::string(argv[3]) == "exec-sleep") {
            ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
            return 4;
        }
        for (;;) {
            ::pause();
        }
    }
    return 2;
}
