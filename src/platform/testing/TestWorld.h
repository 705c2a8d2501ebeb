// A small world for scene-level tests: a fresh scene and frame loop with a
// seeded random source and cleared input. Step it frame by frame at a fixed
// frame time, inject input, and read the components' fields.
//
//   TestWorld world;                       // empty scene, seed 1, no services
//   TestWorld game(1, 1.0f / 64, EngineDef{});  // the game's services, headless
//   auto* go = world.Create("Ball");
//   auto* c = go->AddComponent<MyComponent>();
//   world.Step();                          // one 1/60 s frame: Start, ticks...
//   world.StepSeconds(0.5f);               // frames until 0.5 s of real time
//   world.SetTimeScale(0);                 // holds ticks, waits, delayed calls
//   world.Tap({270, 480});                 // a touch down then up
#pragma once

#include "platform/app/Engine.h"
#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Scene.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace rv {

class TestWorld {
public:
    // Without a def the world has only its scene and frame loop; with one,
    // the engine assembles those services (a def that cannot open aborts).
    explicit TestWorld(uint64_t seed = 1, float frameTime = 1.0f / 60.0f,
                       std::optional<EngineDef> def = std::nullopt);
    ~TestWorld();

    [[nodiscard]] Engine& engine() { return engine_; }
    [[nodiscard]] Scene& scene() { return engine_.scene(); }
    [[nodiscard]] FrameLoop& loop() { return engine_.loop(); }

    GameObject* Create(std::string name, Transform* parent = nullptr);
    // Builds objects the way a loaded scene does: Awake for all, then OnEnable.
    template <typename Fn>
    void Build(Fn&& fn) {
        scene().BeginBatch();
        fn(scene());
        scene().EndBatch();
    }
    void SetBuildList(std::vector<SceneDefinition> scenes);
    bool LoadScene(int buildIndex) { return scene().LoadSceneNow(buildIndex); }

    void Step(int frames = 1);
    // Runs frames of the world's frame time until `seconds` of unscaled time pass.
    void StepSeconds(float seconds);
    // Runs frames until `ticks` more physics ticks have run (at most 10000 frames).
    void StepPhysicsTicks(int ticks);
    void SetFrameTime(float seconds) { frameTime_ = seconds; }
    [[nodiscard]] float frameTime() const { return frameTime_; }
    void SetTimeScale(float scale);

    // Input, applied at the start of the next frame.
    void Key(rv::Key key);  // pressed and released over two frames
    void TouchDown(Vec2 pixel, int finger = 0);
    void TouchMove(Vec2 pixel, int finger = 0);
    void TouchUp(Vec2 pixel, int finger = 0);
    void Tap(Vec2 pixel, int finger = 0);  // down, one frame, up, one frame
    void Pointer(Vec2 pixel);
    void MouseButton(int button, bool down);

private:
    Engine engine_;
    float frameTime_;
};

}  // namespace rv
