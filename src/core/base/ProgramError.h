#pragma once

#include <stdexcept>
#include <string>

namespace lexora {

// An error the program raises itself, numbered from 10000 up.
class ProgramError : public std::runtime_error {
public:
    ProgramError(int number, const std::string& description) : std::runtime_error(description), number_(number) {}
    int Number() const { return number_; }

private:
    int number_;
};

}  // namespace lexora
