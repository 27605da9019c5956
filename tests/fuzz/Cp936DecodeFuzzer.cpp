// The code page 936 decoders: the response body decoder and the codec's own.
// Both give UTF-8 and agree with each other, and text that went through Encode
// decodes to what Encode would give again.
#include "FuzzCheck.h"
#include "SimulatedTime.h"
#include "linux/IconvAnsiCodec.h"
#include "service/TextFetcher.h"

namespace {

class NoNetwork final : public lexora::HttpTransport {
public:
    std::optional<std::string> Get(const std::string&, std::size_t) override { return std::nullopt; }
};

class NoMessages final : public lexora::MessageBoxPort {
public:
    lexora::MessageAnswer Show(const std::string&, const std::string&, lexora::MessageButtons,
                               lexora::MessageIcon) override
    {
        lexora::fuzz::Require(false, "decoding in simulated time never reaches the limit");
        return lexora::MessageAnswer::Ok;
    }
};

bool EndsInLoneLeadByte(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const bool lead = lexora::IsAnsiLeadByte(static_cast<std::uint8_t>(bytes[i]));
        if (lead && i + 1 == bytes.size()) {
            return true;
        }
        i += lead ? 2 : 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    using namespace lexora;
    const std::string_view body = fuzz::AsText(data, size);
    static testing::SimulatedTime time;
    static const IconvAnsiCodec codec;
    static NoNetwork network;
    static NoMessages messages;
    static const TextFetcher fetcher(network, codec, time, messages);

    const std::string fetched = fetcher.WaitForResponse(body);
    const std::string decoded = codec.Decode(body);
    fuzz::Require(fuzz::IsUtf8(decoded), "the codec decodes to UTF-8");
    fuzz::Require(fuzz::IsUtf8(fetched), "a response body decodes to UTF-8");
    if (EndsInLoneLeadByte(body)) {
        fuzz::Require(fetched.empty(), "a body ending in a lone lead byte does not decode");
    } else {
        fuzz::Require(fetched == decoded, "the response decoder and the codec agree");
    }

    // Text read as UTF-8: what Encode gives decodes back to text that encodes the same.
    if (fuzz::IsUtf8(body)) {
        const std::string encoded = codec.Encode(body);
        fuzz::Require(codec.Encode(codec.Decode(encoded)) == encoded, "encoded text decodes to itself");
    }
    const std::string encodedAgain = codec.Encode(decoded);
    fuzz::Require(codec.Encode(codec.Decode(encodedAgain)) == encodedAgain, "decoded text encodes stably");
    return 0;
}
