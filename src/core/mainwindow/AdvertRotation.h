#pragma once
// The one-line adverts under the browser views: the service's advert text, one
// "caption|link" line per CR LF, shown in turn every eight seconds.

#include "base/Timer.h"
#include "mainwindow/MainWindowPorts.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

inline constexpr std::chrono::milliseconds kAdvertInterval{8000};
inline constexpr std::string_view kBuiltInAdvertCaption = "1小时背100个单词";

// The advert file's lines: split at every CR LF (a lone CR or LF stays in its
// line); a final CR LF leaves an empty last line.
std::vector<std::string> SplitAdvertLines(std::string_view text);

struct AdvertLine {
    std::string caption;  // before the first "|"
    std::string link;     // between the first and the second "|"; empty without one
};
AdvertLine ParseAdvertLine(std::string_view line);

class AdvertRotation {
public:
    AdvertRotation(AdvertLabel& label, TimerFactory& timers);

    // The load step's advert text. Empty text leaves the rotation off for the
    // whole run and the label on its built-in caption; later calls change nothing.
    void Load(std::string_view advertText);

    // Opens nothing itself: the link the label holds now (empty without one).
    const std::string& CurrentLink() const { return link_; }
    bool IsRunning() const { return timer_->IsEnabled(); }
    // AdvertIndex; nullopt while AdvertList is unset.
    std::optional<int> Index() const;
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    void Step();
    void Show(int index);

    AdvertLabel& label_;
    std::unique_ptr<Timer> timer_;
    std::vector<std::string> lines_;
    bool loaded_ = false;
    int index_ = 0;
    std::string link_;
};

}  // namespace lexora
