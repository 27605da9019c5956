// Phonetic symbols and spoken audio of result pages, over real HTTP, with the real
// espeak-ng engine.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"

namespace lexora::test {
namespace {

bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The audio-player heading of a page, or empty text.
std::string AudioPlayerOf(const std::string& page)
{
    // The returned text runs from this opening tag through "</h4>". The +5 keeps the closing tag
    // inside the substring.
    const size_t begin = page.find("<h4 id=audioplayer>");
    if (begin == std::string::npos) return {};
    return page.substr(begin, page.find("</h4>", begin) + 5 - begin);
}

// The src of the <audio> element with `id`, as a target on the server ("/cs/audio.asp?...").
std::string AudioTargetOf(const std::string& player, const std::string& id)
{
    // Matches only this exact attribute order and quoting. Any other form gives an empty target.
    const std::string start = "<audio id=" + id + " preload=none src=\"";
    const size_t begin = player.find(start);
    if (begin == std::string::npos) return {};
    const size_t from = begin + start.size();
    std::string src = player.substr(from, player.find('"', from) - from);
    // The page writes & in the src as "&amp;", so each one is turned back. For example,
    // "audio.asp?w=water&amp;v=gb" becomes "audio.asp?w=water&v=gb".
    for (size_t amp; (amp = src.find("&amp;")) != std::string::npos;) src.replace(amp, 5, "&");
    return "/cs/" + src;  // relative to the result page's folder
}

// The format fields and 16-bit samples of one WAVE file.
struct Wave {
    uint16_t format = 0, channels = 0, bitsPerSample = 0;
    uint32_t sampleRate = 0;
    std::vector<int16_t> samples;
    // Sample count divided by rate, which assumes one channel. For example, 11025 samples at 22050
    // Hz give 0.5 s, and a rate of 0 gives 0.
    double Seconds() const { return sampleRate ? static_cast<double>(samples.size()) / sampleRate : 0; }
};

uint32_t Read32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    // Little-endian: the bytes 10 00 00 00 give 16. The caller must make sure four bytes exist at
    // `at`.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

uint16_t Read16(const std::string& bytes, size_t at)
{
    const auto low = static_cast<unsigned char>(bytes[at]);
    const auto high = static_cast<unsigned char>(bytes[at + 1]);
    // Little-endian: the bytes 01 00 give 1.
    return static_cast<uint16_t>(low | high << 8);
}

// Reads a RIFF/WAVE file chunk by chunk, as a player does; nullopt when it is not one.
std::optional<Wave> ParseWave(const std::string& file)
{
    // The RIFF size counts everything after its own eight bytes, so it must equal the file size
    // minus 8 exactly.
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0 ||
        Read32(file, 4) != file.size() - 8) {
        return std::nullopt;
    }
    Wave wave;
    bool haveFormat = false;
    // Each chunk is an eight-byte header (a four-letter id and a little-endian size) followed by
    // its body. A body longer than the bytes left rejects the whole file.
    for (size_t at = 12; at + 8 <= file.size();) {
        const std::string id = file.substr(at, 4);
        const uint32_t size = Read32(file, at + 4);
        if (at + 8 + size > file.size()) return std::nullopt;
        // Byte rate and block align, at +16 and +20, are skipped, and bits per sample are read
        // from +22.
        if (id == "fmt " && size >= 16) {
            wave.format = Read16(file, at + 8);
            wave.channels = Read16(file, at + 10);
            wave.sampleRate = Read32(file, at + 12);
            wave.bitsPerSample = Read16(file, at + 22);
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            // Two bytes per sample, copied in host byte order. An odd trailing byte is dropped.
            wave.samples.resize(size / 2);
            std::memcpy(wave.samples.data(), file.data() + at + 8, wave.samples.size() * 2);
            return wave;
        }
        // An odd-sized body is followed by one pad byte, so a chunk of size 7 advances 16 bytes.
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// Root mean square of the samples, or 0 when there are none.
double Rms(const std::vector<int16_t>& samples)
{
    double sum = 0;
    for (const int16_t s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

int Peak(const std::vector<int16_t>& samples)
{
    int peak = 0;
    // The sample is widened to int before abs, since -32768 has no positive int16_t counterpart.
    for (const int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// Each test builds its own LiveServer as part of the fixture.
class PronunciationTest : public ::testing::Test {
protected:
    LiveServer server;
};

TEST_F(PronunciationTest, ResultPagesShowBritishAndAmericanSymbolsOfTheSearchedForm)
{
    struct Case {
        std::string word;  // as searched
        std::string british, american;
        std::string form;  // shown beside the symbols when the entry is another word's
    };
    // Symbols are spelled exactly as the page must show them. form is set only for inflections,
    // whose pages show the searched word beside the symbols.
    const Case cases[] = {
        {"water", "ˈwɔːtə", "ˈwɔtɚ", ""},
        {"Apple", "ˈæpl", "ˈæpl̩", ""},
        {"dictionary", "ˈdɪkʃənəri", "ˈdɪkʃəˌnɛrɪ", ""},
        {"bird", "bɜːd", "bɝd", ""},
        {"went", "went", "wɛnt", "went"},        // an inflection: the form searched, not "go"
        {"children", "ˈtʃɪldrən", "ˈtʃɪldrən", "children"},
        {"ice%20cream", "ˈaɪs ˈkriːm", "ˈaɪs ˈkrim", ""},  // a phrase
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const auto result = server.Get("/cs/search.asp?w=" + c.word + "&hs=X&v=1");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200);
        // All symbol checks look inside the audio-player heading, so symbols elsewhere on the page
        // do not count.
        const std::string player = AudioPlayerOf(result->body);
        EXPECT_TRUE(Has(player, "英</button><span class=ipa>/" + c.british + "/</span>")) << player;
        EXPECT_TRUE(Has(player, "美</button><span class=ipa>/" + c.american + "/</span>")) << player;
        // The form span must appear exactly when a form is expected, and never otherwise.
        EXPECT_EQ(Has(player, "<span class=form>"), !c.form.empty());
        if (!c.form.empty()) {
            EXPECT_TRUE(Has(player, "<span class=form>" + c.form + "</span>"));
        }
        // Symbols sit under the headword, before the Chinese equivalents.
        EXPECT_LT(result->body.find("</h1>"), result->body.find(player));
        EXPECT_LT(result->body.find(player), result->body.find("<p class=zh>"));
    }
}

TEST_F(PronunciationTest, KnownWordPagesHaveTwoPlayButtonsAndUnknownWordPagesNone)
{
    // Each literal becomes a std::string so it can be joined with the rest of the address.
    for (const std::string word : {"water", "went", "ice%20cream", "Apple"}) {
        SCOPED_TRACE(word);
        const std::string player = AudioPlayerOf(server.Get("/cs/search.asp?w=" + word + "&hs=X&v=1")->body);
        EXPECT_TRUE(Has(player, "<button type=button class=say title=\"英式发音\""));
        EXPECT_TRUE(Has(player, "<button type=button class=say title=\"美式发音\""));
        EXPECT_TRUE(Has(player, "document.getElementById('say-gb')"));
        EXPECT_TRUE(Has(player, "document.getElementById('say-us')"));
        EXPECT_FALSE(AudioTargetOf(player, "say-gb").empty());
        EXPECT_FALSE(AudioTargetOf(player, "say-us").empty());
    }
    // An unknown word, an empty query and a word with an apostrophe must give pages without any
    // player, button or audio element.
    for (const std::string word : {"qzxvbnm", "", "it%27s"}) {
        SCOPED_TRACE(word);
        const std::string page = server.Get("/cs/search.asp?w=" + word + "&hs=X&v=1")->body;
        EXPECT_FALSE(Has(page, "<h4 id=audioplayer"));
        EXPECT_FALSE(Has(page, "<button"));
        EXPECT_FALSE(Has(page, "<audio"));
    }
}

TEST_F(PronunciationTest, ThePagesAudioAddressesGiveSpokenWaveFiles)
{
    for (const std::string word : {"water", "went", "ice%20cream", "dictionary"}) {
        const std::string player = AudioPlayerOf(server.Get("/cs/search.asp?w=" + word + "&hs=X&v=1")->body);
        // Both accents' files are kept so they can be compared after the inner loop.
        std::string files[2];
        for (int i = 0; i < 2; ++i) {
            const std::string id = i == 0 ? "say-gb" : "say-us";
            SCOPED_TRACE(word + " " + id);
            // The address is requested exactly as the page gives it, so a wrong escape in the
            // page's src fails here.
            const auto audio = server.Get(AudioTargetOf(player, id));
            ASSERT_TRUE(audio);
            ASSERT_EQ(audio->status, 200);
            EXPECT_EQ(audio->get_header_value("Content-Type"), "audio/wav");
            const std::optional<Wave> wave = ParseWave(audio->body);
            ASSERT_TRUE(wave) << "not a RIFF/WAVE file";
            EXPECT_EQ(wave->format, 1);  // PCM
            EXPECT_EQ(wave->channels, 1);
            EXPECT_EQ(wave->bitsPerSample, 16);
            // The engine's output must be at least 16 kHz, 16-bit, mono PCM.
            EXPECT_GE(wave->sampleRate, 16000u);
            EXPECT_GT(wave->Seconds(), 0.2);  // a word, not a click
            EXPECT_LT(wave->Seconds(), 3.0);  // nor a sentence
            // The peak and RMS floors reject files that are silent or nearly so.
            EXPECT_GT(Peak(wave->samples), 3000) << "silence";
            EXPECT_GT(Rms(wave->samples), 300.0) << "silence";
            files[i] = audio->body;
            // A second fetch of the same address must return identical bytes.
            EXPECT_EQ(server.Get(AudioTargetOf(player, id))->body, audio->body);  // the cached file
        }
        // The British and American files must differ byte for byte.
        EXPECT_NE(files[0], files[1]) << "both accents spoke alike";
    }
}

TEST_F(PronunciationTest, ManyClientsAtOnceAllGetTheirWords)
{
    // The engine is one global state: concurrent requests must be taken one at a time.
    const std::vector<std::string> words = {"apple", "banana", "orange", "river", "mountain", "study",
                                            "happy", "language", "music", "window", "garden", "teacher"};
    // Each thread appends only to its own slot, so no lock is needed. The slots are read only
    // after every join.
    std::vector<std::string> failures(words.size());
    std::vector<std::thread> clients;
    for (size_t i = 0; i < words.size(); ++i) {
        clients.emplace_back([&, i] {
            for (const std::string voice : {"gb", "us"}) {
                const auto page = server.Get("/cs/search.asp?w=" + words[i] + "&hs=X&v=1");
                // The audio is fetched from an address built here, not from the page's src.
                const auto audio = server.Get("/cs/audio.asp?w=" + words[i] + "&v=" + voice);
                if (!page || !Has(page->body, "<span class=ipa>/")) failures[i] += "page without symbols; ";
                const std::optional<Wave> wave = audio ? ParseWave(audio->body) : std::nullopt;
                // No response, a body that is not a WAVE file, or a peak below 3000 all count as
                // broken.
                if (!wave || Peak(wave->samples) < 3000) failures[i] += voice + " audio broken; ";
            }
        });
    }
    for (auto& client : clients) client.join();
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(failures[i], "") << words[i];
    }
}

}  // namespace
}  // namespace lexora::test
