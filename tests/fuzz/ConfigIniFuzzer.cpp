// "config.ini" (the branding file) as the profile-file reader takes it: any bytes give
// UTF-8 values that fit the call's 254-byte buffer, or the default.
#include "FuzzCheck.h"
#include "lifecycle/ProfileFile.h"
#include "linux/IconvAnsiCodec.h"

#include <initializer_list>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    using namespace lexora;
    static const IconvAnsiCodec codec;
    const std::string_view bytes = fuzz::AsText(data, size);
    const bool utf8File = bytes.starts_with("\xEF\xBB\xBF");
    for (const auto& [section, key] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"GLOBAL", "TITLE"}, {"GLOBAL", "URL"}, {"global", "title"}, {"", ""}, {"A", "B"}}) {
        const std::string value = ReadIniStringFromBytes(codec, bytes, section, key);
        fuzz::Require(fuzz::IsUtf8(value), "values are UTF-8");
        fuzz::Require(value.find('\0') == std::string::npos, "a value ends at a NUL byte");
        fuzz::Require(utf8File || codec.Encode(value).size() <= kProfileValueLimit, "a value fits the call's buffer");
    }
    return 0;
}
