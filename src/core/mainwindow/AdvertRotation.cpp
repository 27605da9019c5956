#include "mainwindow/AdvertRotation.h"

namespace lexora {

std::vector<std::string> SplitAdvertLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
}

AdvertLine ParseAdvertLine(std::string_view line)
{
    const std::size_t first = line.find('|');
    if (first == std::string_view::npos) {
        return {std::string(line), {}};
    }
    const std::string_view rest = line.substr(first + 1);
    return {std::string(line.substr(0, first)), std::string(rest.substr(0, rest.find('|')))};
}

AdvertRotation::AdvertRotation(AdvertLabel& label, TimerFactory& timers)
    : label_(label), timer_(timers.CreateTimer(kAdvertInterval, TimerMode::Periodic, [this] { Step(); }))
{
}

void AdvertRotation::Load(std::string_view advertText)
{
    if (loaded_ || advertText.empty()) {
        return;
    }
    lines_ = SplitAdvertLines(advertText);
    loaded_ = true;
    index_ = 0;
    timer_->SetEnabled(true);
    Show(0);
}

std::optional<int> AdvertRotation::Index() const
{
    if (!loaded_) {
        return std::nullopt;
    }
    return index_;
}

void AdvertRotation::Step()
{
    ++index_;
    if (index_ > static_cast<int>(lines_.size()) - 1) {
        index_ = 0;
    }
    Show(index_);
}

void AdvertRotation::Show(int index)
{
    const std::string& line = lines_[static_cast<std::size_t>(index)];
    // An empty line (the one after a final CR LF) has nothing to show: the label
    // keeps the advert before it for this turn.
    if (line.empty()) {
        return;
    }
    AdvertLine advert = ParseAdvertLine(line);
    link_ = std::move(advert.link);
    label_.ShowAdvert(advert.caption, link_);
}

}  // namespace lexora
