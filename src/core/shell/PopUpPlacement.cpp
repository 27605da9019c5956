#include "shell/PopUpPlacement.h"

#include <algorithm>

namespace lexora {
namespace {

// The start of a span of `length` on the axis: after the pointer when it fits,
// else before it, else as far towards the start as the area allows.
int PlaceOnAxis(int pointer, int length, int areaStart, int areaLength)
{
    const int areaEnd = areaStart + areaLength;
    if (pointer + kPopUpPointerGap + length <= areaEnd) {
        return std::max(areaStart, pointer + kPopUpPointerGap);
    }
    if (pointer - kPopUpPointerGap - length >= areaStart) {
        return pointer - kPopUpPointerGap - length;
    }
    return std::clamp(areaEnd - length, areaStart, areaEnd);
}

}  // namespace

ScreenRect PlacePopUp(ScreenPoint pointer, int width, int height, const ScreenRect& available)
{
    const int w = std::clamp(width, 0, std::max(0, available.width));
    const int h = std::clamp(height, 0, std::max(0, available.height));
    return {PlaceOnAxis(pointer.x, w, available.left, available.width),
            PlaceOnAxis(pointer.y, h, available.top, available.height), w, h};
}

}  // namespace lexora
