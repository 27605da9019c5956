/*
 * Checks the hotkey text parser, the canonical text it prints back, the choice a stored setting
 * makes, and where the look-up pop-up lands next to the pointer. Each test walks a table of cases,
 * so a new case is one row. The parser's result is a variant that holds either the key or a reason
 * text. The placement test also checks that each result lies wholly inside the area it was given.
 */
#include "shell/HotKey.h"
#include "shell/PopUpPlacement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lexora {
namespace {

// Modifier constants are bit flags, so Ctrl and Alt together are their OR, and the tables below
// compare whole masks rather than lists of names.
constexpr unsigned kCtrlAlt = kCtrlModifier | kAltModifier;

TEST(HotKeyTest, TextsParseToModifiersAndOneKey)
{
    // Each row gives an input, the expected key and the canonical text printed back. The canonical
    // text puts Ctrl before Alt and Shift before Super whatever the input's order, case or
    // spacing, and it turns aliases such as Control, Win, Meta, esc and PgDn into one name each.
    const struct {
        const char* text;
        HotKey key;
        const char* canonical;
    } cases[] = {
        {"Ctrl+Alt+Z", {kCtrlAlt, "Z"}, "Ctrl+Alt+Z"},
        {"alt+ctrl+z", {kCtrlAlt, "Z"}, "Ctrl+Alt+Z"},
        {" Control + Alt + z ", {kCtrlAlt, "Z"}, "Ctrl+Alt+Z"},
        {"Super+Shift+d", {kSuperModifier | kShiftModifier, "D"}, "Shift+Super+D"},
        {"Win+1", {kSuperModifier, "1"}, "Super+1"},
        {"Meta+Space", {kSuperModifier, "Space"}, "Super+Space"},
        {"F8", {0, "F8"}, "F8"},
        {"shift+f12", {kShiftModifier, "F12"}, "Shift+F12"},
        {"Ctrl+F24", {kCtrlModifier, "F24"}, "Ctrl+F24"},
        {"Ctrl+esc", {kCtrlModifier, "Escape"}, "Ctrl+Escape"},
        {"Ctrl+Alt+PgDn", {kCtrlAlt, "PageDown"}, "Ctrl+Alt+PageDown"},
        {"Pause", {0, "Pause"}, "Pause"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseHotKey(c.text);
        // The streamed message, and so the std::get of the reason, is evaluated only when the
        // assertion fails, that is, only when the variant holds the reason text.
        ASSERT_TRUE(std::holds_alternative<HotKey>(parsed)) << c.text << ": " << std::get<std::string>(parsed);
        EXPECT_EQ(std::get<HotKey>(parsed), c.key) << c.text;
        EXPECT_EQ(HotKeyText(std::get<HotKey>(parsed)), c.canonical) << c.text;
        // This is a round trip: parsing the canonical text must give back the same key, so
        // HotKeyText and ParseHotKey have to stay in step.
        EXPECT_EQ(std::get<HotKey>(ParseHotKey(c.canonical)), c.key) << c.canonical;
    }
}

TEST(HotKeyTest, BadTextsSayWhy)
{
    // Rows check only that a fragment appears in the reason, so a reason can gain words without
    // breaking the test. A lone key, or Shift as the only modifier, is refused. Function keys run
    // from F1 to F24, and a part before the last one that is not a modifier is named in the
    // reason.
    const struct {
        const char* text;
        const char* reason;  // a part of the reason
    } cases[] = {
        {"", "没有按键"},
        {"   ", "没有按键"},
        {"Ctrl+", "缺少按键"},
        {"+Z", "缺少按键"},
        {"Ctrl++Z", "缺少按键"},
        {"Ctrl+Alt", "不能是修饰键"},
        {"Hyper+Z", "“Hyper”不是修饰键"},
        {"Ctrl+Ctrl+Z", "重复"},
        {"Control+Ctrl+Z", "重复"},
        {"Ctrl+ZZ", "不认识的按键“ZZ”"},
        {"Ctrl+F0", "不认识的按键"},
        {"Ctrl+F25", "不认识的按键"},
        {"Ctrl+F1x", "不认识的按键"},
        {"Ctrl+é", "不认识的按键"},
        {"Ctrl+Alt+Z+X", "“Z”不是修饰键"},
        {"Z", "须与 Ctrl、Alt 或 Super 同按"},
        {"Shift+Z", "须与 Ctrl、Alt 或 Super 同按"},
        {"Shift+Space", "须与 Ctrl、Alt 或 Super 同按"},
        {"7", "须与 Ctrl、Alt 或 Super 同按"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseHotKey(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
        EXPECT_NE(std::get<std::string>(parsed).find(c.reason), std::string::npos)
            << c.text << ": " << std::get<std::string>(parsed);
    }
}

TEST(HotKeyTest, TheStoredValueChoosesTheHotKeyAndABadOneKeepsTheCurrent)
{
    // current is the hotkey already in use, and a stored value that fails to parse keeps it and
    // sets a problem. When nothing is stored the default Ctrl+Alt+Z is chosen, and an empty or
    // blank value turns the hotkey off with no problem.
    const HotKey current{kSuperModifier, "F2"};
    const struct {
        const char* name;
        std::optional<std::string> stored;
        std::optional<HotKey> key;
        bool problem;
    } cases[] = {
        {"nothing stored", std::nullopt, HotKey{kCtrlAlt, "Z"}, false},
        {"empty: off", std::string(""), std::nullopt, false},
        {"blanks: off", std::string("  "), std::nullopt, false},
        {"another key", std::string("Ctrl+Shift+L"), HotKey{kCtrlModifier | kShiftModifier, "L"}, false},
        {"bad", std::string("Ctrl+Alt+"), current, true},
        {"plain letter", std::string("q"), current, true},
    };
    for (const auto& c : cases) {
        const HotKeyChoice choice = HotKeyFromSetting(c.stored, current);
        EXPECT_EQ(choice.key, c.key) << c.name;
        EXPECT_EQ(!choice.problem.empty(), c.problem) << c.name;
    }
    // With no current hotkey to fall back on, a bad stored value leaves no hotkey at all.
    EXPECT_EQ(HotKeyFromSetting(std::string("nonsense"), std::nullopt).key, std::nullopt);
}

TEST(PopUpPlacementTest, NextToThePointerAndWholeOnTheScreen)
{
    const ScreenRect screen{0, 0, 1280, 776};  // a panel of 24 pixels below
    const struct {
        const char* name;
        ScreenPoint pointer;
        int width;
        int height;
        ScreenRect area;
        // Worked numbers: the pop-up starts 12 pixels right of and below the pointer, so (100,100)
        // gives (112,112). Where it would cross the right edge it goes 12 pixels left of the
        // pointer instead, 1100-12-400 = 688, and the bottom edge works the same way, 700-12-300 =
        // 388. With room on neither side it rests against the far edge, 500-400 = 100. A size
        // larger than the area is cut to the area, and a pointer outside the area puts the pop-up
        // at the area's top-left corner.
        ScreenRect place;
    } cases[] = {
        {"below right", {100, 100}, 400, 300, screen, {112, 112, 400, 300}},
        {"right edge: left of the pointer", {1100, 100}, 400, 300, screen, {688, 112, 400, 300}},
        {"bottom edge: above the pointer", {100, 700}, 400, 300, screen, {112, 388, 400, 300}},
        {"corner", {1279, 775}, 400, 300, screen, {867, 463, 400, 300}},
        {"no room either side: against the far edge", {150, 100}, 400, 300, {0, 0, 500, 776},
         {100, 112, 400, 300}},
        {"larger than the screen: cut", {10, 10}, 2000, 300, screen, {0, 22, 1280, 300}},
        {"second screen", {1400, 50}, 400, 300, {1280, 0, 1024, 768}, {1412, 62, 400, 300}},
        {"pointer off the area", {-50, -50}, 400, 300, screen, {0, 0, 400, 300}},
    };
    for (const auto& c : cases) {
        const ScreenRect place = PlacePopUp(c.pointer, c.width, c.height, c.area);
        EXPECT_EQ(place, c.place) << c.name << ": " << place.left << "," << place.top << " " << place.width << "x"
                                  << place.height;
        // Whatever the row, the placement must lie wholly inside the area, and these four checks
        // test it edge by edge.
        EXPECT_GE(place.left, c.area.left) << c.name;
        EXPECT_GE(place.top, c.area.top) << c.name;
        EXPECT_LE(place.left + place.width, c.area.left + c.area.width) << c.name;
        EXPECT_LE(place.top + place.height, c.area.top + c.area.height) << c.name;
    }
}

}  // namespace
}  // namespace lexora
