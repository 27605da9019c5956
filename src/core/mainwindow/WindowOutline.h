#pragma once
// The rounded outline of the borderless main window: a rounded rectangle from
// (0, 0) to (w + 1, h) pixels with 15-pixel corner ellipses. The right edge gets
// the extra pixel, the bottom edge does not.

#include "mainwindow/Twips.h"

#include <vector>

namespace lexora {

inline constexpr int kOutlineCornerPixels = 15;

struct RoundRectRegion {
    int right = 0;   // exclusive, in pixels
    int bottom = 0;  // exclusive, in pixels
    int ellipseWidth = kOutlineCornerPixels;
    int ellipseHeight = kOutlineCornerPixels;
    friend bool operator==(const RoundRectRegion&, const RoundRectRegion&) = default;
};

// ApplyRoundRegion's region for a window of `width` × `height` twips.
RoundRectRegion OutlineRegion(int widthTwips, int heightTwips, TwipsPerPixel scale);

// The region as one horizontal span [left, right) per pixel row, top to bottom.
struct RowSpan {
    int left = 0;
    int right = 0;
    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};
std::vector<RowSpan> RegionRows(const RoundRectRegion& region);

}  // namespace lexora
