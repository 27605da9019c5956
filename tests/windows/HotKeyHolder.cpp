// A second program for the hotkey tests: registers the hotkey given as its
// argument ("Ctrl+Alt+F7"), prints "taken", "already taken" or "unavailable", and
// keeps it until its input ends.

#include "shell/HotKey.h"
#include "windows/WindowsGlobalHotKey.h"

#include <iostream>
#include <string>
#include <variant>

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const auto parsed = lexora::ParseHotKey(argv[1]);
    if (!std::holds_alternative<lexora::HotKey>(parsed)) return 2;
    lexora::WindowsGlobalHotKey hotKey;
    switch (hotKey.Register(std::get<lexora::HotKey>(parsed), [] {})) {
    case lexora::HotKeyGrab::Taken: std::cout << "taken" << std::endl; break;
    case lexora::HotKeyGrab::AlreadyTaken: std::cout << "already taken" << std::endl; break;
    case lexora::HotKeyGrab::Unavailable: std::cout << "unavailable" << std::endl; break;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
