/*
 * Wraps a settings backend so that the autostart setting is mirrored as a desktop entry in the
 * autostart folder. Each call goes to the inner backend first. A write of that one value then
 * rewrites the entry from its command, and a delete removes the entry. DesktopExecLine rebuilds
 * the command as an Exec line.
 */
#include "linux/AutostartProjection.h"

#include "linux/AtomicReplace.h"
#include "linux/DesktopEntry.h"
#include "linux/PrivateFiles.h"
#include "settings/RegistryNames.h"
#include "settings/SettingsTable.h"

#include <unistd.h>

#include <vector>

namespace lexora {
namespace {

constexpr std::string_view kEntryFileName = "lexoradict.desktop";

// The root must match exactly; the key and name are compared after FoldRegistryName, so spellings
// it folds alike count as the same value.
bool IsRunValue(RootKey root, std::string_view key, std::string_view name)
{
    const SettingDefinition& run = DefinitionOf(Setting::AutostartEntry);
    return root == run.root && FoldRegistryName(key) == FoldRegistryName(run.key) &&
           FoldRegistryName(name) == FoldRegistryName(run.writeName);
}

// Splits on runs of spaces only and yields no empty pieces: "  -a  -b " gives "-a" and "-b".
std::vector<std::string_view> SplitWords(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', position);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        position = end;
    }
    return words;
}

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<std::string> DesktopExecLine(std::string_view command)
{
    command = Trim(command);
    if (command.empty() || HasControlCharacter(command)) {
        return std::nullopt;
    }
    std::string_view program;
    std::vector<std::string_view> arguments;
    // A quoted program ends at the next quote and may hold spaces: '"/opt/my app/lexoradict" -min'
    // gives the program /opt/my app/lexoradict and the argument -min.
    if (command.front() == '"') {
        const std::size_t close = command.find('"', 1);
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        program = command.substr(1, close - 1);
        arguments = SplitWords(command.substr(close + 1));
    } else {
        std::vector<std::string_view> words = SplitWords(command);
        // Unquoted, trailing words that look like switches become arguments and the rest is the
        // program. The program is cut from command, so its inner spaces stay: "/home/u/my
        // app/lexoradict -min" gives that path and -min. At least one word always stays the
        // program.
        std::size_t programWords = words.size();
        // A switch holds no "/": "/home/u/my -old/lexoradict" is one path.
        while (programWords > 1 && words[programWords - 1].front() == '-' &&
               words[programWords - 1].find('/') == std::string_view::npos) {
            --programWords;
        }
        const std::string_view last = words[programWords - 1];
        program = command.substr(0, static_cast<std::size_t>(last.data() + last.size() - command.data()));
        arguments.assign(words.begin() + static_cast<std::ptrdiff_t>(programWords), words.end());
    }
    // Only a quoted empty name, as in '"" -x', arrives here empty.
    if (program.empty()) {
        return std::nullopt;
    }
    // GLib looks for the program under its name with "%%" still doubled and refuses
    // the entry; started through env, the name is only an argument.
    std::string line = program.find('%') != std::string_view::npos ? "/usr/bin/env " : "";
    line += DesktopExecArgument(program);
    for (const std::string_view argument : arguments) {
        line += ' ';
        line += DesktopExecArgument(argument);
    }
    return line;
}

std::optional<std::string> AutostartEntryText(std::string_view command)
{
    const std::optional<std::string> exec = DesktopExecLine(command);
    if (!exec) {
        return std::nullopt;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Lexora桌面版\n"
           "Comment=快捷方便查单词，随时随意背单词！\n"
           "Exec=" + *exec + "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

AutostartProjection::AutostartProjection(std::unique_ptr<RegistryBackend> inner, std::string autostartFolder)
    : inner_(std::move(inner)), folder_(std::move(autostartFolder))
{
}

std::string AutostartProjection::EntryPath() const
{
    return folder_ + "/" + std::string(kEntryFileName);
}

RegistryQuery AutostartProjection::QueryValue(RootKey root, std::string_view key, std::string_view name,
                                              std::size_t bufferSize)
{
    return inner_->QueryValue(root, key, name, bufferSize);
}

// The inner store comes first. When it fails, or the call is for another value, its result is
// returned and the entry is left alone. For the run value the entry's result is returned, so a
// stored command whose entry cannot be written reports false.
bool AutostartProjection::SetValue(RootKey root, std::string_view key, std::string_view name, std::uint32_t type,
                                   std::span<const std::uint8_t> data)
{
    const bool stored = inner_->SetValue(root, key, name, type, data);
    if (!stored || !IsRunValue(root, key, name)) {
        return stored;
    }
    // Only a plain string is a command the entry can carry; any other kind of value
    // leaves no entry behind that would run something else.
    std::string_view command(reinterpret_cast<const char*>(data.data()), data.size());
    if (type != static_cast<std::uint32_t>(RegType::Sz)) {
        RemoveEntry();
        return false;
    }
    // One trailing NUL, the string terminator in registry data, is dropped before the command is
    // parsed.
    if (!command.empty() && command.back() == '\0') {
        command.remove_suffix(1);
    }
    return WriteEntry(command);
}

bool AutostartProjection::DeleteValue(RootKey root, std::string_view key, std::string_view name)
{
    const bool deleted = inner_->DeleteValue(root, key, name);
    // The entry is removed even when the inner delete failed; the return value stays the inner
    // one.
    if (IsRunValue(root, key, name)) {
        RemoveEntry();
    }
    return deleted;
}

bool AutostartProjection::WriteEntry(std::string_view command)
{
    // Any exception while building the text or the path becomes false.
    try {
        const std::optional<std::string> text = AutostartEntryText(command);
        if (!text) {
            // A command that cannot become an Exec line removes any older entry, so no earlier
            // command stays set to start.
            RemoveEntry();
            return false;
        }
        const std::string path = EntryPath();
        // The temporary prefix lies in the entry's own folder, as ReplaceFileAtomically requires.
        // Mode 0600 leaves the entry readable and writable by its owner alone.
        return MakePrivateFolders(folder_) && ReplaceFileAtomically(path, path + ".tmp-", *text, 0600);
    } catch (...) {
        return false;
    }
}

void AutostartProjection::RemoveEntry()
{
    ::unlink(EntryPath().c_str());  // removes a link itself, never its target
}

}  // namespace lexora
