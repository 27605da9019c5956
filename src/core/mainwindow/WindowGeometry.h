#pragma once
// The main window's size limits and its size and place at start, in the units the
// platform and the settings use.

#include "mainwindow/Twips.h"

namespace lexora {

class ProgramSettings;

inline constexpr int kDesignWidthTwips = 7620;
inline constexpr int kDesignHeightTwips = 4860;
inline constexpr int kMinimumWidthPixels = 340;
inline constexpr int kMinimumHeightPixels = 320;

struct SizeLimits {
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    friend bool operator==(const SizeLimits&, const SizeLimits&) = default;
};

// LockWindowSize's limits in pixels; a maximum of 0 means the screen's size: its
// twips and the twips per pixel, each rounded to a whole number first, divided
// as integers.
SizeLimits LockWindowSize(int minWidth, int minHeight, int maxWidth, int maxHeight, double screenWidthTwips,
                          double screenHeightTwips, TwipsPerPixel scale);

struct StartGeometry {
    double left = 0;  // twips, screen coordinates
    double top = 0;
    int width = kDesignWidthTwips;
    int height = kDesignHeightTwips;
};

// "Width" and "Height", then "Top" and "Left", each defaulting to the centre of
// the primary screen for the size just set (single precision, not rounded).
StartGeometry SavedGeometry(const ProgramSettings& settings, double screenWidthTwips, double screenHeightTwips);

}  // namespace lexora
