/*
 * Matches a running executable to a program name, ignoring case, with ".exe" added to both sides.
 * `FindProcessId` returns the id of the first match in list order, or 0 when none matches.
 */
#include "updater/ProcessMatch.h"

#include "base/AsciiText.h"

#include <string>

namespace lexora {
namespace {

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

bool MatchesProgramName(std::string_view executableName, std::string_view name)
{
    std::string wanted = AsciiLower(TrimBlanks(name));
    // A name that is empty or all blanks matches nothing.
    if (wanted.empty()) {
        return false;
    }
    const std::string suffix = ".exe";
    if (!wanted.ends_with(suffix)) {
        wanted += suffix;
    }
    // Given "lexoradict", the search is for "lexoradict.exe". "old_lexoradict.exe" contains it,
    // but "lexoradictupdate.exe" does not.
    return (AsciiLower(executableName) + suffix).find(wanted) != std::string::npos;
}

std::int64_t FindProcessId(const std::vector<ProcessEntry>& processes, std::string_view name)
{
    for (const ProcessEntry& process : processes) {
        if (MatchesProgramName(process.executableName, name)) {
            return process.id;
        }
    }
    return 0;
}

}  // namespace lexora
