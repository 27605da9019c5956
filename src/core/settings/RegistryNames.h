#pragma once

#include <string>
#include <string_view>

namespace lexora {

// Key and value names compare without regard to letter case (ASCII letters, as the
// program's names are ASCII); this is the form they compare in.
inline std::string FoldRegistryName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

}  // namespace lexora
