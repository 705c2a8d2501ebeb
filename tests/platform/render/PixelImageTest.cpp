/*
 * Checks pixel images going to PNG files and back, the failures reported for bad input, and the
 * textures generated from a few parameters. The PNG tests write to the temporary directory and
 * compare bytes exactly, since the format is lossless. The texture tests read single pixels where
 * the pattern's colour can be worked out by hand, and compare whole noise pictures by seed.
 */
#include "platform/render/PixelImage.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace rv {
namespace {

// The process id keeps test programs running side by side from sharing a file. This builds a path
// and creates nothing.
std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("raravedu_" + std::to_string(::getpid()) + "_" + name);
}

TEST(Png, RoundTripsRgbAndRgbaPixels) {
    for (int channels : {3, 4}) {
        PixelImage image{5, 3, channels, {}};
        for (int i = 0; i < 5 * 3 * channels; ++i) {
            // The cast wraps at 256, and as 17 is odd no value repeats within 256 steps. All 45 or
            // 60 bytes differ, so a swapped channel or row would show.
            image.pixels.push_back(static_cast<uint8_t>(i * 17));
        }
        const auto file = TempFile("round" + std::to_string(channels) + ".png");
        ASSERT_TRUE(WritePng(file.string(), image));
        PixelImage back;
        ASSERT_TRUE(LoadImageFile(file.string(), back));
        EXPECT_EQ(back.width, 5);
        EXPECT_EQ(back.height, 3);
        EXPECT_EQ(back.channels, channels);
        EXPECT_EQ(back.pixels, image.pixels);
        std::filesystem::remove(file);
    }
}

TEST(Png, BadInputGivesFalseNotACrash) {
    // A 4x4 RGB picture needs 48 bytes; this one holds 10.
    PixelImage wrongSize{4, 4, 3, std::vector<uint8_t>(10)};
    EXPECT_TRUE(EncodePng(wrongSize).empty());
    PixelImage ok{1, 1, 3, {1, 2, 3}};
    // The picture itself is valid, so the failure comes from the path.
    EXPECT_FALSE(WritePng("/nonexistent-dir/raravedu/x.png", ok));

    // The block closes the stream, so the bytes are written out before the file is read.
    const auto damaged = TempFile("damaged.png");
    {
        std::ofstream out(damaged, std::ios::binary);
        // The first eight bytes are a correct PNG signature, so a reader that looked no further
        // would accept the file.
        out << "\x89PNG\r\n\x1a\n this is not a picture";
    }
    PixelImage read;
    EXPECT_FALSE(LoadImageFile(damaged.string(), read));
    EXPECT_FALSE(LoadImageFile(TempFile("missing.png").string(), read));
    std::filesystem::remove(damaged);
}

TEST(Png, DropsAlphaForRgbPictures) {
    PixelImage rgba{2, 1, 4, {1, 2, 3, 4, 5, 6, 7, 8}};
    const PixelImage rgb = rgba.ToRgb();
    EXPECT_EQ(rgb.channels, 3);
    // The alphas 4 and 8 are dropped and the colours are not scaled by them.
    EXPECT_EQ(rgb.pixels, (std::vector<uint8_t>{1, 2, 3, 5, 6, 7}));
}

TEST(ProceduralTextures, AnEditBeforeTheFirstLookKeepsTheGeneratedPicture) {
    // The picture is drawn when first touched: an edit lands on it, not under it.
    const auto checker = Texture::Checker(8, 2, {1, 0, 0, 1}, {0, 0, 1, 1});
    checker->SetPixel(0, 0, {0, 1, 0, 1});
    EXPECT_EQ(checker->GetPixel(0, 0), (Color{0, 1, 0, 1}));
    EXPECT_EQ(checker->GetPixel(1, 0), (Color{1, 0, 0, 1}));
    EXPECT_EQ(checker->GetPixel(4, 0), (Color{0, 0, 1, 1}));
    auto noise = Texture::Noise(16, 4, {0, 0, 0, 1}, {1, 1, 1, 1}, 5);
    noise->pixels()[0] = 7;
    EXPECT_EQ(noise->pixels()[0], 7);
    // The edit touched byte 0 alone, so byte 4 must match a fresh texture made from the same
    // arguments.
    EXPECT_EQ(noise->pixels()[4],
              Texture::Noise(16, 4, {0, 0, 0, 1}, {1, 1, 1, 1}, 5)->pixels()[4]);
}

TEST(ProceduralTextures, CheckerGradientAndNoise) {
    const auto checker = Texture::Checker(8, 2, {1, 0, 0, 1}, {0, 0, 1, 1});
    EXPECT_EQ(checker->GetPixel(0, 0), (Color{1, 0, 0, 1}));
    EXPECT_EQ(checker->GetPixel(4, 0), (Color{0, 0, 1, 1}));
    // Two squares across 8 pixels are 4 pixels each. Crossing one edge swaps the colour, and
    // crossing both, as here, swaps it back.
    EXPECT_EQ(checker->GetPixel(4, 4), (Color{1, 0, 0, 1}));

    const auto ramp = Texture::Gradient(1, 3, {0, 0, 0, 1}, {1, 1, 1, 1});
    EXPECT_EQ(ramp->GetPixel(0, 0).r, 0.0f);
    // Eight bits cannot hold exactly 0.5: the nearest values are 127/255 and 128/255, hence a
    // tolerance of one step.
    EXPECT_NEAR(ramp->GetPixel(0, 1).r, 0.5f, 1.0f / 255);
    EXPECT_EQ(ramp->GetPixel(0, 2).r, 1.0f);

    const auto a = Texture::Noise(32, 4, {0, 0, 0, 1}, {1, 1, 1, 1}, 5);
    const auto b = Texture::Noise(32, 4, {0, 0, 0, 1}, {1, 1, 1, 1}, 5);
    const auto c = Texture::Noise(32, 4, {0, 0, 0, 1}, {1, 1, 1, 1}, 6);
    EXPECT_EQ(a->pixels(), b->pixels());
    EXPECT_NE(a->pixels(), c->pixels());
    // They start the wrong way round so that the first pixel read sets both.
    float lo = 1, hi = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            lo = std::min(lo, a->GetPixel(x, y).r);
            hi = std::max(hi, a->GetPixel(x, y).r);
        }
        // Tiles: the last column runs on smoothly into the first.
        EXPECT_NEAR(a->GetPixel(31, y).r, a->GetPixel(0, y).r, 0.15f);
    }
    EXPECT_GT(hi - lo, 0.3f) << "noise, not a flat colour";
}

}  // namespace
}  // namespace rv
