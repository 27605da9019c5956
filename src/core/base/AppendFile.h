#pragma once
// A file that only grows, for the program's log: each Append adds its bytes at the
// end, whatever else writes to the file meanwhile.

#include <string_view>

namespace lexora {

class AppendFile {
public:
    virtual ~AppendFile() = default;
    // False when nothing was written.
    virtual bool Append(std::string_view bytes) = 0;
};

}  // namespace lexora
