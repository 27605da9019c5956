/*
 * Converts a RegFileHive to and from the .reg-style text described in its header, and looks up
 * keys and values by case-insensitive name. FormatRegFile writes the header line, a comment line
 * with the hive name, then each key in brackets followed by one AppendValue line per value.
 * ParseRegFile reads lines through a LineReader, opens or reuses a key at each bracket line, and
 * passes each value line through ParseValueLine into RegFileHive::SetValue. Escape and Unescape
 * are inverses over any byte string. ParseHexList may take further lines from the same LineReader,
 * so one value can span several lines.
 */
#include "linux/RegFileFormat.h"

#include "base/AsciiText.h"
#include "base/Utf8.h"
#include "settings/RegistryNames.h"

#include <algorithm>

namespace lexora {
namespace {

// Type numbers that choose the written form here and that appear as N in "str(N)" and "hex(N)".
constexpr std::uint32_t kSz = 1;
constexpr std::uint32_t kExpandSz = 2;
constexpr std::uint32_t kBinary = 3;
constexpr std::uint32_t kDword = 4;
constexpr std::uint32_t kMultiSz = 7;
// AppendHexData breaks the line after every 25 bytes.
constexpr std::size_t kHexBytesPerLine = 25;

const char kHexDigits[] = "0123456789abcdef";

// Lengths must match before the folded forms are compared, so two names with different byte
// lengths never count as the same.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && FoldRegistryName(a) == FoldRegistryName(b);
}

// Two lower-case digits, high nibble first: 0xAF gives "af".
void AppendHexByte(std::string& out, unsigned char value)
{
    out += kHexDigits[value >> 4];
    out += kHexDigits[value & 0x0F];
}

// Quoted form of arbitrary bytes; `closing` is the delimiter that ends the text.
std::string Escape(std::string_view text, char closing)
{
    std::string out;
    out.reserve(text.size() + 2);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A valid UTF-8 sequence is copied unchanged. A byte of 0x80 or above that does not start
        // one falls through and becomes \xHH.
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            if (length > 0) {
                out.append(text, i, length);
                i += length;
                continue;
            }
        }
        ++i;
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == 0) {
            out += "\\0";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || c >= 0x80 || c == static_cast<unsigned char>(closing)) {
            out += "\\x";
            AppendHexByte(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Precondition: `terminators` is at most data.size(). Callers check this first through EndsInNuls.
std::string_view DataText(const std::vector<std::uint8_t>& data, std::size_t terminators)
{
    return {reinterpret_cast<const char*>(data.data()), data.size() - terminators};
}

bool EndsInNuls(const std::vector<std::uint8_t>& data, std::size_t count)
{
    return data.size() >= count && std::all_of(data.end() - static_cast<std::ptrdiff_t>(count), data.end(),
                                                [](std::uint8_t b) { return b == 0; });
}

// With 26 bytes, the first 25 sit on one line. The 26th follows ",", a backslash, a newline and
// two spaces.
void AppendHexData(std::string& out, const std::vector<std::uint8_t>& data)
{
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0) {
            out += ',';
            if (i % kHexBytesPerLine == 0) {
                out += "\\\n  ";
            }
        }
        AppendHexByte(out, data[i]);
    }
}

