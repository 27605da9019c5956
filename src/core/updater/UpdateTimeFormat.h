#pragma once
// "UpDateTime": the local date and time of an update, in the form the user's locale
// gives a date value: the short date, a blank and the long time, and the date alone
// at exactly midnight.
//
// The user's locale is the one POSIX gives the time category: the first set of
// LC_ALL, LC_TIME and LANG. Its form is the one Windows shows for that locale (the
// settings value stays what the Windows program wrote there). A locale the table does
// not know, "C" and "POSIX" included, takes the form of Chinese (PRC), the locale of
// the program's users.

#include "base/LocalTime.h"
#include "settings/Registry.h"

#include <string>
#include <string_view>

namespace lexora {

// Pictures in the Windows notation: yyyy yy MM M dd d HH H hh h mm m ss s tt;
// any other character stands for itself.
struct DateTimeForm {
    std::string shortDate;
    std::string longTime;
    std::string am;  // what "tt" shows before noon
    std::string pm;
};

// The name of the time locale, without code set or modifier: "zh_CN.UTF-8" gives "zh_CN".
std::string TimeLocaleName(const EnvironmentLookup& environment);

DateTimeForm DateTimeFormForLocale(std::string_view localeName);

std::string FormatDateTime(const LocalDateTime& moment, const DateTimeForm& form);

}  // namespace lexora
