/*
 * Plays the numbered-picture logo animations against a fake picture source and a clock stepped by
 * hand. The source notes the path and time of each request, so the tests can check which frames
 * were asked for, in what order and how far apart. One animation keeps its last picture on screen,
 * while the other hides its image after a pause.
 */
#include "presentation/AnimaLoad.h"

#include "platform/resources/Pictures.h"
#include "platform/testing/TestWorld.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rv {
namespace {

// An exact binary fraction, so adding up frames brings no rounding. A wait of 0.1 s is 6.4 frames
// and ends on the seventh, at about 0.109 s.
constexpr float kFrame = 1.0f / 64.0f;

// The number is padded to three digits and appended to the prefix: 7 becomes "007" after "00".
// Longer numbers are not cut, so 1234 is added whole.
TEST(AnimaLoad, FrameNumbersArePaddedToThreeDigitsBelowAHundred) {
    struct Case {
        int n;
        const char* path;
    };
    for (Case c :
         {Case{0, "LogoMarca/Marca_assina_00000"}, Case{7, "LogoMarca/Marca_assina_00007"},
          Case{45, "LogoMarca/Marca_assina_00045"}, Case{99, "LogoMarca/Marca_assina_00099"},
          Case{100, "LogoMarca/Marca_assina_00100"}, Case{1234, "LogoMarca/Marca_assina_001234"}}) {
        EXPECT_EQ(AnimaLoad::FramePath("LogoMarca/Marca_assina_00", c.n), c.path);
    }
}

// Frames of a made-up folder: 8 x 8 pictures, frame 3 missing; every path
// asked for is kept.
class AnimaLoadTest : public ::testing::Test {
protected:
    AnimaLoadTest() : world(1, kFrame) {
        Pictures::Register("Test", [this](std::string_view path, PixelImage& out) {
            // Noted before the missing frame is refused, so that frame counts as asked for too.
            asked.emplace_back(path);
            times.push_back(Time::Now());
            if (path.ends_with("003")) {
                return false;
            }
            out.width = out.height = 8;
            out.channels = 4;
            out.pixels.assign(8 * 8 * 4, 200);
            return true;
        });
        GameObject* o = world.Create("Logos");
        image = world.Create("Image")->AddComponent<Image>();
        other = world.Create("Other")->AddComponent<Image>();
        anima = o->AddComponent<AnimaLoad>();
        anima->useQuad3D = false;
        anima->useSprite = false;
        anima->nomeQuadroMarca = "Test/Marca_00";
        anima->nomeQuadroZibbora = "Test/Z_00";
        anima->targetImageMarca = image;
        anima->targetImageZibbora = other;
        world.Step();
    }
    // The registered function captures this fixture, so it must be removed before the fixture is
    // gone.
    ~AnimaLoadTest() override { Pictures::Unregister("Test"); }

    TestWorld world;
    AnimaLoad* anima = nullptr;
    Image* image = nullptr;
    Image* other = nullptr;
    std::vector<std::string> asked;
    std::vector<float> times;
};

TEST_F(AnimaLoadTest, TheStudioMarkShowsFortySixFramesATenthEachAndKeepsTheLast) {
    image->SetEnabled(false);
    anima->AnimaMarca();
    world.Step();
    EXPECT_TRUE(image->enabled());
    // Forty-six frames of about 0.109 s take some 5 s, so 6 s also shows that no further frame is
    // requested.
    world.StepSeconds(6);
    ASSERT_EQ(asked.size(), 46u);
    EXPECT_EQ(asked.front(), "Test/Marca_00000");
    EXPECT_EQ(asked[7], "Test/Marca_00007");
    EXPECT_EQ(asked.back(), "Test/Marca_00045");
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 0.1f - 1e-4f);  // a wait ends on a frame
        EXPECT_LT(times[i] - times[i - 1], 0.1f + kFrame + 1e-4f);
    }
    // The counter ends one past the last frame, 45.
    EXPECT_EQ(anima->quadroAtual, 46);
    EXPECT_TRUE(image->enabled());  // the last frame stays on screen
    EXPECT_TRUE(image->sprite.valid());
}

TEST_F(AnimaLoadTest, AProductLogoHidesItsImageAfterItsLastFrameAndSkipsAMissingOne) {
    // The maximum is inclusive: frames 0 to 5 make six requests.
    anima->quadroMaxZibbora = 5;
    other->SetEnabled(false);
    anima->AnimaZibbora();
    EXPECT_TRUE(other->enabled());
    while (asked.size() < 4) {
        world.Step();
    }
    EXPECT_FALSE(other->sprite.valid());  // frame 3 is missing: no picture for it
    while (asked.size() < 6) {
        world.Step();
    }
    EXPECT_TRUE(other->sprite.valid());  // and the animation went on
    const float last = times.back();
    // The limit of 2 s ends the loop even if the image is never hidden, and the check below then
    // fails.
    while (other->enabled() && Time::Now() < last + 2) {
        world.Step();
    }
    EXPECT_FALSE(other->enabled());
    // The last frame's 0.1 s, then 0.666 s.
    EXPECT_NEAR(Time::Now() - last, 0.1f + AnimaLoad::kHideAfterSeconds, 2 * kFrame);
    EXPECT_EQ(asked.size(), 6u);
}

}  // namespace
}  // namespace rv
