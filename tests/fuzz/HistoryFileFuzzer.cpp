// "history.dat": any bytes give records (never a fault), a composed file reads back
// to the same records, and each record's display form is UTF-8.
#include "FuzzCheck.h"
#include "linux/IconvAnsiCodec.h"
#include "words/HistoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    using namespace lexora;
    const std::string_view bytes = fuzz::AsText(data, size);
    const std::vector<WordRecord> records = ParseHistoryFile(bytes);
    fuzz::Require(records.size() == HistoryRecordCount(size), "the file's length gives the record count");

    const std::string composed = ComposeHistoryFile(records, bytes);
    fuzz::Require(composed.size() >= size, "composing keeps the bytes past the records");
    fuzz::Require(composed.compare(0, kHistoryHeaderSize, HistoryFileHeader()) == 0,
                  "a composed file starts with the header");
    const std::vector<WordRecord> reread = ParseHistoryFile(composed);
    fuzz::Require(ComposeHistoryFile(reread, composed) == composed, "a composed file reads back to itself");

    const IconvAnsiCodec codec;
    for (const WordRecord& record : records) {
        fuzz::Require(fuzz::IsUtf8(DisplayFormOf(record, codec)), "display forms are UTF-8");
        IsValidWord(DisplayFormOf(record, codec));
    }
    return 0;
}
