/*
 * Gathers the index in memory: fixed-size records whose text lives in one shared blob, addressed
 * by offset and length. Write then sorts the irregular forms and checks that headwords and Chinese
 * words arrived in key order. It writes the header, each record array and the blob, in that order,
 * to a temporary file, and renames that file onto the target. The Add calls and SetNotice must all
 * come before Write. The arrays are written as raw memory, so the file layout is the in-memory
 * layout of the index record types.
 */
#include "builder/IndexWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace lexora::builder {
namespace {

template <typename Record>
void WriteArray(std::ofstream& file, const std::vector<Record>& records)
{
    // An empty vector writes nothing.
    const auto bytes = static_cast<std::streamsize>(records.size() * sizeof(Record));
    file.write(reinterpret_cast<const char*>(records.data()), bytes);
}

}  // namespace

index::TextRef IndexWriter::AddText(std::string_view text)
{
    // Offsets and lengths are uint32_t. The check runs before appending, so a failed call leaves
    // the blob unchanged.
    if (tables_.blob.size() + text.size() > UINT32_MAX) {
        throw std::runtime_error("dictionary index too large");
    }
    // The new text starts where the blob currently ends.
    const index::TextRef ref{static_cast<uint32_t>(tables_.blob.size()), static_cast<uint32_t>(text.size())};
    tables_.blob.append(text);
    return ref;
}

uint32_t IndexWriter::AddSynset(char partOfSpeech, std::string_view words, std::string_view gloss)
{
    tables_.synsets.push_back({AddText(words), AddText(gloss), static_cast<uint32_t>(partOfSpeech)});
    return static_cast<uint32_t>(tables_.synsets.size() - 1);
}

void IndexWriter::AddEntry(std::string_view headword, const std::vector<std::string>& equivalents,
                           const std::vector<uint32_t>& synsets, double commonness)
{
    std::string joined;
    for (const std::string& equivalent : equivalents) {
        joined += (joined.empty() ? "" : "\t") + equivalent;
    }
    // A headword's senses are the contiguous range in senseRefs starting at the current size, with
    // one slot per synset. Commonness is stored ×100 and clamped: 3.47 becomes 347, and a negative
    // value becomes 0.
    tables_.entries.push_back({AddText(headword), AddText(joined), static_cast<uint32_t>(tables_.senseRefs.size()),
                               static_cast<uint32_t>(synsets.size()),
                               static_cast<uint32_t>(std::clamp(commonness * 100.0, 0.0, 4.0e9))});
    tables_.senseRefs.insert(tables_.senseRefs.end(), synsets.begin(), synsets.end());
}

void IndexWriter::AddChineseWord(std::string_view key, std::string_view form, std::string_view readings,
                                 uint32_t count)
{
    // Identical readings text is stored once and shared between words.
    auto [text, added] = readingsText_.try_emplace(std::string(readings));
    if (added) {
        text->second = AddText(readings);
    }
    const index::TextRef keyRef = AddText(key);
    // When the form equals its key, the key's text is reused instead of being stored again.
    tables_.chinese.push_back({keyRef, form == key ? keyRef : AddText(form), text->second, count});
}

void IndexWriter::AddIrregularForm(std::string_view inflected, char partOfSpeech, std::string_view base)
{
    tables_.exceptions.push_back({AddText(inflected), AddText(base), static_cast<uint32_t>(partOfSpeech)});
}

void IndexWriter::Write(const std::string& path)
{
    const auto text = [this](index::TextRef ref) { return tables_.Text(ref); };
    // The irregular forms need not arrive in order, because they are sorted here by inflected
    // form. The stable sort keeps the bases of one inflected form in the order they were added.
    std::stable_sort(tables_.exceptions.begin(), tables_.exceptions.end(),
        [&](const auto& a, const auto& b) { return text(a.inflected) < text(b.inflected); });
    const bool sorted = std::is_sorted(tables_.entries.begin(), tables_.entries.end(),
        [&](const auto& a, const auto& b) { return text(a.headword) < text(b.headword); });
    const bool chineseSorted = std::is_sorted(tables_.chinese.begin(), tables_.chinese.end(),
        [&](const auto& a, const auto& b) { return text(a.key) < text(b.key); });
    // Entries and Chinese words are not re-sorted; out of order, they stop the write.
    if (!sorted || !chineseSorted) {
        throw std::logic_error("headwords were not added in order");
    }
    index::IndexHeader header{};
    std::memcpy(header.magic, index::kMagic, sizeof header.magic);
    header.entryCount = static_cast<uint32_t>(tables_.entries.size());
    header.synsetCount = static_cast<uint32_t>(tables_.synsets.size());
    header.senseRefCount = static_cast<uint32_t>(tables_.senseRefs.size());
    header.exceptionCount = static_cast<uint32_t>(tables_.exceptions.size());
    header.chineseCount = static_cast<uint32_t>(tables_.chinese.size());
    header.blobSize = static_cast<uint32_t>(tables_.blob.size());
    header.notice = tables_.notice;

    // Writing to ".part" and then renaming means a file already at path is replaced only after a
    // complete write succeeds.
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(&header), sizeof header);
        WriteArray(file, tables_.entries);
        WriteArray(file, tables_.synsets);
        WriteArray(file, tables_.senseRefs);
        WriteArray(file, tables_.exceptions);
        WriteArray(file, tables_.chinese);
        file.write(tables_.blob.data(), static_cast<std::streamsize>(tables_.blob.size()));
        // Stream errors are sticky, so this check also catches a failure in any of the earlier
        // writes.
        if (!file.flush()) {
            throw std::runtime_error("cannot write " + temporary);
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        throw std::runtime_error("cannot rename " + temporary + " to " + path);
    }
}

}  // namespace lexora::builder
