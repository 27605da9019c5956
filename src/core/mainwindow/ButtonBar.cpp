#include "mainwindow/ButtonBar.h"

#include "settings/SettingsTable.h"
#include "words/WordsController.h"

namespace lexora {

std::string_view ButtonTooltip(BarButton button)
{
    switch (button) {
    case BarButton::Minimise: return "最小化";
    case BarButton::OnTop: return "窗口总在最上";
    case BarButton::MiniInterface: return "切换到迷你界面";
    case BarButton::Hide: return "隐藏窗口";
    case BarButton::Search: return "搜索";
    case BarButton::HomePage: return "进入背单词主页";
    case BarButton::NotOnTop: return "取消窗口总在最上";
    case BarButton::PreviousWord: return "上一个单词";
    case BarButton::NextWord: return "下一个单词";
    }
    return {};
}

HoverAction HoverOnPointerMove(bool disabled, bool mouseButtonHeld, float x, float y, float width, float height)
{
    if (disabled || mouseButtonHeld) {
        return HoverAction::None;
    }
    const bool inside = x >= 0 && x <= width && y >= 0 && y <= height;
    return inside ? HoverAction::CaptureAndHover : HoverAction::ReleaseAndNormal;
}

ButtonBar::ButtonBar(ButtonBarPorts ports, ProgramSettings& settings, WordsController& words, std::string homeUrl)
    : ports_(ports), settings_(settings), words_(words), homeUrl_(std::move(homeUrl))
{
}

void ButtonBar::Click(BarButton button)
{
    switch (button) {
    case BarButton::Minimise:
        ports_.window.Minimise();
        break;
    case BarButton::OnTop:
        SwitchOnTop(true);
        settings_.Write(Setting::OnTop, 1);
        break;
    case BarButton::MiniInterface:
        break;
    case BarButton::Hide:
        ports_.window.Hide();
        break;
    case BarButton::Search:
        words_.SearchButtonClick();
        break;
    case BarButton::HomePage:
        ports_.browser.Open(homeUrl_);
        break;
    case BarButton::NotOnTop:
        SwitchOnTop(false);
        settings_.Write(Setting::OnTop, 0);
        break;
    case BarButton::PreviousWord:
        words_.PreviousWordClick();
        break;
    case BarButton::NextWord:
        words_.NextWordClick();
        break;
    }
}

void ButtonBar::RestoreOnTop(int savedOnTop)
{
    SwitchOnTop(savedOnTop != 0);
}

void ButtonBar::SwitchOnTop(bool on)
{
    ports_.window.SetOnTop(on);
    ports_.visibility.SetButtonVisible(static_cast<int>(BarButton::OnTop), !on);
    ports_.visibility.SetButtonVisible(static_cast<int>(BarButton::NotOnTop), on);
    onTopShown_ = on;
}

}  // namespace lexora
