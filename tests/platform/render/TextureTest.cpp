/*
 * Checks the halving of RGBA pictures, where a block of pixels becomes one rounded mean. Grey
 * builds the input from plain numbers and Reds takes one channel back out, so the cases can be
 * written as short lists.
 */
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <vector>

namespace rv {
namespace {

// One grey pixel a value, as RGBA with the alpha given.
std::vector<uint8_t> Grey(const std::vector<int>& values, uint8_t alpha = 255) {
    std::vector<uint8_t> rgba;
    for (int v : values) {
        const auto b = static_cast<uint8_t>(v);
        rgba.insert(rgba.end(), {b, b, b, alpha});
    }
    return rgba;
}

std::vector<int> Reds(const RgbaLevel& level) {
    std::vector<int> reds;
    for (size_t i = 0; i < level.pixels.size(); i += 4) {
        reds.push_back(level.pixels[i]);
    }
    return reds;
}

TEST(HalveRgba, EachPixelIsTheRoundedMeanOfTheBlockUnderIt) {
    struct Case {
        const char* what;
        int width, height;
        std::vector<int> values;
        int outWidth, outHeight;
        std::vector<int> expected;
    };
    // Values run row by row. In the first case the right block is 10, 10, 20 and 21, whose mean
    // 15.25 gives 15. With three columns the single block takes all six pixels: 72 / 6 = 12.
    const Case cases[] = {
        {"even sides", 4, 2, {0, 4, 10, 10, 8, 4, 20, 21}, 2, 1, {4, 15}},
        {"halves round to nearest", 2, 2, {0, 0, 1, 1}, 1, 1, {1}},
        {"an odd last column folds in", 3, 2, {3, 3, 30, 3, 3, 30}, 1, 1, {12}},
        {"an odd last row folds in", 1, 3, {9, 0, 0}, 1, 1, {3}},
        {"a column keeps its width", 1, 4, {10, 20, 30, 50}, 1, 2, {15, 40}},
        {"one pixel stays itself", 1, 1, {77}, 1, 1, {77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> rgba = Grey(c.values);
        const RgbaLevel level = HalveRgba(rgba.data(), c.width, c.height);
        EXPECT_EQ(level.width, c.outWidth);
        EXPECT_EQ(level.height, c.outHeight);
        EXPECT_EQ(Reds(level), c.expected);
    }
}

TEST(HalveRgba, AlphaIsAveragedWithTheColours) {
    std::vector<uint8_t> rgba = Grey({100, 100, 100, 100}, 255);
    rgba[3] = 0;  // one clear pixel of four
    const RgbaLevel level = HalveRgba(rgba.data(), 2, 2);
    ASSERT_EQ(level.pixels.size(), 4u);
    // Three opaque pixels and one clear make 765 / 4 = 191.25, rounded to 191. The colour stays
    // 100, so it is not multiplied by alpha.
    EXPECT_EQ(level.pixels[3], 191);
    EXPECT_EQ(level.pixels[1], 100);
}

}  // namespace
}  // namespace rv
