#include "mainwindow/WindowLayout.h"

namespace lexora {

namespace {

class Placer {
public:
    explicit Placer(LayoutResult& result) : result_(result) {}

    // False once any step failed; later steps are skipped.
    bool Place(Element element, int left, int top, int width, int height)
    {
        if (failed_ || width < 0 || height < 0) {
            failed_ = true;
            return false;
        }
        result_.placements.push_back({element, {left, top, width, height}});
        return true;
    }
    bool Failed() const { return failed_; }

private:
    LayoutResult& result_;
    bool failed_ = false;
};

}  // namespace

LayoutResult LayOut(int W, int H, const ElementSizes& s)
{
    LayoutResult result;
    Placer p(result);

    p.Place(Element::PicFace0, 0, 0, s.picFace0.width, s.picFace0.height);
    p.Place(Element::ImgFace0, s.picFace0.width, 0, W, s.imgFace0.height);
    p.Place(Element::PicFace1, W - s.picFace1.width, 0, s.picFace1.width, s.picFace1.height);
    p.Place(Element::Button3, W - 840, 15, s.button3.width, s.button3.height);
    p.Place(Element::Button1, W - 1305, 15, s.button1.width, s.button1.height);
    p.Place(Element::Button6, W - 1305, 15, s.button6.width, s.button6.height);
    p.Place(Element::Button0, W - 1795, 15, s.button0.width, s.button0.height);
    p.Place(Element::ImgFace1, 0, 0, s.imgFace1.width, H);
    p.Place(Element::ImgFace2, W - s.imgFace2.width, 0, s.imgFace2.width, H);

    const TwipRect shape1{60, 570, W - 120, 480};
    p.Place(Element::Shape1, shape1.left, shape1.top, shape1.width, shape1.height);
    const TwipRect shape2{915, shape1.top + 75, shape1.width - 1590, shape1.height - 150};
    p.Place(Element::Shape2, shape2.left, shape2.top, shape2.width, shape2.height);
    p.Place(Element::TxtKey, 960, shape1.top + 105, shape2.width - 120, shape1.height - 210);

    const Size word = s.wordButton;
    p.Place(Element::Button5, shape1.width - 345, shape2.top, word.width, word.height);
    p.Place(Element::Button4, shape1.width - 735, shape2.top, word.width, word.height);
    p.Place(Element::Button7, 135, shape2.top, word.width, word.height);
    p.Place(Element::Button8, 525, shape2.top, word.width, word.height);

    p.Place(Element::Web, 60, 1155, shape1.width, H - 2510);
    p.Place(Element::WebAd, 60, H - 1290, shape1.width, 900);
    p.Place(Element::LblAD, 120, H - 300, s.lblAD.width, s.lblAD.height);
    p.Place(Element::LblSubTitle, W - s.lblSubTitle.width - 120, H - 300, s.lblSubTitle.width,
            s.lblSubTitle.height);

    result.complete = !p.Failed();
    return result;
}

}  // namespace lexora
