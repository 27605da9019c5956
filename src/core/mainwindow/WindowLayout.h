#pragma once
// Where every element of the skinned main window goes for a given window size.
// Pure arithmetic in twips; the window applies the placements in the order given.

#include "mainwindow/Twips.h"

#include <vector>

namespace lexora {

enum class Element {
    PicFace0,     // start of the title bar (logo and name)
    ImgFace0,     // middle of the title bar, stretched
    PicFace1,     // right end cap of the title bar
    Button3,      // hide
    Button1,      // on top
    Button6,      // not on top
    Button0,      // minimise
    ImgFace1,     // left edge strip
    ImgFace2,     // right edge strip
    Shape1,       // grey band behind the search box
    Shape2,       // white field behind the search box
    TxtKey,       // search box
    Button5,      // home page
    Button4,      // search
    Button7,      // previous word
    Button8,      // next word
    Web,          // main browser view
    WebAd,        // advert browser view
    LblAD,        // advert label
    LblSubTitle,  // subtitle link
};

struct Size {
    int width = 0;
    int height = 0;
};

// The elements' own sizes in twips, for the coordinates the layout keeps.
struct ElementSizes {
    Size picFace0{2415, 480};
    Size picFace1{135, 525};
    Size imgFace0{2415, 480};
    Size imgFace1{105, 480};
    Size imgFace2{105, 480};
    Size button0{510, 225};
    Size button1{480, 225};
    Size button3{705, 225};
    Size button6{480, 225};
    Size wordButton{315, 315};  // buttons 4, 5, 7 and 8
    Size lblAD{0, 180};
    Size lblSubTitle{0, 180};
};

struct Placement {
    Element element;
    TwipRect rect;
};

struct LayoutResult {
    std::vector<Placement> placements;  // in layout order
    // False when a step met a negative width or height (a window too small for
    // the layout, e.g. while minimised): that step and all after it are left out,
    // and so are the hover reset and the outline.
    bool complete = false;
};

// ReSize for a window of `width` × `height` twips.
LayoutResult LayOut(int width, int height, const ElementSizes& sizes);

}  // namespace lexora
