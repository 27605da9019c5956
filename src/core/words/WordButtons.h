#pragma once
// The previous-word and next-word buttons. A word button is disabled exactly while
// it shows its disabled image; the image is the one record of the state.

#include "words/WordPorts.h"

#include <array>

namespace lexora {

class WordButtons {
public:
    explicit WordButtons(WordButtonView& view) : view_(view) {}

    // Shows the normal image (enabled), whatever was shown before.
    void Enable(WordButton button) { Show(button, ButtonImage::Normal); }
    // Shows the disabled image.
    void Disable(WordButton button) { Show(button, ButtonImage::Disabled); }
    bool IsEnabled(WordButton button) const { return Image(button) != ButtonImage::Disabled; }
    ButtonImage Image(WordButton button) const { return images_[Index(button)]; }

    // The pointer entered or left an enabled button; a disabled button ignores it.
    void ShowHover(WordButton button);
    void ShowNormal(WordButton button);

private:
    static std::size_t Index(WordButton button) { return button == WordButton::Previous ? 0 : 1; }
    void Show(WordButton button, ButtonImage image);

    WordButtonView& view_;
    std::array<ButtonImage, 2> images_{ButtonImage::Normal, ButtonImage::Normal};
};

}  // namespace lexora
