// The flags the program gives the browser engine, and the user's own flags.

#include "lifecycle/BrowserEngineFlags.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <iterator>
#include <sstream>
#include <vector>

namespace lexora {
namespace {

// Runs the flag builder with an environment made from the given map, where a name missing from the
// map reads as unset.
std::optional<std::string> FlagsWith(const std::map<std::string, std::string>& variables)
{
    return DefaultBrowserEngineFlags([&](const std::string& name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    });
}

TEST(BrowserEngineFlagsTest, OneRendererForTheSiteAndNoPaintHolding)
{
    const std::optional<std::string> flags = FlagsWith({{"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_TRUE(flags.has_value());
    std::istringstream words(*flags);
    // Splits the flag string on whitespace so the check works on whole flags and allows any other
    // flags in any order.
    const std::vector<std::string> each{std::istream_iterator<std::string>(words), {}};
    EXPECT_THAT(each, testing::IsSupersetOf({"--process-per-site", "--disable-features=PaintHolding"})) << *flags;
}

TEST(BrowserEngineFlagsTest, TheUsersFlagsReplaceThemWhole)
{
    // Once QTWEBENGINE_CHROMIUM_FLAGS is set, even to an empty string, the builder returns
    // nothing, which leaves the user's value as the only flags.
    for (const char* own : {"--no-sandbox", "--enable-features=PaintHolding", ""}) {
        EXPECT_EQ(FlagsWith({{"QTWEBENGINE_CHROMIUM_FLAGS", own}}), std::nullopt) << '"' << own << '"';
    }
}

}  // namespace
}  // namespace lexora
