#pragma once
// The frame the borderless window draws for itself: which part of the window a
// pointer position belongs to. A press there hands the drag to the window
// manager's own move or size loop; hovering shows the matching pointer shape.

namespace lexora {

// Hit-test codes as the platform numbers them.
enum class WindowZone : int {
    None = 0,  // elsewhere: nothing happens
    Caption = 2,
    Left = 10,
    Right = 11,
    Top = 12,
    TopLeft = 13,
    TopRight = 14,
    Bottom = 15,
    BottomLeft = 16,
    BottomRight = 17,
};

enum class PointerShape { Arrow, SizeDiagonalDown, SizeDiagonalUp, SizeHorizontal, SizeVertical };

inline constexpr int kResizeBorderTwips = 60;  // ResizeBorder
inline constexpr int kTitleZoneTwips = 510;    // the title band ends just above this

// (x, y) in twips from the window's top-left corner; width and height are the
// window's inner size in twips. Corner zones are three borders deep.
WindowZone ClassifyZone(float x, float y, float width, float height, int border = kResizeBorderTwips);

PointerShape ShapeOf(WindowZone zone);

// Which edges a size drag moves, for the window manager's size loop.
struct ZoneEdges {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
};
ZoneEdges EdgesOf(WindowZone zone);

}  // namespace lexora
