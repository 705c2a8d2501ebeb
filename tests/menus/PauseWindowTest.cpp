// The pause button pressed with a real tap in the game's own window, drawn on
// the GPU: two pictures 2 s apart while paused are the same, and no damage
// is logged meanwhile. Needs a display (tests/cli/window_checks.sh runs it
// under xvfb-run); skipped without one.
#include "app/Game.h"
#include "menus/RaraveduMenu.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/PixelImage.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace rv {
namespace {

TEST(PauseWindow, TwoPicturesTwoSecondsApartWhilePausedAreTheSame) {
    const char* display = std::getenv("DISPLAY");
    // An unset DISPLAY and an empty one both mean there is no window to open, so both skip the
    // test instead of failing it.
    if (!display || !*display) {
        GTEST_SKIP() << "run under xvfb-run";
    }
    // The process id in the directory name keeps two runs at the same time from writing over each
    // other's pictures and saved data.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("raravedu-pause-" + std::to_string(getpid()));
    RunOptions options;
    options.scene = 2;
    options.width = 270;
    options.height = 480;
    options.screenshot = (dir / "shot.png").string();
    options.frames = 1;
    options.dataDir = (dir / "data").string();
    options.logLevel = "warn";
    int damage = 0;
    const int listener = log::AddListener([&damage](LogLevel, std::string_view line) {
        // The comparison gives a bool, so a line that names PlayerDamage adds 1 and a line without
        // it adds 0.
        damage += line.find("PlayerDamage") != std::string_view::npos;
    });
    {
        Game game(options);
        std::string error;
        ASSERT_TRUE(game.Init(error)) << error;
        // Every frame is given the same 1/60 s however long it really takes, so 30 frames are half
        // a second of game time and 180 are three seconds.
        auto frames = [&game](int n) {
            for (int i = 0; i < n; ++i) {
                game.loop().RunFrame(1.0f / 60.0f);
            }
        };
        frames(30);
        auto* menu = game.scene().FindObjectOfType<RaraveduMenu>();
        ASSERT_NE(menu, nullptr);
        menu->ButtonStart();
        frames(180);  // enemies on their way
        const UiRect r =
            game.scene().Find("buttonPause")->GetComponent<RectTransform>()->ScreenRect();
        const Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
        Input::QueueTouch(0, TouchPhase::Began, at);
        // The press and the release fall in different frames, so the button sees the finger go
        // down before it comes up.
        frames(1);
        Input::QueueTouch(0, TouchPhase::Ended, at);
        frames(60);  // the pressed button's tint fades back in real time
        ASSERT_TRUE(menu->menuPause->activeSelf());
        // Hits taken in the three seconds of play before the pause do not matter, so the count
        // starts again once the pause panel is known to be up.
        damage = 0;

        PixelImage first, second;
        ASSERT_EQ(game.RunScreenshot(), 0);
        ASSERT_TRUE(LoadImageFile(options.screenshot, first));
        frames(120);
        ASSERT_EQ(game.RunScreenshot(), 0);
        ASSERT_TRUE(LoadImageFile(options.screenshot, second));
        // The loop below reads both pictures with one index, so unequal sizes must end the test
        // here.
        ASSERT_EQ(first.pixels.size(), second.pixels.size());
        size_t differ = 0;
        // The box starts inside out, so the first differing byte sets all four sides.
        int minX = first.width, minY = first.height, maxX = -1, maxY = -1;
        for (size_t i = 0; i < first.pixels.size(); ++i) {
            if (first.pixels[i] != second.pixels[i]) {
                ++differ;
                // Channels lie side by side, so the byte index divided by the channel count is the
                // pixel. With 4 channels and a width of 270, byte 1084 is pixel 271, which is x 1,
                // y 1.
                const int p = static_cast<int>(i) / first.channels;
                minX = std::min(minX, p % first.width);
                maxX = std::max(maxX, p % first.width);
                minY = std::min(minY, p / first.width);
                maxY = std::max(maxY, p / first.width);
            }
        }
        EXPECT_EQ(differ, 0u) << "the picture changed while paused, in x " << minX << ".." << maxX
                              << ", y " << minY << ".." << maxY;
        // The directory named by RARAVEDU_KEEP receives copies of both pictures, because the
        // test's own directory is deleted at the end.
        if (differ > 0 && std::getenv("RARAVEDU_KEEP")) {
            WritePng(std::string(std::getenv("RARAVEDU_KEEP")) + "/a.png", first);
            WritePng(std::string(std::getenv("RARAVEDU_KEEP")) + "/b.png", second);
        }
        EXPECT_EQ(damage, 0);
    }
    log::RemoveListener(listener);
    // The game was left paused and the time scale is static, so a later test in this process would
    // otherwise start with time stopped.
    Time::SetTimeScale(1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rv
