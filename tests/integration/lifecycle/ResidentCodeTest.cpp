#include "linux/ResidentCode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace lexora {
namespace {

long ResidentFileKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("RssFile:", 0) == 0) {
            return std::stol(line.substr(8));
        }
    }
    return -1;
}

// Written at run time, in a writable segment.
int writtenAtRunTime = 41;
// Relocated by the loader when the program starts, then made read-only: the page
// holds what the file does not.
const char* const relocatedPointer = "relocated";

struct Shape {
    virtual ~Shape() = default;
    virtual int Corners() const = 0;
};
struct Square final : Shape {
    int Corners() const override { return 4; }
};

TEST(ResidentCodeTest, LetsGoOfMappedCodeAndKeepsWhatTheLoaderAndTheProgramWrote)
{
    ++writtenAtRunTime;
    const std::unique_ptr<Shape> shape = std::make_unique<Square>();  // its vtable is relocated too
    const long before = ResidentFileKiB();

    EXPECT_GT(ReleaseResidentCode(), 0U);

    EXPECT_LT(ResidentFileKiB(), before);
    // Code and constants come back on first use, the rest never went.
    EXPECT_EQ(writtenAtRunTime, 42);
    EXPECT_STREQ(*static_cast<const char* const volatile*>(&relocatedPointer), "relocated");
    EXPECT_EQ(shape->Corners(), 4);
    EXPECT_EQ(std::to_string(12345) + " words", "12345 words");
    EXPECT_GT(ReleaseResidentCode(), 0U);  // and again, with everything back in place
    EXPECT_EQ(shape->Corners(), 4);
}

}  // namespace
}  // namespace lexora
