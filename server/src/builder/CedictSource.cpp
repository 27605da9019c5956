/*
 * Reads CC-CEDICT into entries of traditional form, simplified form, pinyin and senses, and keeps
 * its "#" header lines, with their line breaks, as the licence text. It also reads jieba-style
 * "word count" lines into a map from word to count. Both readers go through the file line by line
 * and skip lines they cannot parse rather than failing on them.
 */
#include "builder/CedictSource.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lexora::builder {
namespace {

// This prefix is only expected at the start of the first line; once it is stripped, that line
// parses like any other.
constexpr std::string_view kWrapperStart = "module.exports = `";

}  // namespace

CedictData ReadCedict(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    CedictData cedict;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with(kWrapperStart)) {
            line.erase(0, kWrapperStart.size());
        }
        // Dropping a trailing CR keeps CRLF line endings out of the last sense and out of the
        // licence text.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with("#")) {
            cedict.licence += line + "\n";
            continue;
        }
        // Traditional Simplified [pinyin] /sense/.../
        const size_t space = line.find(' ');
        const size_t open = line.find(" [");
        const size_t close = line.find("] /");
        // The first space must come before " [", or the simplified form would have a negative
        // length. For example, in "中國 中国 [Zhong1 guo2] /China/" the parts are "中國", "中国" and
        // "Zhong1 guo2".
        if (space == std::string::npos || open == std::string::npos || close == std::string::npos || open < space) {
            continue;  // the closing "`;" of the wrapper, blank lines
        }
        CedictEntry entry{line.substr(0, space), line.substr(space + 1, open - space - 1),
                          line.substr(open + 2, close - open - 2), {}};
        // Splitting on '/' gives an empty piece after the final slash, and a "`;" piece if the
        // wrapper closes on the same line. Both are dropped.
        std::istringstream senses(line.substr(close + 3));
        for (std::string sense; std::getline(senses, sense, '/');) {
            if (!sense.empty() && sense != "`;") {
                entry.senses.push_back(sense);
            }
        }
        // An entry with no senses is never stored. EquivalentRanker's constructor relies on this
        // when it reads senses.front().
        if (!entry.senses.empty()) {
            cedict.entries.push_back(std::move(entry));
        }
    }
    if (cedict.entries.empty()) {
        throw std::runtime_error("no CC-CEDICT entries in " + path);
    }
    return cedict;
}

std::unordered_map<std::string, double> ReadWordCounts(const std::string& path)
{
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::unordered_map<std::string, double> counts;
    std::string word;
    double count = 0;
    // A line is kept only when both a word and a number parse; the tag after them is ignored. If a
    // word appears twice, its last count wins.
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        if (fields >> word >> count) {
            counts[word] = count;
        }
    }
    return counts;
}

}  // namespace lexora::builder
