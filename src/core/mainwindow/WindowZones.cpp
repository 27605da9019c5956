/*
 * Maps a pointer position in twips to a platform hit-test zone. ShapeOf turns that zone into the
 * hover pointer, and EdgesOf turns it into the edges a size drag moves. Caption and None give the
 * arrow and no edges.
 */
#include "mainwindow/WindowZones.h"

namespace lexora {

WindowZone ClassifyZone(float x, float y, float width, float height, int border)
{
    // The sums are taken in single precision before they are compared.
    const float b = static_cast<float>(border);
    const float corner = 3.0f * b;
    const float xCorner = x + corner;
    const float yCorner = y + corner;
    const float xEdge = x + b;
    const float yEdge = y + b;

    // The corner tests come before the edge tests, so a point inside a corner band never reads as
    // a plain edge. Near the right or bottom, the test is "position + depth >= size". Example with
    // the default border of 60: in a 3000-wide window the corner band is 180 deep, and x = 2850
    // gives 3030 >= 3000.
    if (xCorner >= width && yCorner >= height) return WindowZone::BottomRight;
    if (yCorner >= height && x <= corner) return WindowZone::BottomLeft;
    if (y <= corner && x <= corner) return WindowZone::TopLeft;
    if (y <= corner && xCorner >= width) return WindowZone::TopRight;
    // Edge bands are one border deep. With border 60 and width 3000, x = 2950 gives 3010, which is
    // Right, while x = 2930 falls through.
    if (xEdge >= width) return WindowZone::Right;
    if (yEdge >= height) return WindowZone::Bottom;
    if (x <= b) return WindowZone::Left;
    if (y <= b) return WindowZone::Top;
    // The raw y is compared, so any point below the top band with y under 510 twips is the
    // caption.
    if (y < kTitleZoneTwips) return WindowZone::Caption;
    return WindowZone::None;
}

PointerShape ShapeOf(WindowZone zone)
{
    switch (zone) {
    case WindowZone::BottomRight:
    case WindowZone::TopLeft:
        return PointerShape::SizeDiagonalDown;
    case WindowZone::BottomLeft:
    case WindowZone::TopRight:
        return PointerShape::SizeDiagonalUp;
    case WindowZone::Left:
    case WindowZone::Right:
        return PointerShape::SizeHorizontal;
    case WindowZone::Top:
    case WindowZone::Bottom:
        return PointerShape::SizeVertical;
    case WindowZone::Caption:
    case WindowZone::None:
        break;
    }
    return PointerShape::Arrow;
}

ZoneEdges EdgesOf(WindowZone zone)
{
    switch (zone) {
    case WindowZone::Left: return {true, false, false, false};
    case WindowZone::Right: return {false, false, true, false};
    case WindowZone::Top: return {false, true, false, false};
    case WindowZone::Bottom: return {false, false, false, true};
    case WindowZone::TopLeft: return {true, true, false, false};
    case WindowZone::TopRight: return {false, true, true, false};
    case WindowZone::BottomLeft: return {true, false, false, true};
    case WindowZone::BottomRight: return {false, false, true, true};
    case WindowZone::Caption:
    case WindowZone::None:
        break;
    }
    return {};
}

}  // namespace lexora
