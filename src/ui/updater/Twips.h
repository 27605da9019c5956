#pragma once

#include <QRect>

namespace lexora {

// Window geometry is given in twips (1/1440 inch); Qt's logical pixels are 1/96
// inch, so 15 twips make a pixel. Halves go to the even neighbour.
constexpr int kTwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips)
{
    int pixels = twips / kTwipsPerPixel;
    const int rest = twips % kTwipsPerPixel;
    if (2 * rest > kTwipsPerPixel || (2 * rest == kTwipsPerPixel && pixels % 2 != 0)) {
        ++pixels;
    }
    return pixels;
}

inline QRect TwipsRect(int left, int top, int width, int height)
{
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

}  // namespace lexora
