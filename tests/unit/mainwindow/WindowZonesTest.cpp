/*
 * Checks how a point inside a 7620 by 4860 window falls into a resize corner, resize edge, caption
 * or no zone, which pointer shape and edges each zone maps to, and how maximum window sizes are
 * worked out from the screen's twips and the twips per pixel.
 */
#include "mainwindow/WindowGeometry.h"
#include "mainwindow/WindowZones.h"

#include <gtest/gtest.h>

namespace lexora {
namespace {

// The cases fix a border reach of 60 and a corner reach of 180 on both axes. (60, 2000) is Left,
// and 7560 + 60 = 7620 is Right. (7440, 4680) is BottomRight because 7440 + 180 = 7620 and 4680 +
// 180 = 4860, while one less on each axis is None. Above the top border, the caption reaches down
// to y 509.
TEST(WindowZones, PressesOnTheDesignSizedWindow)
{
    struct Case {
        float x;
        float y;
        WindowZone zone;
    };
    const Case cases[] = {
        {7600, 4850, WindowZone::BottomRight},
        {100, 4850, WindowZone::BottomLeft},
        {100, 100, WindowZone::TopLeft},
        {7500, 100, WindowZone::TopRight},
        {7580, 2000, WindowZone::Right},
        {3000, 4820, WindowZone::Bottom},
        {30, 2000, WindowZone::Left},
        {3000, 40, WindowZone::Top},
        {3000, 300, WindowZone::Caption},
        {3000, 509, WindowZone::Caption},
        {3000, 510, WindowZone::None},
        {3000, 1100, WindowZone::None},
        {180, 180, WindowZone::TopLeft},   // both comparisons include equality
        {181, 180, WindowZone::Caption},
        {60, 2000, WindowZone::Left},      // x <= b
        {7560, 2000, WindowZone::Right},   // x + b >= width
        {7440, 4680, WindowZone::BottomRight},
        {7439, 4679, WindowZone::None},
        // The right edge strip (left edge 7515) at its own (50, 2000).
        {7515 + 50, 2000, WindowZone::Right},
    };
    for (const Case& c : cases) {
        // The streamed point names the failing case, because the loop alone would not.
        EXPECT_EQ(ClassifyZone(c.x, c.y, 7620, 4860), c.zone) << c.x << ", " << c.y;
    }
}

// Opposite corners share a diagonal shape: top-left with bottom-right, and top-right with
// bottom-left. Caption and None both give the plain arrow and set no edge.
TEST(WindowZones, ShapesAndEdgesFollowTheZone)
{
    EXPECT_EQ(ShapeOf(WindowZone::BottomRight), PointerShape::SizeDiagonalDown);
    EXPECT_EQ(ShapeOf(WindowZone::TopLeft), PointerShape::SizeDiagonalDown);
    EXPECT_EQ(ShapeOf(WindowZone::BottomLeft), PointerShape::SizeDiagonalUp);
    EXPECT_EQ(ShapeOf(WindowZone::TopRight), PointerShape::SizeDiagonalUp);
    EXPECT_EQ(ShapeOf(WindowZone::Left), PointerShape::SizeHorizontal);
    EXPECT_EQ(ShapeOf(WindowZone::Bottom), PointerShape::SizeVertical);
    EXPECT_EQ(ShapeOf(WindowZone::Caption), PointerShape::Arrow);
    EXPECT_EQ(ShapeOf(WindowZone::None), PointerShape::Arrow);

    const ZoneEdges topRight = EdgesOf(WindowZone::TopRight);
    EXPECT_TRUE(topRight.top && topRight.right && !topRight.left && !topRight.bottom);
    const ZoneEdges caption = EdgesOf(WindowZone::Caption);
    EXPECT_FALSE(caption.top || caption.right || caption.left || caption.bottom);
}

// A maximum of 0 means the screen size in pixels, so 15360 / 15 = 1024 and 11520 / 15 = 768. A
// nonzero maximum such as 800 is kept, and the minima pass through. In the last case 15.5 rounds
// to 16, so 1000 / 14 ≈ 71.4 gives 71 and 1000 / 16 = 62.5 gives 62.
TEST(SizeLock, ZeroMaximaMeanTheScreenInWholePixels)
{
    EXPECT_EQ(LockWindowSize(340, 320, 0, 0, 15360, 11520, {15, 15}), (SizeLimits{340, 320, 1024, 768}));
    EXPECT_EQ(LockWindowSize(340, 320, 800, 0, 15360, 11520, {15, 15}), (SizeLimits{340, 320, 800, 768}));
    // Twips per pixel 14.5 rounds to 14 (halves to even), screen twips 1000.5 to 1000.
    EXPECT_EQ(LockWindowSize(1, 1, 0, 0, 1000.5, 1000.5, {14.5, 15.5}), (SizeLimits{1, 1, 71, 62}));
}

}  // namespace
}  // namespace lexora
