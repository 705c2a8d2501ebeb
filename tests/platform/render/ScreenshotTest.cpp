#include "app/ScreenshotRun.h"
#include "platform/render/DemoScene.h"
#include "platform/render/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <unistd.h>

namespace rv {
namespace {

// Needs a display (run under xvfb-run); skipped without one.
TEST(Screenshot, DemoSceneDrawsARealFrame) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    }
    // RARAVEDU_SCREENSHOT_OUT keeps the picture there for a look.
    const char* keep = std::getenv("RARAVEDU_SCREENSHOT_OUT");
    const std::filesystem::path file =
        keep && *keep ? std::filesystem::path(keep)
                      : std::filesystem::temp_directory_path() /
                            ("raravedu_screenshot_" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(RunScreenshot(file.string(), 10, 270, 480, BuildDemoScene), 0);

    Image image;
    ASSERT_TRUE(LoadImageFile(file.string(), image));
    EXPECT_EQ(image.width, 270);
    EXPECT_EQ(image.height, 480);
    // A real frame has many colours: sky, floor, shadows, walls, figures.
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < image.pixels.size(); i += static_cast<size_t>(image.channels)) {
        colours.insert(image.pixels[i] << 16 | image.pixels[i + 1] << 8 | image.pixels[i + 2]);
    }
    EXPECT_GT(colours.size(), 200u);
    if (!keep || !*keep) {
        std::filesystem::remove(file);
    }
}

}  // namespace
}  // namespace rv
