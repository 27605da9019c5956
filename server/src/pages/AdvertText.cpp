#include "pages/AdvertText.h"

#include <iconv.h>

#include <memory>
#include <stdexcept>

namespace lexora {

std::string ToGbk(std::string_view utf8)
{
    iconv_t converter = iconv_open("CP936", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("iconv cannot convert UTF-8 to CP936");
    }
    const std::unique_ptr<void, int (*)(iconv_t)> closer(converter, iconv_close);
    std::string input(utf8);
    std::string output(input.size() * 2 + 4, '\0');
    char* in = input.data();
    char* out = output.data();
    size_t inLeft = input.size();
    size_t outLeft = output.size();
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
        throw std::runtime_error("text cannot be written in GBK");
    }
    output.resize(output.size() - outLeft);
    return output;
}

std::string AdvertTextBody(std::string_view baseUrl)
{
    const std::string base(baseUrl);
    const std::string lines = "1小时背100个单词|" + base + "cs/main.asp\r\n"
                              "查词记词，Lexora桌面版|" + base + "\r\n"
                              "英汉释义：WordNet与CC-CEDICT|" + base;
    return ToGbk(lines);
}

}  // namespace lexora
