/*
 * Draws a scene in a window of fixed size for a number of frames and writes the last one as a PNG.
 * The arguments are checked before a window opens, and the window must be open before the renderer
 * is made on it. The picture is copied out of the renderer, so the file is written after scene,
 * loop and renderer are gone. Returns 0 once the file is written, 1 on failure, or the stop
 * signal's status.
 */
#include "app/ScreenshotRun.h"

#include "platform/app/StopSignal.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/scene/FrameLoop.h"

#include <algorithm>

namespace rv {

int RunScreenshot(const std::string& file, int frames, int width, int height,
                  const std::function<void(Scene&)>& buildScene) {
    constexpr int kMaxSide = RenderSystem::kMaxFrameSide;
    if (file.empty()) {
        LogError("screenshot: no file name given");
        return 1;
    }
    if (width < 16 || height < 16 || width > kMaxSide || height > kMaxSide) {
        LogError("screenshot: size ", width, "x", height, " is outside 16..", kMaxSide);
        return 1;
    }
    // Zero or fewer frames would never reach the capture in the loop, so the count is raised to 1.
    if (frames < 1) {
        LogWarning("screenshot: ", frames, " frames asked for; drawing 1");
        frames = 1;
    }
    if (!buildScene) {
        LogError("screenshot: no scene to draw");
        return 1;
    }

    WindowOptions options;
    options.title = "Raravedu screenshot";
    options.width = width;
    options.height = height;
    options.resizable = false;
    options.highDpi = false;  // one drawable pixel per requested pixel
    options.vsync = false;
    options.pauseOnFocusLoss = false;
    Window window;
    if (!window.Open(options)) {
        LogError("screenshot: ", window.error());
        return 1;
    }
    Input::Reset();
    RenderSettings::Reset();
    PixelImage shot;
    {
        // Destroyed in reverse order at the end of the block: renderer, loop, scene, all while the
        // window is still open.
        Scene scene;
        FrameLoop loop(scene);
        RenderSystem render(&window);
        if (!render.hasGpu()) {
            LogError("screenshot: the window has no usable GPU context");
            return 1;
        }
        // The range check above is a fixed limit; this one asks the renderer itself, and an empty
        // answer means the size will do.
        if (std::string problem = render.FrameSizeProblem(width, height); !problem.empty()) {
            LogError("screenshot: ", problem);
            return 1;
        }
        loop.AddService(&window);
        loop.AddService(&render);
        scene.SetBuildList({{"screenshot", buildScene}});
        if (!scene.LoadSceneNow(0)) {
            LogError("screenshot: the scene could not be built");
            return 1;
        }
        for (int i = 0; i < frames; ++i) {
            if (StopSignal::Requested()) {
                LogWarning("screenshot: stopped by a signal after ", i, " frames; nothing written");
                return StopSignal::ExitStatus();
            }
            // Requested before the last frame runs, so that this frame is the one captured: with 3
            // frames, at i = 2. The callback writes to `shot`, which is declared outside the block
            // and outlives the renderer.
            if (i == frames - 1) {
                render.RequestScreenCapture([&shot](const PixelImage& image) { shot = image; });
            }
            // A fixed step: 60 frames advance the loop by one second however long they take to
            // draw.
            loop.RunFrame(1.0f / 60.0f);
        }
        Log("screenshot: ", frames, " frames, ", render.stats().drawCalls, " draw calls, ",
            render.backendName());
    }
    if (shot.empty()) {
        LogError("screenshot: the last frame could not be read back");
        return 1;
    }
    // Only a warning: the file is still written, at the size really drawn.
    if (shot.width != width || shot.height != height) {
        LogWarning("screenshot: the window drew ", shot.width, "x", shot.height, ", not ", width,
                   "x", height);
    }
    if (!WritePng(file, shot)) {
        return 1;
    }
    Log("screenshot: wrote '", file, "' (", shot.width, "x", shot.height, ")");
    return 0;
}

}  // namespace rv
