// A second program for the single-instance tests: asks for the instance named by
// its argument, prints "first" or "another", and keeps what it got until its
// input ends.

#include "windows/SingleInstanceMutex.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    lexora::SingleInstanceMutex instance(argv[1]);
    std::cout << (instance.IsAnotherInstanceRunning() ? "another" : "first") << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
