#pragma once
// Where the look-up pop-up goes: next to the pointer, never over it, and whole on
// the screen the pointer is on.

namespace lexora {

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// The gap between the pointer and the pop-up, in pixels.
inline constexpr int kPopUpPointerGap = 12;

// The pop-up's place for its `width` × `height` (cut to the screen when larger):
// below and right of `pointer`; above it when there is no room below, left of it
// when there is no room to the right; always inside `available` (the screen's
// area without panels).
ScreenRect PlacePopUp(ScreenPoint pointer, int width, int height, const ScreenRect& available);

}  // namespace lexora
