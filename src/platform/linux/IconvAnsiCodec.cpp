/*
 * Converts between code page 936 and UTF-8 one character at a time. Each thread has its own iconv
 * handle for each direction, so the stateful handles are never shared. Decode and Encode pass a
 * per-character callback to DecodeAnsiText and EncodeAnsiText. An unconvertible character comes
 * back empty, and DecodePair turns that into "?".
 */
#include "linux/IconvAnsiCodec.h"

#include <iconv.h>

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

    // iconv_open gives (iconv_t)-1 on failure. A converter in that state is never used or closed,
    // and every character through it comes back empty.
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `input`; returns false when any byte of it cannot be converted.
    bool Convert(std::string_view input, std::string& output)
    {
        // Resets the shift state left by the previous character, so each call converts
        // independently.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[64];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            // E2BIG only means the 64-byte buffer filled up. Its bytes have already been appended,
            // and the loop continues with the input that remains.
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // Partial output may be left in `output`, but ConvertCharacter discards it when
                // this returns false.
                return false;
            }
        }
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        // Flushes any final shift sequence the target encoding needs.
        iconv(handle_, nullptr, nullptr, &out, &outLeft);
        output.append(buffer, static_cast<std::size_t>(out - buffer));
        return true;
    }

private:
    iconv_t handle_;
};

thread_local Converter gDecoder("UTF-8", "CP936");
thread_local Converter gEncoder("CP936", "UTF-8");

// One character through `converter`; empty when it does not convert.
std::string ConvertCharacter(Converter& converter, std::string_view bytes)
{
    std::string converted;
    if (!converter.valid() || !converter.Convert(bytes, converted)) {
        return {};
    }
    return converted;
}

}  // namespace

std::string IconvAnsiCodec::DecodePair(std::uint8_t lead, std::uint8_t trail) const
{
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    const std::string text = ConvertCharacter(gDecoder, std::string_view(pair, 2));
    // An empty conversion, whether from failure or no output, is shown as "?".
    return text.empty() ? "?" : text;
}

std::string IconvAnsiCodec::Decode(std::string_view ansi) const
{
    return DecodeAnsiText(ansi, [](std::string_view bytes) { return ConvertCharacter(gDecoder, bytes); });
}

std::string IconvAnsiCodec::Encode(std::string_view utf8) const
{
    return EncodeAnsiText(utf8, [](std::string_view bytes) { return ConvertCharacter(gEncoder, bytes); });
}

}  // namespace lexora
