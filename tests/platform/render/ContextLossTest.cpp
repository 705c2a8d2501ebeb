// The GL context lost and made again, as Android does in the background:
// what is drawn afterwards must look as it did. Needs a display (run under
// xvfb-run, as tests/cli/screenshot.sh does); skipped without one.
#include "platform/render/Camera.h"
#include "platform/render/DemoScene.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Window.h"
#include "platform/scene/FrameLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace rv {
namespace {

bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

struct Difference {
    double meanPerChannel = 255;  // 0..255
    double pixelsOff = 1;         // share of pixels with a channel more than 24 off
};

Difference Compare(const PixelImage& a, const PixelImage& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height || a.channels != b.channels || a.empty()) {
        return d;
    }
    const size_t channels = static_cast<size_t>(a.channels);
    const size_t pixels = a.pixels.size() / channels;
    double sum = 0;
    size_t off = 0;
    for (size_t p = 0; p < pixels; ++p) {
        bool far = false;
        for (size_t c = 0; c < channels; ++c) {
            const int delta = std::abs(a.pixels[p * channels + c] - b.pixels[p * channels + c]);
            sum += delta;
            far = far || delta > 24;
        }
        off += far ? 1 : 0;
    }
    d.meanPerChannel = sum / static_cast<double>(a.pixels.size());
    d.pixelsOff = static_cast<double>(off) / static_cast<double>(pixels);
    return d;
}

PixelImage DrawScreen(RenderSystem& render) {
    PixelImage shot;
    render.RequestScreenCapture([&shot](const PixelImage& image) { shot = image; });
    render.Render(1.0f);  // the same poses again: nothing has stepped
    return shot;
}

TEST(ContextLoss, TheNextFrameDrawsTheSamePictureAndTargetsComeBack) {
    if (!HasDisplay()) {
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    }
    Window window;
    WindowOptions options;
    options.width = 135;
    options.height = 240;
    options.highDpi = false;
    options.vsync = false;
    ASSERT_TRUE(window.Open(options)) << window.error();
    Scene scene;
    FrameLoop loop(scene);
    RenderSystem render(&window);
    ASSERT_TRUE(render.hasGpu());
    loop.AddService(&render);
    scene.SetBuildList({{"demo", BuildDemoScene}});
    ASSERT_TRUE(scene.LoadSceneNow(0));
    for (int i = 0; i < 5; ++i) {
        loop.RunFrame(1.0f / 60.0f);
    }
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    RenderTarget target(256, 128);
    cam->SetTargetTexture(&target);
    ASSERT_TRUE(cam->Render());
    PixelImage targetBefore;
    ASSERT_TRUE(target.ReadPixels(targetBefore));
    cam->SetTargetTexture(nullptr);
    const PixelImage before = DrawScreen(render);
    ASSERT_FALSE(before.empty());

    ASSERT_TRUE(window.LoseContext()) << window.error();
    EXPECT_EQ(window.contextResets(), 1);
    ASSERT_TRUE(render.hasGpu()) << "the renderer starts again in the new context";

    // The target's GPU copy went with the old context: nothing to read
    // until it is drawn again, then the same picture.
    PixelImage targetAfter;
    EXPECT_FALSE(target.ReadPixels(targetAfter));
    cam->SetTargetTexture(&target);
    ASSERT_TRUE(cam->Render());
    ASSERT_TRUE(target.ReadPixels(targetAfter));
    cam->SetTargetTexture(nullptr);
    const PixelImage after = DrawScreen(render);

    const Difference screen = Compare(before, after);
    EXPECT_LT(screen.meanPerChannel, 1.0);
    EXPECT_LT(screen.pixelsOff, 0.005);
    const Difference offScreen = Compare(targetBefore, targetAfter);
    EXPECT_LT(offScreen.meanPerChannel, 1.0);
    EXPECT_LT(offScreen.pixelsOff, 0.005);

    // And it keeps drawing: a second loss, then ordinary frames.
    ASSERT_TRUE(window.LoseContext());
    loop.RunFrame(1.0f / 60.0f);
    EXPECT_GT(render.stats().drawCalls, 0);
    EXPECT_FALSE(DrawScreen(render).empty());
}

// The game's own screenshot run of the first arena with the bot playing:
// losing the context mid-match, or just before the picture, gives the same
// picture as a run that never lost it (the match itself is deterministic).
TEST(ContextLoss, AMatchLooksTheSameAfterALoss) {
    const char* bin = std::getenv("RARAVEDU_BIN");
    if (!HasDisplay() || !bin || !*bin) {
        GTEST_SKIP() << "needs a DISPLAY and RARAVEDU_BIN (ctest sets it)";
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("raravedu_context_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    constexpr int kFrames = 240;  // the bot has started the match and is playing
    auto run = [&](const std::string& name, int loseAt) {
        const std::filesystem::path file = dir / (name + ".png");
        std::string command = std::string("\"") + bin + "\" --screenshot \"" + file.string() +
                              "\" --scene 2 --autoplay --seed 3 --frames " +
                              std::to_string(kFrames) + " --size 180x320 --log-level error" +
                              " --data-dir \"" + (dir / name).string() + "\"";
        if (loseAt >= 0) {
            command += " --lose-context " + std::to_string(loseAt);
        }
        PixelImage image;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_TRUE(LoadImageFile(file.string(), image)) << file;
        return image;
    };
    const PixelImage kept = run("kept", -1);
    const PixelImage lostLast = run("lost_last", kFrames - 1);
    const PixelImage lostMid = run("lost_mid", kFrames / 2);
    ASSERT_FALSE(kept.empty());
    for (const auto& [name, image] :
         {std::pair{"last frame", &lostLast}, {"mid-match", &lostMid}}) {
        SCOPED_TRACE(name);
        const Difference d = Compare(kept, *image);
        EXPECT_LT(d.meanPerChannel, 1.0);
        EXPECT_LT(d.pixelsOff, 0.005);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rv
