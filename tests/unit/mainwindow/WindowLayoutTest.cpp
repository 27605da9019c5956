/*
 * Checks LayOut, which gives each main-window element a twip rectangle from the client width and
 * height and the measured label sizes, and stops at the first step that does not fit. Also checks
 * the outline helpers: OutlineRegion turns a twip size into a rounded-rectangle region in pixels,
 * and RegionRows turns that region into one span per pixel row. Placed turns the ordered placement
 * list into a map keyed by element.
 */
#include "mainwindow/WindowLayout.h"
#include "mainwindow/WindowOutline.h"

#include <gtest/gtest.h>

#include <map>

namespace lexora {
namespace {

// A later placement of the same element overwrites an earlier one.
std::map<Element, TwipRect> Placed(const LayoutResult& result)
{
    std::map<Element, TwipRect> placed;
    for (const Placement& placement : result.placements) {
        placed[placement.element] = placement.rect;
    }
    return placed;
}

TEST(WindowLayout, DesignSizePlacesEveryElementAsDrawn)
{
    ElementSizes sizes;
    // Only the advert label is measured. Every other size is left at its default.
    sizes.lblAD = {1800, 180};
    const LayoutResult result = LayOut(7620, 4860, sizes);
    ASSERT_TRUE(result.complete);
    auto placed = Placed(result);

    struct Case {
        Element element;
        TwipRect rect;
    };
    // Each rectangle is left, top, width, height. Button1 and Button6 share one place because only
    // one of the on-top pair is shown at a time.
    const Case cases[] = {
        {Element::PicFace0, {0, 0, 2415, 480}},
        {Element::ImgFace0, {2415, 0, 7620, 480}},
        {Element::PicFace1, {7485, 0, 135, 525}},
        {Element::Button3, {6780, 15, 705, 225}},
        {Element::Button1, {6315, 15, 480, 225}},
        {Element::Button6, {6315, 15, 480, 225}},
        {Element::Button0, {5825, 15, 510, 225}},
        {Element::ImgFace1, {0, 0, 105, 4860}},
        {Element::ImgFace2, {7515, 0, 105, 4860}},
        {Element::Shape1, {60, 570, 7500, 480}},
        {Element::Shape2, {915, 645, 5910, 330}},
        {Element::TxtKey, {960, 675, 5790, 270}},
        {Element::Button5, {7155, 645, 315, 315}},
        {Element::Button4, {6765, 645, 315, 315}},
        {Element::Button7, {135, 645, 315, 315}},
        {Element::Button8, {525, 645, 315, 315}},
        {Element::Web, {60, 1155, 7500, 2350}},
        {Element::WebAd, {60, 3570, 7500, 900}},
        {Element::LblAD, {120, 4560, 1800, 180}},
    };
    for (const Case& c : cases) {
        // operator[] inserts an empty rectangle for an element that was never placed, so a missing
        // element fails here as a zero rectangle.
        EXPECT_EQ(placed[c.element], c.rect) << static_cast<int>(c.element);
    }
    // In layout order, the subtitle last.
    EXPECT_EQ(result.placements.front().element, Element::PicFace0);
    EXPECT_EQ(result.placements.back().element, Element::LblSubTitle);
}

TEST(WindowLayout, SmallestSizeStillLaysOutEverything)
{
    // The height is 60 twips below the design's 4860, and the browser view's height (2350 to 2290)
    // and the advert view's top (3570 to 3510) both lose exactly those 60.
    const LayoutResult result = LayOut(5100, 4800, ElementSizes{});
    ASSERT_TRUE(result.complete);
    auto placed = Placed(result);
    EXPECT_EQ(placed[Element::Web].height, 2290);
    EXPECT_EQ(placed[Element::WebAd].top, 3510);
}

TEST(WindowLayout, LongSubtitleGrowsToTheLeft)
{
    for (const int width : {600, 2400, 5000}) {
        ElementSizes sizes;
        sizes.lblSubTitle = {width, 180};
        auto placed = Placed(LayOut(7620, 4860, sizes));
        const TwipRect subtitle = placed[Element::LblSubTitle];
        // The right edge stays at 7620 - 120 = 7500 for every width, so the left edge is 7500 -
        // width, for example 2500 for 5000.
        EXPECT_EQ(subtitle.left + subtitle.width, 7620 - 120) << width;
        EXPECT_EQ(subtitle.top, 4560);
    }
}

TEST(WindowLayout, TooSmallWindowStopsAtTheFailingStepAndKeepsTheRest)
{
    // A minimised window reports a tiny size: the browser view's height goes negative.
    const LayoutResult result = LayOut(7620, 2000, ElementSizes{});
    // Elements placed before the failing step stay in the result.
    EXPECT_FALSE(result.complete);
    auto placed = Placed(result);
    EXPECT_TRUE(placed.contains(Element::Button8));
    EXPECT_FALSE(placed.contains(Element::Web));
    EXPECT_FALSE(placed.contains(Element::LblSubTitle));

    // A narrow one fails already at the search band's field.
    const LayoutResult narrow = LayOut(1000, 4860, ElementSizes{});
    EXPECT_FALSE(narrow.complete);
    EXPECT_FALSE(Placed(narrow).contains(Element::Shape2));
}

TEST(WindowOutline, RegionGetsTheExtraPixelOnTheRightOnly)
{
    // 7620 / 15 = 508 pixels plus the extra 1 gives 509, and 4860 / 15 = 324 with nothing added.
    // The corners are 15 by 15.
    EXPECT_EQ(OutlineRegion(7620, 4860, {15, 15}), (RoundRectRegion{509, 324, 15, 15}));
    // Pixels round halves to even: 7625 / 10 = 762.5 -> 762; 4875 / 10 = 487.5 -> 488.
    EXPECT_EQ(OutlineRegion(7625, 4875, {10, 10}), (RoundRectRegion{762 + 1, 488, 15, 15}));
    // At 144 dpi a pixel is 10 twips.
    EXPECT_EQ(OutlineRegion(7620, 4860, TwipsPerPixel::FromDpi(144, 144)), (RoundRectRegion{763, 486, 15, 15}));
}

TEST(WindowOutline, RowsCutTheCornersSymmetrically)
{
    // One span per pixel row of the 324-row region.
    const std::vector<RowSpan> rows = RegionRows({509, 324, 15, 15});
    ASSERT_EQ(rows.size(), 324u);
    // Full width between the corners, cut at the first and last rows.
    EXPECT_EQ(rows[100], (RowSpan{0, 509}));
    // The corner cut takes more than 3 pixels off the first row.
    EXPECT_GT(rows.front().left, 3);
    EXPECT_EQ(rows.front(), rows.back());
    for (std::size_t y = 0; y < 8; ++y) {
        // A row's left cut equals its distance from 509 on the right. Rows 0 through 8 are
        // compared pairwise.
        EXPECT_EQ(rows[y].left, 509 - rows[y].right) << y;  // mirror image left and right
        EXPECT_GE(rows[y].left, rows[y + 1].left) << y;     // the cut shrinks downwards
    }
    // A region with no width or height has no rows.
    EXPECT_TRUE(RegionRows({0, 0, 15, 15}).empty());
}

}  // namespace
}  // namespace lexora
