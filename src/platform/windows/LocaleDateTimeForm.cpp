/*
 * Reads the short date, long time and morning and afternoon marks of a locale through
 * GetLocaleInfoEx, as UTF-8. If any one of the four cannot be read, the whole form falls back to
 * that of zh_CN.
 */
#include "windows/LocaleDateTimeForm.h"

#include "windows/WideText.h"

#include <windows.h>

#include <iterator>
#include <optional>

namespace lexora {
namespace {

std::optional<std::string> LocaleText(const wchar_t* locale, LCTYPE item)
{
    wchar_t text[128];
    const int length = ::GetLocaleInfoEx(locale, item, text, static_cast<int>(std::size(text)));
    // The length counted includes the terminating null, hence length - 1. Zero means failure,
    // which includes text longer than the 128-character buffer.
    if (length <= 0) return std::nullopt;
    return Utf8FromWide(std::wstring_view(text, static_cast<std::size_t>(length - 1)));
}

}  // namespace

DateTimeForm LocaleDateTimeForm(const std::string& localeName)
{
    const std::wstring wideName = WideFromUtf8(localeName);
    const wchar_t* locale = localeName.empty() ? LOCALE_NAME_USER_DEFAULT : wideName.c_str();
    const std::optional<std::string> shortDate = LocaleText(locale, LOCALE_SSHORTDATE);
    const std::optional<std::string> longTime = LocaleText(locale, LOCALE_STIMEFORMAT);
    const std::optional<std::string> am = LocaleText(locale, LOCALE_S1159);
    const std::optional<std::string> pm = LocaleText(locale, LOCALE_S2359);
    if (!shortDate || !longTime || !am || !pm) {
        return DateTimeFormForLocale("zh_CN");
    }
    return {*shortDate, *longTime, *am, *pm};
}

}  // namespace lexora
