#pragma once
// Window geometry is kept in twips (1/1440 inch), as the settings store it; the
// screen works in device-independent pixels. At 96 dpi a pixel is 15 twips.

#include "base/Rounding.h"

namespace lexora {

inline constexpr double kTwipsPerInch = 1440.0;

struct TwipsPerPixel {
    double x = 15.0;
    double y = 15.0;

    static TwipsPerPixel FromDpi(double dpiX, double dpiY)
    {
        // A screen that reports no sensible density counts as 96 dpi.
        const auto factor = [](double dpi) { return dpi > 1.0 ? kTwipsPerInch / dpi : 15.0; };
        return {factor(dpiX), factor(dpiY)};
    }
};

inline int TwipsToPixelsX(double twips, TwipsPerPixel scale)
{
    return static_cast<int>(RoundHalfEven(twips / scale.x));
}
inline int TwipsToPixelsY(double twips, TwipsPerPixel scale)
{
    return static_cast<int>(RoundHalfEven(twips / scale.y));
}

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const TwipRect&, const TwipRect&) = default;
};

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

inline PixelRect ToPixels(const TwipRect& rect, TwipsPerPixel scale)
{
    return {TwipsToPixelsX(rect.left, scale), TwipsToPixelsY(rect.top, scale), TwipsToPixelsX(rect.width, scale),
            TwipsToPixelsY(rect.height, scale)};
}

}  // namespace lexora