void AppendValue(std::string& out, const RegFileValue& value)
{
    // The unnamed (default) value is written as a bare @, which ParseValueLine reads back as an
    // empty name.
    out += value.name.empty() ? std::string("@") : '"' + Escape(value.name, '"') + '"';
    out += '=';
    const auto& data = value.data;
    // A text form is used only when the bytes end in their NULs, because parsing always appends
    // them. A type 1 value without a final NUL therefore goes out as hex(1) instead.
    if (value.type == kSz && EndsInNuls(data, 1)) {
        out += '"' + Escape(DataText(data, 1), '"') + '"';
    } else if (value.type == kExpandSz && EndsInNuls(data, 1)) {
        out += "str(2):\"" + Escape(DataText(data, 1), '"') + '"';
    } else if (value.type == kMultiSz && EndsInNuls(data, 2)) {
        out += "str(7):\"" + Escape(DataText(data, 2), '"') + '"';
    } else if (value.type == kDword && data.size() == 4) {
        out += "dword:";
        // Bytes are written from last to first: data {c4,1d,00,00} gives "dword:00001dc4".
        for (std::size_t i = 4; i-- > 0;) {
            AppendHexByte(out, data[i]);
        }
    } else {
        if (value.type == kBinary) {
            out += "hex:";
        } else {
            // Lower-case hex of the type without leading zeros, collected backwards and then
            // reversed. Type 0x20 gives "hex(20):", and the do-while makes type 0 give "hex(0):".
            char type[16];
            std::size_t length = 0;
            std::uint32_t rest = value.type;
            do {
                type[length++] = kHexDigits[rest & 0x0F];
                rest >>= 4;
            } while (rest != 0);
            out += "hex(";
            while (length > 0) {
                out += type[--length];
            }
            out += "):";
        }
        AppendHexData(out, data);
    }
    out += '\n';
}

// ---- parsing ----

class LineReader {
public:
    // Splits on '\n' and drops one '\r' before it. When the text ends in '\n', no empty line
    // follows the last one.
    explicit LineReader(std::string_view text) : text_(text) {}

