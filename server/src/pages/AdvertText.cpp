/*
 * Builds the three advert lines with links under `baseUrl` and passes the text through
 * IconvAnsiCodec's Encode.
 */
#include "pages/AdvertText.h"

#include "linux/IconvAnsiCodec.h"

namespace lexora {

std::string AdvertTextBody(std::string_view baseUrl)
{
    const std::string base(baseUrl);
    // The last line carries no CR LF after it.
    const std::string lines = "1小时背100个单词|" + base + "cs/main.asp\r\n"
                              "查词记词，Lexora桌面版|" + base + "\r\n"
                              "英汉释义：WordNet与CC-CEDICT|" + base;
    return IconvAnsiCodec().Encode(lines);
}

}  // namespace lexora
