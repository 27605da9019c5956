#include "linux/IconvAnsiCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace lexora {
namespace {

// Converts one chunk that is either wholly valid or wholly replaced by "?".
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid()) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `input`; returns false when any byte of it cannot be converted.
    bool Convert(std::string_view input, std::string& output)
    {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[64];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                return false;
            }
        }
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        iconv(handle_, nullptr, nullptr, &out, &outLeft);
        output.append(buffer, static_cast<std::size_t>(out - buffer));
        return true;
    }

private:
    iconv_t handle_;
};

thread_local Converter gDecoder("UTF-8", "CP936");
thread_local Converter gEncoder("CP936", "UTF-8");

// Length of the UTF-8 sequence that starts with `lead`, or 1 for a stray byte.
std::size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

}  // namespace

std::string IconvAnsiCodec::DecodePair(std::uint8_t lead, std::uint8_t trail) const
{
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    std::string text;
    if (!gDecoder.valid() || !gDecoder.Convert(std::string_view(pair, 2), text) || text.empty()) {
        return "?";
    }
    return text;
}

std::string IconvAnsiCodec::Decode(std::string_view ansi) const
{
    std::string text;
    std::size_t i = 0;
    while (i < ansi.size()) {
        const auto byte = static_cast<std::uint8_t>(ansi[i]);
        if (byte < 0x80) {
            text.push_back(static_cast<char>(byte));
            ++i;
        } else if (!IsAnsiLeadByte(byte)) {
            std::string single;
            text += gDecoder.valid() && gDecoder.Convert(ansi.substr(i, 1), single) && !single.empty() ? single : "?";
            ++i;
        } else if (i + 1 < ansi.size()) {
            text += DecodePair(byte, static_cast<std::uint8_t>(ansi[i + 1]));
            i += 2;
        } else {
            text += "?";
            ++i;
        }
    }
    return text;
}

std::string IconvAnsiCodec::Encode(std::string_view utf8) const
{
    std::string ansi;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            ansi.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        const std::size_t length = std::min(Utf8SequenceLength(byte), utf8.size() - i);
        std::string converted;
        if (gEncoder.valid() && gEncoder.Convert(utf8.substr(i, length), converted) && !converted.empty()) {
            ansi += converted;
        } else {
            ansi += "?";
        }
        i += length;
    }
    return ansi;
}

}  // namespace lexora
