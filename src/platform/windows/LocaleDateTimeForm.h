#pragma once
// The date and time form of "UpDateTime" on Windows: the pictures the user's locale
// settings hold (short date, long time, the morning and afternoon marks), which the
// logic's FormatDateTime applies as the system applies them to a date value.

#include "updater/UpdateTimeFormat.h"

#include <string>

namespace lexora {

// The form of a locale by its name ("zh-CN", "en-US"); empty text for the user's
// own settings, customisations included. A locale the system does not know, or
// settings it cannot read, give the form of Chinese (PRC).
DateTimeForm LocaleDateTimeForm(const std::string& localeName = {});

}  // namespace lexora
