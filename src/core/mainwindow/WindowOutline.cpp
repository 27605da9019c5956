/*
 * Turns the window's size in twips into a rounded pixel rectangle, then splits that rectangle into
 * one horizontal span per pixel row. OutlineRegion's result is the input to RegionRows.
 */
#include "mainwindow/WindowOutline.h"

#include <algorithm>
#include <cmath>

namespace lexora {

RoundRectRegion OutlineRegion(int widthTwips, int heightTwips, TwipsPerPixel scale)
{
    const int w = TwipsToPixelsX(widthTwips, scale);
    const int h = TwipsToPixelsY(heightTwips, scale);
    return {w + 1, h, kOutlineCornerPixels, kOutlineCornerPixels};
}

std::vector<RowSpan> RegionRows(const RoundRectRegion& region)
{
    std::vector<RowSpan> rows;
    if (region.right <= 0 || region.bottom <= 0) {
        return rows;
    }
    // The radii are capped at half the rectangle. A region 10 pixels wide with 15-pixel ellipses
    // gets rx = 5, so the insets from the two sides never cross.
    const double rx = std::min(region.ellipseWidth, region.right) / 2.0;
    const double ry = std::min(region.ellipseHeight, region.bottom) / 2.0;
    rows.reserve(static_cast<std::size_t>(region.bottom));
    for (int y = 0; y < region.bottom; ++y) {
        // Distance of the row's centre from the corner ellipses' centre line.
        const double centre = y + 0.5;
        double dy = 0.0;
        if (centre < ry) {
            dy = ry - centre;
        } else if (centre > region.bottom - ry) {
            dy = centre - (region.bottom - ry);
        }
        int inset = 0;
        if (dy > 0.0 && ry > 0.0) {
            const double ratio = std::min(1.0, dy / ry);
            // Worked example with rx = ry = 7.5: row 0 has centre 0.5, so dy = 7 and ratio =
            // 0.933. That gives sqrt(1 - 0.871) = 0.359, so inset = lround(7.5 - 2.69) = 5 pixels
            // from each side.
            inset = static_cast<int>(std::lround(rx - rx * std::sqrt(1.0 - ratio * ratio)));
        }
        rows.push_back({inset, region.right - inset});
    }
    return rows;
}

}  // namespace lexora