    bool Next(std::string_view& line)
    {
        if (position_ >= text_.size()) {
            return false;
        }
        // When find returns npos, min maps it to the end of the text, so the last line needs no
        // newline.
        const std::size_t end = std::min(text_.find('\n', position_), text_.size());
        line = text_.substr(position_, end - position_);
        position_ = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        return true;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// Only spaces and tabs are trimmed. A line made only of them becomes empty.
std::string_view TrimLeft(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimRight(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(" \t");
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps to the text's length, so a prefix longer than the text simply fails to match.
    return text.substr(0, prefix.size()) == prefix;
}

// Reads escaped text up to the unescaped `closing` character and moves past it.
std::optional<std::string> Unescape(std::string_view& text, char closing)
{
    std::string out;
    std::size_t i = 0;
    // On success `text` is left just past the delimiter. On any failure it is left unchanged and
    // nullopt is returned.
    while (i < text.size()) {
        const char c = text[i++];
        if (c == closing) {
            text.remove_prefix(i);
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= text.size()) {
            return std::nullopt;
        }
        const char escaped = text[i++];
        switch (escaped) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case '0': out += '\0'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // Exactly two hex digits must follow \x, so "\x4" or "\x4g" rejects the whole line.
            if (i + 2 > text.size() || AsciiHexValue(text[i]) < 0 || AsciiHexValue(text[i + 1]) < 0) {
                return std::nullopt;
            }
            out += static_cast<char>(AsciiHexValue(text[i]) * 16 + AsciiHexValue(text[i + 1]));
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;  // no closing delimiter
}

std::optional<std::uint32_t> ParseHexNumber(std::string_view digits)
{
    // At most eight digits, so the value always fits in 32 bits and cannot overflow.
    if (digits.empty() || digits.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t number = 0;
    for (const char c : digits) {
        const int digit = AsciiHexValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        number = number * 16 + static_cast<std::uint32_t>(digit);
    }
    return number;
}

std::vector<std::uint8_t> TextData(const std::string& text, std::size_t terminators)
{
    // Text types get back the NULs that Escape left off: one for types 1 and 2, two for type 7.
    std::vector<std::uint8_t> data(text.begin(), text.end());
    data.insert(data.end(), terminators, 0);
    return data;
}

// "hex:" lists: two-digit bytes separated by commas; a trailing backslash continues
// the list on the next line.
std::optional<std::vector<std::uint8_t>> ParseHexList(std::string_view rest, LineReader& lines)
{
    std::vector<std::uint8_t> data;
    for (;;) {
        // A trailing backslash is removed before the bytes are read, and it marks that the next
        // line continues the list.
        rest = TrimRight(rest);
        bool continues = false;
        if (!rest.empty() && rest.back() == '\\') {
            continues = true;
            rest = TrimRight(rest.substr(0, rest.size() - 1));
        }
        while (!rest.empty()) {
            rest = TrimLeft(rest);
            if (rest.size() < 2 || AsciiHexValue(rest[0]) < 0 || AsciiHexValue(rest[1]) < 0) {
                return std::nullopt;
            }
            data.push_back(static_cast<std::uint8_t>(AsciiHexValue(rest[0]) * 16 + AsciiHexValue(rest[1])));
            rest = TrimLeft(rest.substr(2));
            if (!rest.empty()) {
                if (rest[0] != ',') {
                    return std::nullopt;
                }
                rest.remove_prefix(1);
                // A comma at the very end is allowed only when a continuation line follows. An
                // empty "hex:" list gives empty data.
                if (TrimLeft(rest).empty() && !continues) {
                    return std::nullopt;  // a list may not end in a comma
                }
            }
        }
        if (!continues) {
            return data;
        }
        // Input that ends while a continuation is still expected rejects the value.
        if (!lines.Next(rest)) {
            return std::nullopt;
        }
    }
}

std::optional<RegFileValue> ParseValueLine(std::string_view line, LineReader& lines)
{
    RegFileValue value;
    // Precondition: the caller has checked that line[0] is '@' or '"'.
    if (line[0] == '@') {
        line.remove_prefix(1);
    } else {
        line.remove_prefix(1);  // the opening quote
        auto name = Unescape(line, '"');
        if (!name) {
            return std::nullopt;
        }
        value.name = std::move(*name);
    }
    if (line.empty() || line[0] != '=') {
        return std::nullopt;
    }
    line.remove_prefix(1);

    // Zero means the value has no quoted text form, and parsing goes on to the dword and hex
    // forms.
    std::uint32_t textType = 0;
    if (StartsWith(line, "\"")) {
        textType = kSz;
        line.remove_prefix(1);
    } else if (StartsWith(line, "str(")) {
        const std::size_t close = line.find("):\"");
        const auto type = close == std::string_view::npos ? std::nullopt : ParseHexNumber(line.substr(4, close - 4));
        // Only types 1, 2 and 7 have a str form. "str(4):" is rejected.
        if (!type || (*type != kSz && *type != kExpandSz && *type != kMultiSz)) {
            return std::nullopt;
        }
        textType = *type;
        line.remove_prefix(close + 3);
    }
    if (textType != 0) {
        auto text = Unescape(line, '"');
        // Only spaces or tabs may follow the closing quote.
        if (!text || !TrimLeft(line).empty()) {
            return std::nullopt;
        }
        value.type = textType;
        // "List"=str(7):"a\0b" stores the bytes a, 0, b, 0, 0.
        value.data = TextData(*text, textType == kMultiSz ? 2 : 1);
        return value;
    }
    if (StartsWith(line, "dword:")) {
        const std::string_view digits = TrimRight(line.substr(6));
        // Exactly eight digits, as AppendValue writes them.
        const auto number = digits.size() == 8 ? ParseHexNumber(digits) : std::nullopt;
        if (!number) {
            return std::nullopt;
        }
        value.type = kDword;
        // Little-endian: 00001dc4 is stored as c4,1d,00,00.
        value.data = {static_cast<std::uint8_t>(*number), static_cast<std::uint8_t>(*number >> 8),
                      static_cast<std::uint8_t>(*number >> 16), static_cast<std::uint8_t>(*number >> 24)};
        return value;
    }
    if (StartsWith(line, "hex:")) {
        value.type = kBinary;
        line.remove_prefix(4);
    } else if (StartsWith(line, "hex(")) {
        // Any type number is accepted here, including 1, 2 and 7, whose bytes then need not end in
        // NULs.
        const std::size_t close = line.find("):");
        const auto type = close == std::string_view::npos ? std::nullopt : ParseHexNumber(line.substr(4, close - 4));
        if (!type) {
            return std::nullopt;
        }
        value.type = *type;
        line.remove_prefix(close + 2);
    } else {
        return std::nullopt;
    }
    auto data = ParseHexList(line, lines);
    if (!data) {
        return std::nullopt;
    }
    value.data = std::move(*data);
    return value;
}

}  // namespace

// The pointer refers into `keys` and stops being valid when a later emplace_back reallocates it.
RegFileKey* RegFileHive::FindKey(std::string_view name)
{
    const auto it =
        std::find_if(keys.begin(), keys.end(), [&](const RegFileKey& key) { return SameName(key.name, name); });
    return it == keys.end() ? nullptr : &*it;
}

RegFileValue* RegFileHive::FindValue(std::string_view key, std::string_view name)
{
    RegFileKey* found = FindKey(key);
    if (found == nullptr) {
        return nullptr;
    }
    const auto it = std::find_if(found->values.begin(), found->values.end(),
                                 [&](const RegFileValue& value) { return SameName(value.name, name); });
    return it == found->values.end() ? nullptr : &*it;
}

void RegFileHive::SetValue(std::string_view key, std::string_view name, std::uint32_t type,
                           std::vector<std::uint8_t> data)
{
    RegFileKey* target = FindKey(key);
    if (target == nullptr) {
        // Appending a key may move every RegFileKey, which invalidates pointers from earlier
        // FindKey calls.
        target = &keys.emplace_back(RegFileKey{std::string(key), {}});
    }
    // An existing value keeps its place and its name spelling. Only its type and data change.
    if (RegFileValue* existing = FindValue(key, name)) {
        existing->type = type;
        existing->data = std::move(data);
        return;
    }
    target->values.push_back(RegFileValue{std::string(name), type, std::move(data)});
}

bool RegFileHive::DeleteValue(std::string_view key, std::string_view name)
{
    RegFileKey* found = FindKey(key);
    if (found == nullptr) {
        return false;
    }
    // Erasing shifts the later values down but keeps their order.
    const auto it = std::find_if(found->values.begin(), found->values.end(),
                                 [&](const RegFileValue& value) { return SameName(value.name, name); });
    if (it == found->values.end()) {
        return false;
    }
    found->values.erase(it);
    return true;
}

std::string FormatRegFile(const RegFileHive& hive, std::string_view hiveName)
{
    std::string out(kRegFileHeader);
    out += "\n;; ";
    // The hive name is escaped, so a newline in it cannot break out of the comment line.
    out += Escape(hiveName, '"');
    out += '\n';
    for (const RegFileKey& key : hive.keys) {
        // Key names are escaped with ']' as the delimiter, which ParseRegFile undoes with
        // Unescape(line, ']').
        out += "\n[" + Escape(key.name, ']') + "]\n";
        for (const RegFileValue& value : key.values) {
            AppendValue(out, value);
        }
    }
    return out;
}

std::optional<RegFileHive> ParseRegFile(std::string_view text)
{
    LineReader lines(text);
    std::string_view line;
    // The first line must be the header; only trailing spaces or tabs are tolerated.
    if (!lines.Next(line) || TrimRight(line) != kRegFileHeader) {
        return std::nullopt;
    }
    RegFileHive hive;
    RegFileKey* current = nullptr;
    while (lines.Next(line)) {
        line = TrimLeft(line);
        // Blank lines and lines starting with ';' are skipped, which includes the ";; hive" line.
        if (TrimRight(line).empty() || line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            line.remove_prefix(1);
            auto name = Unescape(line, ']');
            if (!name || !TrimRight(line).empty()) {
                return std::nullopt;
            }
            // A second section with the same name, in any case, adds to the first key instead of
            // making a new one.
            current = hive.FindKey(*name);
            if (current == nullptr) {
                current = &hive.keys.emplace_back(RegFileKey{std::move(*name), {}});
            }
            continue;
        }
        // A value line before any key section, or any other unrecognised line, rejects the whole
        // file.
        if (current == nullptr || (line[0] != '"' && line[0] != '@')) {
            return std::nullopt;
        }
        auto value = ParseValueLine(line, lines);
        if (!value) {
            return std::nullopt;
        }
        // When a value name repeats within a key, the later line's type and data win.
        hive.SetValue(current->name, value->name, value->type, std::move(value->data));
        current = hive.FindKey(current->name);  // SetValue may have moved the keys
    }
    return hive;
}

}  // namespace lexora
