#include "service/TextFetcher.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>

namespace lexora {
namespace {

constexpr std::int64_t kMillisPerSecond = 1000;

// To the nearest whole second, halves to the even neighbour like the program's
// other roundings.
std::int64_t RoundToWholeSecond(std::int64_t millis)
{
    std::int64_t seconds = millis / kMillisPerSecond;
    const std::int64_t rest = millis % kMillisPerSecond;
    if (rest > kMillisPerSecond / 2 || (rest == kMillisPerSecond / 2 && seconds % 2 != 0)) {
        ++seconds;
    }
    return seconds * kMillisPerSecond;
}

// Time since the start mark. Counted from the start moment itself rather than by
// subtracting times of day, so that a decoding running over midnight still stops.
class DecodingDeadline {
public:
    explicit DecodingDeadline(LocalTimestamp start)
        : start_(start), markOffset_(MillisSinceMidnight(start) - RoundToWholeSecond(MillisSinceMidnight(start)))
    {
    }

    // floor(seconds since the start mark) > limit, in whole milliseconds.
    bool PassedAt(LocalTimestamp now) const
    {
        const std::int64_t sinceMark = now.millis - start_.millis + markOffset_;
        return sinceMark >= (kDecodingLimitSeconds + 1) * kMillisPerSecond;
    }

private:
    LocalTimestamp start_;
    std::int64_t markOffset_;
};

// A body cut at the read limit may end in the lead byte of a character whose trail
// byte was not read: that byte goes, so that the rest still decodes.
void DropCutCharacter(std::string& body)
{
    std::size_t i = 0;
    while (i < body.size()) {
        i += IsAnsiLeadByte(static_cast<std::uint8_t>(body[i])) ? 2 : 1;
    }
    if (i > body.size()) {
        body.pop_back();
    }
}

}  // namespace

// Remembers what the codec made of each two-byte pair: bodies can be megabytes
// long, and a round trip through the codec per character is slow. Each slot packs
// up to seven UTF-8 bytes and, in its top byte, their count plus one (0 = unknown),
// so that threads decoding at once need no lock.
class TextFetcher::PairCache {
public:
    explicit PairCache(const AnsiCodec& codec) : codec_(codec) {}

    void Append(std::string& text, std::uint8_t lead, std::uint8_t trail)
    {
        std::atomic<std::uint64_t>& slot = slots_[static_cast<std::size_t>(lead - 0x80) * 256 + trail];
        std::uint64_t packed = slot.load(std::memory_order_relaxed);
        if (packed == 0) {
            const std::string character = codec_.DecodePair(lead, trail);
            if (character.size() > kMaxBytes) {
                text += character;
                return;
            }
            packed = static_cast<std::uint64_t>(character.size() + 1) << 56;
            for (std::size_t i = 0; i < character.size(); ++i) {
                packed |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(character[i])) << (8 * i);
            }
            slot.store(packed, std::memory_order_relaxed);
        }
        const std::size_t size = static_cast<std::size_t>(packed >> 56) - 1;
        char bytes[kMaxBytes];
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>((packed >> (8 * i)) & 0xFF);
        }
        text.append(bytes, size);
    }

private:
    static constexpr std::size_t kMaxBytes = 7;

    const AnsiCodec& codec_;
    std::array<std::atomic<std::uint64_t>, 128 * 256> slots_{};
};

TextFetcher::TextFetcher(HttpTransport& transport, const AnsiCodec& codec, const Clock& clock,
                         MessageBoxPort& messageBox, TextFetchOptions options)
    : transport_(transport),
      codec_(codec),
      clock_(clock),
      messageBox_(messageBox),
      options_(std::move(options)),
      pairCache_(std::make_unique<PairCache>(codec))
{
}

TextFetcher::~TextFetcher() = default;

std::string TextFetcher::HttpGetText(const std::string& url, std::size_t readLimit) const
{
    try {
        std::string requestUrl = url;
        if (options_.appendRandomSuffix) {
            // Appended blindly, also after a query: the service ignores the extra key.
            requestUrl += "?&" + std::to_string(RandomBetween(1, 10000));
        }
        // One byte more than the limit tells a body cut short from one of exactly that length.
        std::optional<std::string> body = transport_.Get(requestUrl, readLimit + 1);
        if (!body) {
            return {};
        }
        if (body->size() > readLimit) {
            body->resize(readLimit);
            DropCutCharacter(*body);
        }
        return WaitForResponse(*body);
    } catch (...) {
        return {};
    }
}

std::string TextFetcher::WaitForResponse(std::string_view body) const
{
    std::string text;
    if (body.empty()) {
        return text;
    }
    text.reserve(body.size() + body.size() / 2);
    const DecodingDeadline deadline(clock_.Now());
    std::size_t i = 0;
    while (i < body.size()) {
        const auto byte = static_cast<std::uint8_t>(body[i]);
        if (byte < 0x80) {
            text.push_back(static_cast<char>(byte));
            ++i;
        } else if (!IsAnsiLeadByte(byte)) {
            text += codec_.Decode(body.substr(i, 1));
            ++i;
        } else if (i + 1 < body.size()) {
            pairCache_->Append(text, byte, static_cast<std::uint8_t>(body[i + 1]));
            i += 2;
        } else {
            return {};  // a lead byte without its trail byte: the body does not decode
        }
        if (deadline.PassedAt(clock_.Now())) {
            messageBox_.Show("TimeOut!", options_.timeOutTitle, MessageButtons::Ok, MessageIcon::None);
            break;
        }
    }
    return text;
}

int ScaleToRange(int lower, int upper, double r)
{
    if (upper < lower) {
        std::swap(lower, upper);
    }
    const double value = std::floor((static_cast<double>(upper) - lower + 1) * r + lower);
    return static_cast<int>(std::clamp(value, static_cast<double>(lower), static_cast<double>(upper)));
}

int RandomBetween(int lower, int upper)
{
    thread_local std::mt19937_64 engine = [] {
        std::random_device entropy;
        std::seed_seq seeds{entropy(), entropy(), entropy(), entropy()};
        return std::mt19937_64(seeds);
    }();
    const double r = static_cast<double>(engine() >> 11) * 0x1.0p-53;  // 53 random bits: [0, 1)
    return ScaleToRange(lower, upper, r);
}

}  // namespace lexora
