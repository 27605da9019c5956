// The service's advert text: any text splits into lines that join back to it, and a
// full round of the rotation shows captions and links without separators in them.
#include "FuzzCheck.h"
#include "SimulatedTime.h"
#include "mainwindow/AdvertRotation.h"

namespace {

// Fails the run as soon as a shown caption or link contains a "|" or a CRLF. It keeps the last
// link and a count of shows for the checks after the rotation.
class RecordingLabel final : public lexora::AdvertLabel {
public:
    void ShowAdvert(const std::string& caption, const std::string& link) override
    {
        lexora::fuzz::Require(caption.find('|') == std::string::npos && link.find('|') == std::string::npos,
                              "captions and links hold no separator");
        lexora::fuzz::Require(caption.find("\r\n") == std::string::npos && link.find("\r\n") == std::string::npos,
                              "captions and links hold no line break");
        lastLink = link;
        ++shown;
    }
    std::string lastLink;
    std::size_t shown = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    using namespace lexora;
    const std::string_view text = fuzz::AsText(data, size);
    const std::vector<std::string> lines = SplitAdvertLines(text);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Joining with CRLF must rebuild the input exactly. So the split cuts only at CRLF and
        // keeps empty lines: "a\r\n\r\nb" must give "a", "" and "b".
        joined += (i > 0 ? "\r\n" : "") + lines[i];
    }
    fuzz::Require(joined == text, "the lines join back to the text");

    testing::SimulatedTime time;
    RecordingLabel label;
    AdvertRotation rotation(label, time);
    rotation.Load(text);
    // Any non-empty text must start the rotation, even text whose lines are all empty.
    fuzz::Require(rotation.IsRunning() == !text.empty(), "the rotation runs once there is advert text");
    // One interval per line plus one completes a full round. It is capped at 64 so that long
    // inputs stay quick.
    const std::size_t rounds = std::min<std::size_t>(lines.size() + 1, 64);
    time.Advance(kAdvertInterval * static_cast<int>(rounds));
    // Only once something has been shown must the rotation's current link be the one the label
    // last received.
    fuzz::Require(label.shown == 0 || rotation.CurrentLink() == label.lastLink, "the link is the shown advert's");
    if (const auto index = rotation.Index()) {
        fuzz::Require(*index >= 0 && static_cast<std::size_t>(*index) < lines.size(), "the index stays in the list");
    }
    return 0;
}
