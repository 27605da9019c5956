/*
 * Hover and normal images are shown only on enabled buttons, so pointer movement never clears a
 * disabled state, which lives in the image alone.
 */
#include "words/WordButtons.h"

namespace lexora {

void WordButtons::ShowHover(WordButton button)
{
    if (IsEnabled(button)) {
        Show(button, ButtonImage::Hover);
    }
}

void WordButtons::ShowNormal(WordButton button)
{
    if (IsEnabled(button)) {
        Show(button, ButtonImage::Normal);
    }
}

void WordButtons::Show(WordButton button, ButtonImage image)
{
    images_[Index(button)] = image;
    view_.ShowImage(button, image);
}

}  // namespace lexora
