// Stands in for the main program in the updater's tests: a small executable that
// records how it was started and then waits to be ended.
//   LEXORA_STANDIN_REPORT  file to write "<pid> <session id> <parent pid> <argument count>" to
//   LEXORA_STANDIN_SECONDS how long to live (default 600)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char**)
{
    if (const char* report = std::getenv("LEXORA_STANDIN_REPORT")) {
        const std::string temporary = std::string(report) + ".tmp";
        if (FILE* file = std::fopen(temporary.c_str(), "w")) {
            std::fprintf(file, "%d %d %d %d\n", getpid(), getsid(0), getppid(), argc - 1);
            std::fclose(file);
            std::rename(temporary.c_str(), report);
        }
    }
    const char* seconds = std::getenv("LEXORA_STANDIN_SECONDS");
    sleep(seconds ? static_cast<unsigned>(std::atoi(seconds)) : 600);
    return 0;
}
