#include "mainwindow/WindowGeometry.h"

#include "settings/SettingsTable.h"

#include <limits>

namespace lexora {

SizeLimits LockWindowSize(int minWidth, int minHeight, int maxWidth, int maxHeight, double screenWidthTwips,
                          double screenHeightTwips, TwipsPerPixel scale)
{
    const auto screenPixels = [](double twips, double perPixel) {
        const auto divisor = RoundHalfEven(perPixel);
        return divisor == 0 ? 0 : static_cast<int>(RoundHalfEven(twips) / divisor);
    };
    return {minWidth, minHeight, maxWidth != 0 ? maxWidth : screenPixels(screenWidthTwips, scale.x),
            maxHeight != 0 ? maxHeight : screenPixels(screenHeightTwips, scale.y)};
}

StartGeometry SavedGeometry(const ProgramSettings& settings, double screenWidthTwips, double screenHeightTwips)
{
    StartGeometry geometry;
    geometry.width = settings.ReadInteger(Setting::Width);
    geometry.height = settings.ReadInteger(Setting::Height);
    const float centredTop = (static_cast<float>(screenHeightTwips) - static_cast<float>(geometry.height)) / 2.0f;
    const float centredLeft = (static_cast<float>(screenWidthTwips) - static_cast<float>(geometry.width)) / 2.0f;
    // The centred defaults keep their fraction; only a stored value is whole.
    constexpr std::int32_t kAbsent = std::numeric_limits<std::int32_t>::min();
    const std::int32_t top = settings.ReadInteger(Setting::Top, kAbsent);
    const std::int32_t left = settings.ReadInteger(Setting::Left, kAbsent);
    geometry.top = top == kAbsent ? centredTop : top;
    geometry.left = left == kAbsent ? centredLeft : left;
    return geometry;
}

}  // namespace lexora
