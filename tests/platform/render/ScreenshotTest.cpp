#include "app/ScreenshotRun.h"
#include "platform/render/Camera.h"
#include "platform/render/DemoScene.h"
#include "platform/render/Material.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Window.h"
#include "platform/scene/FrameLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <unistd.h>

namespace rv {
namespace {

bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

size_t CountColours(const PixelImage& image) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < image.pixels.size(); i += static_cast<size_t>(image.channels)) {
        colours.insert(image.pixels[i] << 16 | image.pixels[i + 1] << 8 | image.pixels[i + 2]);
    }
    return colours.size();
}

// These need a display (run under xvfb-run) and are skipped without one.
TEST(Screenshot, DemoSceneDrawsARealFrame) {
    if (!HasDisplay()) {
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    }
    // RARAVEDU_SCREENSHOT_OUT keeps the picture there for a look.
    const char* keep = std::getenv("RARAVEDU_SCREENSHOT_OUT");
    const std::filesystem::path file =
        keep && *keep ? std::filesystem::path(keep)
                      : std::filesystem::temp_directory_path() /
                            ("raravedu_screenshot_" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(RunScreenshot(file.string(), 10, 270, 480, BuildDemoScene), 0);

    PixelImage image;
    ASSERT_TRUE(LoadImageFile(file.string(), image));
    EXPECT_EQ(image.width, 270);
    EXPECT_EQ(image.height, 480);
    // A real frame has many colours: sky, floor, shadows, walls, figures.
    EXPECT_GT(CountColours(image), 200u);
    if (!keep || !*keep) {
        std::filesystem::remove(file);
    }
}

TEST(Screenshot, ACameraDrawsIntoALargeOffScreenTarget) {
    if (!HasDisplay()) {
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    }
    Window window;
    WindowOptions options;
    options.width = 90;
    options.height = 160;
    options.hidden = true;
    ASSERT_TRUE(window.Open(options)) << window.error();
    Scene scene;
    FrameLoop loop(scene);
    RenderSystem render(&window);
    ASSERT_TRUE(render.hasGpu());
    loop.AddService(&render);
    scene.SetBuildList({{"demo", BuildDemoScene}});
    ASSERT_TRUE(scene.LoadSceneNow(0));
    loop.RunFrame(1.0f / 60.0f);

    // The high-resolution capture: 4096x2048 whatever the window's shape.
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    PixelImage image;
    {
        RenderTarget target(4096, 2048);
        cam->SetTargetTexture(&target);
        EXPECT_FALSE(target.ReadPixels(image)) << "nothing drawn yet";
        ASSERT_TRUE(cam->Render());
        ASSERT_TRUE(target.ReadPixels(image));
        cam->SetTargetTexture(nullptr);
    }
    EXPECT_EQ(image.width, 4096);
    EXPECT_EQ(image.height, 2048);
    EXPECT_EQ(image.channels, 3);
    EXPECT_GT(CountColours(image), 200u);
}

// Pixels of the screen that are neither the black background nor the white
// box: what smoothing leaves along the box's slanted edges.
int SmoothedEdgePixels(int msaaSamples) {
    Window window;
    WindowOptions options;
    options.width = 160;
    options.height = 160;
    options.hidden = true;
    options.msaaSamples = msaaSamples;
    if (!window.Open(options)) {
        ADD_FAILURE() << window.error();
        return -1;
    }
    const RenderSettings saved = RenderSettings::Current();
    RenderSettings::Current().fog = false;
    Scene scene;
    FrameLoop loop(scene);
    RenderSystem render(&window);
    loop.AddService(&render);
    scene.SetBuildList(
        {{"edges", [](Scene& s) {
              GameObject* eye = s.CreateObject("Eye");
              eye->transform()->SetPosition({0, 0, -3});
              auto* cam = eye->AddComponent<Camera>();
              cam->backgroundColor = {0, 0, 0, 1};
              GameObject* box = s.CreateObject("Box");
              box->transform()->SetEulerAngles({0, 0, 33});
              box->AddComponent<MeshRenderer>(
                  mesh::Box(Vec3(1.2f)),
                  std::make_shared<Material>("White", Color{1, 1, 1, 1}, MaterialKind::Unlit));
          }}});
    int between = -1;
    if (render.hasGpu() && scene.LoadSceneNow(0)) {
        PixelImage shot;
        render.RequestScreenCapture([&shot](const PixelImage& image) { shot = image; });
        loop.RunFrame(1.0f / 60.0f);
        between = 0;
        for (size_t i = 0; i < shot.pixels.size(); i += static_cast<size_t>(shot.channels)) {
            const int v = shot.pixels[i];
            between += (v > 24 && v < 232) ? 1 : 0;
        }
        if (shot.empty()) {
            between = -1;
        }
    }
    RenderSettings::Current() = saved;
    return between;
}

// The window asks for no multisampled surface (a software driver resolves
// one by a single sample): the renderer smooths into a buffer of its own.
TEST(Screenshot, EdgesAreSmoothedWithMsaaAndHardWithout) {
    if (!HasDisplay()) {
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    }
    EXPECT_EQ(SmoothedEdgePixels(0), 0);
    // Four edges of about 100 pixels each, most of them half covered.
    EXPECT_GT(SmoothedEdgePixels(4), 150);
}

}  // namespace
}  // namespace rv
