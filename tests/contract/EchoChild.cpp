// A program for the process tests: says "ready", repeats every line it reads, and
// says "bye" when its input ends. One that is ended from outside never says "bye".
// It ends itself after two minutes, so that a test that fails to end it cannot
// leave it behind.
//
// With the argument "end-own-program" it first ends the other processes of its own
// file through the platform's process table and says "ended N".

#include "ContractBackends.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    std::cout << "ready" << std::endl;
    if (argc == 2 && std::string(argv[1]) == "end-own-program") {
        const int ended = lexora::testing::MakeProcessTable()->EndProgram(lexora::testing::OwnProgramPath());
        std::cout << "ended " << ended << std::endl;
    }
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::minutes(2));
        std::cout << "bye" << std::endl;
        std::_Exit(3);
    }).detach();
    std::string line;
    while (std::getline(std::cin, line)) {
        std::cout << line << std::endl;
    }
    std::cout << "bye" << std::endl;
    return 0;
}
