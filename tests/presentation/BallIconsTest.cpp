// Ball icons drawn from the ball models: with a GPU (tests/cli/window_checks.sh
// runs these under xvfb-run) each kind has a picture of its own ball on a
// clear background; without one there are none and nothing is pretended.
#include "presentation/BallIcons.h"

#include "app/Game.h"
#include "platform/testing/TestWorld.h"
#include "progress/Balls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace rv {
namespace {

struct Rgba {
    int r, g, b, a;
};

Rgba At(const UiTexture& t, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * t.width + x) * 4;
    return {t.rgba[i], t.rgba[i + 1], t.rgba[i + 2], t.rgba[i + 3]};
}

TEST(BallIcons, HeadlessThereAreNone) {
    BallIcons::Forget();
    TestWorld world;
    world.Step();
    UiSprite sprite;
    EXPECT_FALSE(BallIcons::Find(0, sprite));
    EXPECT_FALSE(sprite.valid());
    BallIcons::Forget();
}

TEST(BallIconsWindow, EachKindIsItsOwnBallOnAClearBackground) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        GTEST_SKIP() << "run under xvfb-run";
    }
    BallIcons::Forget();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("raravedu-icons-" + std::to_string(getpid()));
    RunOptions options;
    options.scene = 2;
    options.width = 270;
    options.height = 480;
    options.screenshot = (dir / "shot.png").string();
    options.dataDir = (dir / "data").string();
    options.logLevel = "warn";
    {
        Game game(options);
        std::string error;
        ASSERT_TRUE(game.Init(error)) << error;
        game.loop().RunFrame(1.0f / 60.0f);
        ASSERT_GE(Balls::Shared().balls.size(), 2u);
        UiSprite red, tennis;
        ASSERT_TRUE(BallIcons::Find(0, red));
        ASSERT_TRUE(BallIcons::Find(1, tennis));
        EXPECT_NE(red.texture, tennis.texture);
        const int s = BallIcons::kSize;
        for (const UiTexture* t : {red.texture, tennis.texture}) {
            ASSERT_EQ(t->width, s);
            EXPECT_EQ(At(*t, 0, 0).a, 0) << "the corner is background";
            EXPECT_EQ(At(*t, s - 1, s - 1).a, 0);
            EXPECT_EQ(At(*t, s / 2, s / 2).a, 255) << "the middle is ball";
        }
        // The classic ball is red; the tennis ball yellow-green.
        const Rgba r = At(*red.texture, s / 2, s * 3 / 4);
        EXPECT_GT(r.r, 2 * r.g);
        const Rgba y = At(*tennis.texture, s / 2, s * 3 / 4);
        EXPECT_GT(y.g, 2 * y.b);
    }
    BallIcons::Forget();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rv
