#pragma once

#include <string>

namespace lexora {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Information, Error };
enum class MessageAnswer { Ok, Yes, No };

// A modal message box; returns when the user has closed it.
class MessageBoxPort {
public:
    virtual ~MessageBoxPort() = default;
    virtual MessageAnswer Show(const std::string& text, const std::string& title, MessageButtons buttons,
                               MessageIcon icon) = 0;
};

}  // namespace lexora
