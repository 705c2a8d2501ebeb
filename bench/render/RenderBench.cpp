// Cost of one frame of a large arena (12 humanoids of 15 parts, 30 balls,
// HUD): the scene walk, pose blending, culling and batching with the null
// back-end (whole frames: arg 1; what a headless run builds, the
// visibility flags alone: arg 0), and, when a display exists, the same with
// GL submission as a relative figure (software GL under Xvfb does its
// drawing on the CPU).
#include "platform/input/Screen.h"
#include "platform/render/DemoScene.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace rv {
namespace {

void Report(benchmark::State& state, const RenderSystem& render) {
    const RenderStats& s = render.stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["batches"] = s.batches;
    state.counters["shadow_batches"] = s.shadowBatches;
    state.counters["visible"] = s.visibleRenderers;
}

void BM_ArenaFrameHeadless(benchmark::State& state) {
    Screen::Set(540, 960);
    Scene scene;
    FrameLoop loop(scene);
    RenderSystem render;
    render.SetWholeFramesWithoutGpu(state.range(0) != 0);
    loop.AddService(&render);
    scene.SetBuildList({{"arena", [](Scene& s) { BuildArena(s, 12, 30); }}});
    scene.LoadSceneNow(0);
    for (int i = 0; i < 3; ++i) {
        loop.RunFrame(1.0f / 60.0f);
    }
    for (auto _ : state) {
        render.PhysicsStep(0.02f);
        render.Render(0.5f);
    }
    Report(state, render);
}
BENCHMARK(BM_ArenaFrameHeadless)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_ArenaFrameGl(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no DISPLAY: run under xvfb-run for the GL figure");
        return;
    }
    // Args: window width, height, shadow map size. The tiny window shows the
    // API submission cost with little rasterising left in it.
    Window window;
    WindowOptions options;
    options.width = static_cast<int>(state.range(0));
    options.height = static_cast<int>(state.range(1));
    options.vsync = false;
    options.highDpi = false;
    if (!window.Open(options)) {
        state.SkipWithError("no window");
        return;
    }
    Scene scene;
    FrameLoop loop(scene);
    RenderSystem render(&window);
    loop.AddService(&render);
    scene.SetBuildList({{"arena", [](Scene& s) { BuildArena(s, 12, 30); }}});
    scene.LoadSceneNow(0);
    RenderSettings::Current().shadowMapSize = static_cast<int>(state.range(2));
    for (int i = 0; i < 3; ++i) {
        loop.RunFrame(1.0f / 60.0f);
    }
    double build = 0, submit = 0;
    for (auto _ : state) {
        render.Render(0.5f);
        build += render.stats().buildMs;
        submit += render.stats().submitMs;
    }
    Report(state, render);
    const double n = static_cast<double>(state.iterations());
    state.counters["build_ms"] = build / n;
    state.counters["submit_ms"] = submit / n;
}
BENCHMARK(BM_ArenaFrameGl)
    ->Args({540, 960, 2048})
    ->Args({64, 64, 256})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rv
