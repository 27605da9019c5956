// A program for the process tests: says "ready", repeats every line it reads, and
// says "bye" when its input ends. One that is ended from outside never says "bye".
// It ends itself after two minutes, so that a test that fails to end it cannot
// leave it behind.

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

int main()
{
    std::cout << "ready" << std::endl;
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
