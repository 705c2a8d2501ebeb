/*
 * Checks the triangles, texture coordinates and colours that an Image writes, and the built-in and
 * registered sprites it can show. The image tests need no canvas or frame loop: they set fields on
 * one Image, have it fill a draw list over a fixed rect, and inspect that list. Positions are in
 * pixels with y pointing up, and in a quad vertex 0 is the lower-left corner and vertex 2 the
 * upper-right one. The sprite tests work on the static UiSprites functions, so what they register
 * has to be taken out again.
 */
#include "platform/scene/Scene.h"
#include "platform/ui/GrayscaleTextures.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiMeshBuilder.h"
#include "platform/ui/UiSprites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace rv {
namespace {

// The tolerance is a thousandth of a pixel, for positions that come from divisions or
// trigonometry; simple ones are compared exactly.
void ExpectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

// An Image drawn straight into a draw list over the rect (100,200)-(300,400).
class ImageTest : public ::testing::Test {
protected:
    ImageTest() { image = scene.CreateObject("img")->AddComponent<Image>(); }

    // Clears the list first, so each call describes one drawing only. It returns the same member
    // each time, which means a reference kept from an earlier call shows the newest drawing.
    const UiDrawList& Draw() {
        list.Clear();
        UiMeshBuilder mesh(list);
        UiDrawContext ctx;
        // The cache is a fixture member and not a local, so a grey copy made by one call is still
        // there for the next.
        ctx.grayscale = &gray;
        image->Populate(mesh, rect, ctx);
        return list;
    }

    // Sum of signed triangle areas; positive when all are counter-clockwise.
    [[nodiscard]] double SignedArea() const {
        double area = 0;
        // Writing i + 2 < size avoids size - 2, which would wrap round to a huge number for an
        // empty list.
        for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
            const Vec2 a = list.vertices[list.indices[i]].position;
            const Vec2 b = list.vertices[list.indices[i + 1]].position;
            const Vec2 c = list.vertices[list.indices[i + 2]].position;
            // Half the cross product of two edges: positive for a counter-clockwise triangle when
            // y points up, negative for a clockwise one.
            area += 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
        }
        return area;
    }
    // Looks at each triangle by itself, because in SignedArea a flipped triangle could be hidden
    // by the others. The small negative limit lets triangles without area pass despite rounding.
    [[nodiscard]] bool AllTrianglesCounterClockwise() const {
        for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
            const Vec2 a = list.vertices[list.indices[i]].position;
            const Vec2 b = list.vertices[list.indices[i + 1]].position;
            const Vec2 c = list.vertices[list.indices[i + 2]].position;
            if ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y) < -1e-3) {
                return false;
            }
        }
        return true;
    }

    Scene scene;
    Image* image = nullptr;
    UiDrawList list;
    GrayscaleTextures gray;
    // x, y, width and height, so the centre is (200, 300).
    UiRect rect{100, 200, 200, 200};
};

TEST_F(ImageTest, LinearFillsCropPositionsAndTextureTogether) {
    image->sprite = UiSprites::Get(UiShape::Circle);
    image->type = ImageType::Filled;
    struct Case {
        FillMethod method;
        FillOrigin origin;
        float amount;
        Vec2 min, max;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, FillOrigin::Natural, 0.25f, {100, 200}, {150, 400}},
        {FillMethod::Horizontal, FillOrigin::Right, 0.25f, {250, 200}, {300, 400}},
        {FillMethod::Vertical, FillOrigin::Natural, 0.5f, {100, 200}, {300, 300}},
        {FillMethod::Vertical, FillOrigin::Top, 0.5f, {100, 300}, {300, 400}},
        {FillMethod::Horizontal, FillOrigin::Left, 3.0f, {100, 200}, {300, 400}},  // clamped
    };
    const UiRect& uv = image->sprite.uv;
    for (const Case& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        Draw();
        ASSERT_EQ(list.vertices.size(), 4u);
        EXPECT_EQ(list.vertices[0].position, c.min);
        EXPECT_EQ(list.vertices[2].position, c.max);
        // The filled part's upper corner as a share of the whole rect. For a quarter from the left
        // it is (0.25, 1), so the texture must also stop at a quarter of its width; squeezing the
        // whole picture into the strip would fail here.
        const Vec2 t = (c.max - Vec2(100, 200)) / 200.0f;
        EXPECT_NEAR(list.vertices[2].uv.x, uv.x + uv.width * t.x, 1e-6f);
        EXPECT_NEAR(list.vertices[2].uv.y, uv.y + uv.height * t.y, 1e-6f);
    }
    image->fillAmount = 0;
    EXPECT_TRUE(Draw().indices.empty());
    // A fill amount that is not a number draws nothing, just like zero.
    image->fillAmount = NAN;
    EXPECT_TRUE(Draw().indices.empty());
}

