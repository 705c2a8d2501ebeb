// One frame of the game, in a fixed order of named phases:
//   input -> pending starts -> physics ticks (FixedUpdate, sequences waiting
//   for the tick, services' physics step and callbacks) while the accumulator
//   allows -> Update -> due sequences and delayed calls -> LateUpdate ->
//   render -> end-of-frame sequences -> destroys and scene load.
// Services (physics, navigation, rendering, audio, input back-ends) plug into
// the phases through EngineService.
#pragma once

#include "platform/scene/Scene.h"

#include <vector>

namespace rv {

class EngineService {
public:
    virtual ~EngineService() = default;
    virtual void BeginFrame() {}               // poll events; the loop applies queued input after
    virtual void InputReady() {}               // this frame's input is in place
    virtual void PhysicsStep(float /*dt*/) {}  // step the world, deliver callbacks
    virtual void AfterUpdate() {}              // per-frame work after Update
    virtual void Render(float /*interpolation*/) {}  // interpolation in [0, 1) between ticks
    virtual void EndFrame() {}
};

class FrameLoop {
public:
    // Resets the clock; the scene must outlive the loop.
    explicit FrameLoop(Scene& scene);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    [[nodiscard]] static FrameLoop* Current();

    // Services run in the order they were added.
    void AddService(EngineService* service);
    // Runs `service` just before `before` (last when `before` is not there).
    void InsertService(EngineService* service, EngineService* before);
    void RemoveService(EngineService* service);
    [[nodiscard]] const std::vector<EngineService*>& services() const { return services_; }

    // Runs one frame of `unscaledDelta` real seconds.
    void RunFrame(float unscaledDelta);

    [[nodiscard]] Scene& scene() { return scene_; }
    [[nodiscard]] int TicksLastFrame() const { return ticksLastFrame_; }

private:
    void AdvanceClock(float unscaledDelta);
    void BeginFrame();
    void AdvanceGameClock();
    void PhysicsTicks();
    void Render();
    void EndOfFrame();

    Scene& scene_;
    std::vector<EngineService*> services_;
    double accumulator_ = 0;
    int ticksLastFrame_ = 0;
    FrameLoop* previous_ = nullptr;
};

}  // namespace rv
