/*
 * Formats an update's moment by locale. `TimeLocaleName` takes the locale from the environment.
 * `DateTimeFormForLocale` picks a row from the table: an exact name first, then the same language,
 * then the first row. `FormatDateTime` expands the short date picture and, unless the time is
 * exactly midnight, a blank and the long time picture. `ApplyPicture` works through runs of
 * repeated picture letters.
 */
#include "updater/UpdateTimeFormat.h"

#include <array>
#include <cstdio>

namespace lexora {
namespace {

struct LocaleForm {
    std::string_view locale;
    std::string_view shortDate;
    std::string_view longTime;
    std::string_view am;
    std::string_view pm;
};

// Windows' defaults for these locales; a bare language takes its first row.
constexpr std::array kLocaleForms{
    LocaleForm{"zh_CN", "yyyy/M/d", "H:mm:ss", "上午", "下午"},
    LocaleForm{"zh_SG", "d/M/yyyy", "tt h:mm:ss", "上午", "下午"},
    LocaleForm{"zh_TW", "yyyy/M/d", "tt hh:mm:ss", "上午", "下午"},
    LocaleForm{"zh_HK", "d/M/yyyy", "H:mm:ss", "上午", "下午"},
    LocaleForm{"en_US", "M/d/yyyy", "h:mm:ss tt", "AM", "PM"},
    LocaleForm{"en_GB", "dd/MM/yyyy", "HH:mm:ss", "AM", "PM"},
    LocaleForm{"de_DE", "dd.MM.yyyy", "HH:mm:ss", "", ""},
    LocaleForm{"fr_FR", "dd/MM/yyyy", "HH:mm:ss", "", ""},
    LocaleForm{"ja_JP", "yyyy/MM/dd", "H:mm:ss", "午前", "午後"},
};

DateTimeForm FormOf(const LocaleForm& row)
{
    return {std::string(row.shortDate), std::string(row.longTime), std::string(row.am), std::string(row.pm)};
}

std::string Number(int value, std::size_t width)
{
    char buffer[16];
    // Zero-pads to the width; a wider value prints in full, e.g. 123 at width 2 stays "123".
    std::snprintf(buffer, sizeof buffer, "%0*d", static_cast<int>(width), value);
    return buffer;
}

// Length of the run of `c` starting at `text[i]`.
std::size_t RunLength(std::string_view text, std::size_t i)
{
    std::size_t end = i;
    while (end < text.size() && text[end] == text[i]) ++end;
    return end - i;
}

std::string ApplyPicture(std::string_view picture, const LocalDateTime& t, const DateTimeForm& form)
{
    std::string out;
    std::size_t i = 0;
    while (i < picture.size()) {
        const char c = picture[i];
        const std::size_t run = RunLength(picture, i);
        // A run longer than two uses only two characters and the rest is read again, so "MMM" for
        // month 3 gives "03" then "3", i.e. "033".
        const std::size_t width = run >= 2 ? 2 : 1;
        std::size_t used = run;
        switch (c) {
        case 'y':
            // Four or more y's use four characters; one to three give a two-digit year, so "yyyyy"
            // prints four digits, then two more.
            if (run >= 4) { out += Number(t.year, 4); used = 4; }
            else { out += Number(t.year % 100, 2); used = run; }
            break;
        case 'M': out += Number(t.month, width); used = width; break;
        case 'd': out += Number(t.day, width); used = width; break;
        case 'H': out += Number(t.hour, width); used = width; break;
        // Hour 0 shows 12 and hour 13 shows 1.
        case 'h': out += Number(t.hour % 12 == 0 ? 12 : t.hour % 12, width); used = width; break;
        case 'm': out += Number(t.minute, width); used = width; break;
        case 's': out += Number(t.second, width); used = width; break;
        // The whole run is used, whatever its length; rows with empty markers show nothing here.
        case 't': out += t.hour < 12 ? form.am : form.pm; used = run; break;
        // Characters other than picture letters are copied one at a time.
        default: out += c; used = 1; break;
        }
        i += used;
    }
    return out;
}

}  // namespace

std::string TimeLocaleName(const EnvironmentLookup& environment)
{
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const std::optional<std::string> value = environment(variable);
        if (value && !value->empty()) {
            // Cuts at the first '.' or '@', so "en_US@euro" gives "en_US". An empty variable is
            // skipped in favour of the next one.
            return value->substr(0, value->find_first_of(".@"));
        }
    }
    return "C";
}

DateTimeForm DateTimeFormForLocale(std::string_view localeName)
{
    for (const LocaleForm& row : kLocaleForms) {
        if (row.locale == localeName) return FormOf(row);
    }
    // A bare "zh" has no underscore, so the whole name is the language and it takes the zh_CN row;
    // "de_AT" takes de_DE.
    const std::string_view language = localeName.substr(0, localeName.find('_'));
    for (const LocaleForm& row : kLocaleForms) {
        if (row.locale.substr(0, row.locale.find('_')) == language) return FormOf(row);
    }
    // Unknown names such as "C" take the zh_CN row.
    return FormOf(kLocaleForms.front());
}

std::string FormatDateTime(const LocalDateTime& moment, const DateTimeForm& form)
{
    std::string text = ApplyPicture(form.shortDate, moment, form);
    // With "yyyy/M/d" and "H:mm:ss", month 3, day 5 at 9:07:03 ends ".../3/5 9:07:03". At 0:00:00
    // the date stands alone.
    if (moment.hour != 0 || moment.minute != 0 || moment.second != 0) {
        text += ' ';
        text += ApplyPicture(form.longTime, moment, form);
    }
    return text;
}

}  // namespace lexora