TEST_F(ImageTest, RadialFillIsAPieFannedFromTheCentre) {
    image->type = ImageType::Filled;
    image->fillMethod = FillMethod::Radial360;
    // At multiples of an eighth the pie's area is exactly that share of the rect.
    for (float amount : {0.125f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        image->fillAmount = amount;
        Draw();
        // For 0.125 the pie is one triangle from the hub to (200, 400) and (300, 400): 0.5 * 100 *
        // 100 = 5000, an eighth of 40000.
        EXPECT_NEAR(SignedArea(), amount * 200 * 200, 0.5) << amount;
        // The sweep runs clockwise, so hub, start and next point in that order would wind the
        // wrong way. The indices have to swap them.
        EXPECT_TRUE(AllTrianglesCounterClockwise()) << amount;
        ExpectNear(list.vertices[0].position, {200, 300});  // the hub
        ExpectNear(list.vertices[1].position, {200, 400});  // starts at the top
        for (const UiVertex& v : list.vertices) {
            EXPECT_GE(v.position.x, 100 - 1e-3f);
            EXPECT_LE(v.position.x, 300 + 1e-3f);
            EXPECT_GE(v.position.y, 200 - 1e-3f);
            EXPECT_LE(v.position.y, 400 + 1e-3f);
        }
    }

    // 0.4 turns clockwise from the top: passes the top-right and bottom-right
    // corners and ends 144 degrees round, on the bottom edge right of centre.
    image->fillAmount = 0.4f;
    Draw();
    ASSERT_EQ(list.vertices.size(), 5u);  // hub, start, two corners, end
    EXPECT_EQ(list.indices.size(), 9u);
    ExpectNear(list.vertices[2].position, {300, 400});
    ExpectNear(list.vertices[3].position, {300, 200});
    // 144 degrees is 36 short of straight down, and the bottom edge is 100 below the hub, so the
    // end lies 100 * tan(36) = 72.65 right of centre.
    ExpectNear(list.vertices[4].position, {200 + 100 * std::tan(36 * math::kDeg2Rad), 200});

    // Anticlockwise from the left: the first corner is the bottom-left one.
    image->fillOrigin = FillOrigin::Left;
    image->fillClockwise = false;
    // 72 degrees from the left: past the corner at 45 degrees and on along the bottom edge.
    image->fillAmount = 0.2f;
    Draw();
    ExpectNear(list.vertices[1].position, {100, 300});
    ExpectNear(list.vertices[2].position, {100, 200});
    EXPECT_TRUE(AllTrianglesCounterClockwise());
}

TEST_F(ImageTest, SlicedKeepsBordersAndShrinksThemWhenTooSmall) {
    image->sprite = UiSprites::Get(UiShape::RoundedRect);  // 64 px, borders 28
    image->type = ImageType::Sliced;
    Draw();
    // The nine patches share no vertices, so each brings its own four.
    EXPECT_EQ(list.vertices.size(), 9u * 4u);
    EXPECT_EQ(list.vertices[0].position, Vec2(100, 200));
    EXPECT_EQ(list.vertices[2].position, Vec2(128, 228));  // the corner keeps 28 px

    rect = {0, 0, 40, 40};  // smaller than two borders: corners meet, no middle
    Draw();
    // Two borders of 28 need 56 pixels but only 40 are there, so each shrinks to 20. The middle
    // row and column vanish and four corner patches remain.
    EXPECT_EQ(list.vertices.size(), 4u * 4u);
    EXPECT_EQ(list.vertices[2].position, Vec2(20, 20));
}

TEST_F(ImageTest, PreserveAspectFitsTheSpriteInTheMiddle) {
    image->sprite = UiSprites::Get(UiShape::Stars3);  // 3:1
    image->preserveAspect = true;
    Draw();
    // At 3:1 the full width of 200 allows a height of 66.7, which is 33.3 either side of the
    // centre line at y 300.
    ExpectNear(list.vertices[0].position, {100, 300 - 100.0f / 3});
    ExpectNear(list.vertices[2].position, {300, 300 + 100.0f / 3});
}

TEST_F(ImageTest, PlainColourAndGrayscaleMaterial) {
    image->color = {1, 0, 0, 1};
    Draw();
    ASSERT_EQ(list.commands.size(), 1u);
    // Without a sprite the command carries no texture, and the colour comes from the vertices
    // alone.
    EXPECT_EQ(list.commands[0].texture, nullptr);
    EXPECT_EQ(list.vertices[0].color, (Color{1, 0, 0, 1}));

    image->sprite = UiSprites::Get(UiShape::Coin);
    image->material.grayscale = true;
    image->material.tint = {0.5f, 0.5f, 0.5f, 1};
    Draw();
    const UiTexture* grey = list.commands[0].texture;
    ASSERT_NE(grey, nullptr);
    EXPECT_NE(grey, image->sprite.texture);
    // Colour times tint is (0.5, 0, 0), and red counts for 0.299 of the brightness. The vertex
    // colour must turn grey too, or a red image would tint the grey texture again.
    const float y = 0.299f * 0.5f;
    EXPECT_NEAR(list.vertices[0].color.r, y, 1e-5f);
    EXPECT_NEAR(list.vertices[0].color.g, y, 1e-5f);
    // Every texel of the copy is grey, and the copy is reused.
    for (size_t i = 0; i < grey->rgba.size(); i += 4) {
        // ASSERT stops at the first coloured texel instead of reporting thousands.
        ASSERT_EQ(grey->rgba[i], grey->rgba[i + 1]);
        ASSERT_EQ(grey->rgba[i], grey->rgba[i + 2]);
    }
    Draw();
    EXPECT_EQ(list.commands[0].texture, grey);
}

TEST(UiSprites, ShapesAreWhereTheyShouldBe) {
    const UiTexture& atlas = UiSprites::Atlas();
    // Reads the alpha byte at a point given as a share of the sprite, with (0, 0) at its lower
    // left. Shares must stay below 1, since 1 already lands on the texel after the sprite.
    auto alphaAt = [&](UiShape shape, Vec2 at) {
        const UiSprite s = UiSprites::Get(shape);
        const int x = static_cast<int>((s.uv.x + s.uv.width * at.x) * atlas.width);
        const int y = static_cast<int>((s.uv.y + s.uv.height * at.y) * atlas.height);
        return atlas.rgba[(static_cast<size_t>(y) * atlas.width + x) * 4 + 3];
    };
    EXPECT_EQ(alphaAt(UiShape::Circle, {0.5f, 0.5f}), 255);
    EXPECT_EQ(alphaAt(UiShape::Circle, {0.02f, 0.02f}), 0);
    EXPECT_EQ(alphaAt(UiShape::Ring, {0.5f, 0.5f}), 0);
    EXPECT_EQ(alphaAt(UiShape::Ring, {0.5f, 0.92f}), 255);
    EXPECT_EQ(alphaAt(UiShape::Star, {0.5f, 0.9f}), 255);  // the top point
    EXPECT_EQ(alphaAt(UiShape::Star, {0.2f, 0.9f}), 0);
    EXPECT_EQ(alphaAt(UiShape::Heart, {0.5f, 0.95f}), 0);  // the dip between the lobes
    EXPECT_EQ(alphaAt(UiShape::Heart, {0.3f, 0.75f}), 255);
    EXPECT_EQ(alphaAt(UiShape::White, {0.0f, 0.0f}), 255);

    UiSprite found;
    EXPECT_TRUE(UiSprites::Find("coin", found));
    EXPECT_EQ(found.uv.x, UiSprites::Get(UiShape::Coin).uv.x);
    EXPECT_FALSE(UiSprites::Find("no such picture", found));
}

TEST(UiSprites, PixelsReadThroughASpriteGotBeforePaintingAreThePaintedOnes) {
    // Run alone (as CTest runs each test), nothing has painted the atlas yet.
    const UiSprite coin = UiSprites::Get(UiShape::Coin);
    ASSERT_NE(coin.texture, nullptr);
    GrayscaleTextures grayscale;
    const UiTexture* grey = grayscale.Get(coin.texture);
    // Checked before indexing, so that a copy without pixels fails here instead of being read out
    // of bounds.
    ASSERT_EQ(grey->rgba.size(), static_cast<size_t>(grey->width) * grey->height * 4);
    const int x = static_cast<int>((coin.uv.x + coin.uv.width / 2) * grey->width);
    const int y = static_cast<int>((coin.uv.y + coin.uv.height / 2) * grey->height);
    EXPECT_EQ(grey->rgba[(static_cast<size_t>(y) * grey->width + x) * 4 + 3], 255);
    EXPECT_EQ(coin.uv.x, UiSprites::Get(UiShape::Coin).uv.x);  // where it was laid out
}

TEST(UiSprites, RegisteredPicturesAreMadeAtTheFirstFindAndKept) {
    int made = 0;
    auto picture = std::make_shared<UiTexture>();
    picture->width = picture->height = 2;
    // 2 x 2 texels of 4 bytes each make 16.
    picture->rgba.assign(16, 200);
    // The maker keeps its own shared pointer to the picture but only a reference to the counter,
    // so it must not be called once this test has returned.
    UiSprites::Register("test_made", [&made, picture] {
        ++made;
        return picture;
    });
    UiSprites::Register("test_none", [&made]() -> std::shared_ptr<const UiTexture> {
        ++made;
        return nullptr;
    });
    UiSprites::Register("coin", [&made] {  // a shape's name stays the shape's
        ++made;
        return std::make_shared<UiTexture>();
    });
    EXPECT_EQ(made, 0) << "nothing is made before it is asked for";

    UiSprite found;
    ASSERT_TRUE(UiSprites::Find("test_made", found));
    // The same object, not a copy of it.
    EXPECT_EQ(found.texture, picture.get());
    EXPECT_EQ(found.PixelSize(), Vec2(2, 2));
    ASSERT_TRUE(UiSprites::Find("test_made", found));
    EXPECT_FALSE(UiSprites::Find("test_none", found));
    // The empty answer is remembered as well: a second search does not run the maker again.
    EXPECT_FALSE(UiSprites::Find("test_none", found));
    ASSERT_TRUE(UiSprites::Find("coin", found));
    EXPECT_EQ(found.texture, &UiSprites::Atlas());
    // One call for "test_made" and one for "test_none"; the maker under "coin" never runs, because
    // the built-in shape is found first.
    EXPECT_EQ(made, 2) << "each maker asked once";

    UiSprites::Unregister("test_made");
    UiSprites::Unregister("test_none");
    UiSprites::Unregister("coin");
    EXPECT_FALSE(UiSprites::Find("test_made", found));
    // Unregistering a name that belongs to a shape leaves the shape in place.
    EXPECT_TRUE(UiSprites::Find("coin", found));
}

}  // namespace
}  // namespace rv
