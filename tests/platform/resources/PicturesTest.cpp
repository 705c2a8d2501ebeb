#include "platform/resources/Pictures.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

// 2 x 2, rows top to bottom: red, red / blue, blue.
bool TwoRows(std::string_view path, PixelImage& out) {
    if (path != "Rows/a") {
        return false;
    }
    out.width = out.height = 2;
    out.channels = 3;
    out.pixels = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};
    return true;
}

TEST(Pictures, MadePicturesComeAsTexturesWithTheirRowsBottomUp) {
    Pictures::Register("Rows", TwoRows);
    TexturePtr t = Pictures::LoadTexture("Rows/a");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetPixel(0, 0).b, 1.0f);  // the bottom row is the picture's last
    EXPECT_EQ(t->GetPixel(0, 1).r, 1.0f);
    EXPECT_EQ(t->GetPixel(0, 1).a, 1.0f);
    auto ui = Pictures::LoadUiTexture("Rows/a");
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->rgba[2], 255);  // first stored row: blue
    EXPECT_EQ(ui->rgba[3], 255);
    Pictures::Unregister("Rows");
    EXPECT_EQ(Pictures::LoadTexture("Rows/a"), nullptr);
}

TEST(Pictures, AnInterfacePictureMadeWhereAFreedOneWasIsNeverTakenForIt) {
    // A frame animation drops each picture for the next; a renderer knows
    // them by address, storage and version, which must not all repeat.
    Pictures::Register("Rows", TwoRows);
    auto last = Pictures::LoadUiTexture("Rows/a");
    for (int i = 0; i < 20; ++i) {
        const UiTexture* address = last.get();
        const uint8_t* storage = last->rgba.data();
        const uint64_t version = last->version;
        last.reset();
        last = Pictures::LoadUiTexture("Rows/a");
        ASSERT_NE(last, nullptr);
        EXPECT_FALSE(last.get() == address && last->rgba.data() == storage &&
                     last->version == version);
    }
    Pictures::Unregister("Rows");
}

TEST(Pictures, APictureNothingHasGivesNone) {
    PixelImage out;
    EXPECT_FALSE(Pictures::Load("NoSuchFolder/frame_00001", out));
    EXPECT_FALSE(Pictures::Load("../outside", out));
    EXPECT_EQ(Pictures::LoadUiTexture("NoSuchFolder/x"), nullptr);
}

}  // namespace
}  // namespace rv
