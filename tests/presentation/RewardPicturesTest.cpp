/*
 * Checks the drawn pictures for gifts, skins and the locked skin: each has to be valid, of the set
 * size, clear at the top corners, solid in the middle and unlike the others. Sprites are collected
 * first and their pixels are read only after Prepare.
 */
#include "presentation/RewardPictures.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace rv {
namespace {

// Alpha at a pixel (x, y from the bottom left).
int Alpha(const UiTexture& t, int x, int y) {
    // Four bytes per pixel with alpha last: at width 10, pixel (2, 1) is (10 + 2) * 4 + 3 = byte
    // 51.
    return t.rgba[static_cast<size_t>((y * t.width + x) * 4 + 3)];
}

TEST(RewardPictures, EachPictureIsItsOwnWithAClearBackground) {
    std::vector<UiSprite> all;
    for (int g = 1; g <= RewardPictures::kGifts; ++g) {
        all.push_back(RewardPictures::Gift(g));
    }
    for (int k = 1; k <= RewardPictures::kSkins; ++k) {
        all.push_back(RewardPictures::Skin(k));
    }
    all.push_back(RewardPictures::LockedSkin());
    std::set<std::vector<uint8_t>> distinct;
    for (const UiSprite& s : all) {
        ASSERT_TRUE(s.valid());
        RewardPictures::Prepare(s);
        const uint64_t version = s.texture->version;
        RewardPictures::Prepare(s);  // drawn once
        EXPECT_EQ(s.texture->version, version);
        const UiTexture& t = *s.texture;
        EXPECT_EQ(t.width, RewardPictures::kSize);
        EXPECT_EQ(t.rgba.size(), static_cast<size_t>(t.width * t.height * 4));
        EXPECT_EQ(Alpha(t, 2, t.height - 3), 0);  // the top corners show the panel
        EXPECT_EQ(Alpha(t, t.width - 3, t.height - 3), 0);
        EXPECT_EQ(Alpha(t, t.width / 2, t.height / 2), 255);  // the subject fills the middle
        distinct.insert(t.rgba);
    }
    // The set drops equal pixel buffers, so the sizes match only if no two pictures are the same.
    EXPECT_EQ(distinct.size(), all.size());
    // Numbers start at 1, so 0 and one past the end give an invalid sprite.
    EXPECT_FALSE(RewardPictures::Gift(0).valid());
    EXPECT_FALSE(RewardPictures::Gift(RewardPictures::kGifts + 1).valid());
    EXPECT_FALSE(RewardPictures::Skin(7).valid());
}

}  // namespace
}  // namespace rv
