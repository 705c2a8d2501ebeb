/*
 * Drives one scene through its frames and moves the clocks in Time. RunFrame fixes the order: real
 * clock, input, scaled clock, physics ticks, updates, rendering, then destroys and scene changes.
 * Services are called at set points, in list order. The accumulator carries game time not yet
 * simulated from one frame to the next.
 */
#include "platform/scene/FrameLoop.h"

#include "platform/input/Input.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace rv {
namespace {
FrameLoop* g_loop = nullptr;
}

// Loops nest: each remembers the one that was current and restores it when destroyed, so the inner
// loop must go first.
FrameLoop::FrameLoop(Scene& scene) : scene_(scene), previous_(g_loop) {
    Time::Reset();
    g_loop = this;
}

FrameLoop::~FrameLoop() {
    if (g_loop == this) {
        g_loop = previous_;
    }
}

FrameLoop* FrameLoop::Current() {
    return g_loop;
}

// The list holds plain pointers and deletes none; remove a service before it is destroyed.
void FrameLoop::AddService(EngineService* service) {
    services_.push_back(service);
}

void FrameLoop::InsertService(EngineService* service, EngineService* before) {
    // If before is not in the list, find gives the end and the service is appended.
    services_.insert(std::find(services_.begin(), services_.end(), before), service);
}

void FrameLoop::RemoveService(EngineService* service) {
    std::erase(services_, service);
}

void FrameLoop::RunFrame(float unscaledDelta) {
    AdvanceClock(unscaledDelta);
    BeginFrame();
    AdvanceGameClock();
    scene_.StartPending();
    PhysicsTicks();
    scene_.RunUpdate();
    scene_.sequences().ResumeTimed();
    scene_.RunDelayedCalls();
    for (EngineService* s : services_) {
        s->AfterUpdate();
    }
    scene_.RunLateUpdate();
    Render();
    EndOfFrame();
}

void FrameLoop::AdvanceClock(float unscaledDelta) {
    // A NaN added to the running time would stay in it for good, so a bad delta counts as zero.
    if (!std::isfinite(unscaledDelta) || unscaledDelta < 0) {
        unscaledDelta = 0;
    }
    unscaledDelta = std::min(unscaledDelta, Time::kMaximumDeltaTime);
    Time::unscaledDeltaTime_ = unscaledDelta;
    Time::unscaledTime_ += unscaledDelta;
    ++Time::frameCount_;
}

void FrameLoop::AdvanceGameClock() {
    // Scaled after input: a pause pressed this frame holds this frame's ticks
    // too, instead of letting them run on time gathered at the old scale.
    Time::deltaTime_ = Time::unscaledDeltaTime_ * Time::timeScale_;
    Time::time_ += Time::deltaTime_;
    accumulator_ += Time::deltaTime_;
}

void FrameLoop::BeginFrame() {
    // Back-ends queue their events first; the whole frame then sees one state.
    for (EngineService* s : services_) {
        s->BeginFrame();
    }
    Input::BeginFrame();
    for (EngineService* s : services_) {
        s->InputReady();
    }
}

void FrameLoop::PhysicsTicks() {
    ticksLastFrame_ = 0;
    const double step = Time::fixedDeltaTime_;
    // A little slack so that 0.02 + 0.02 + ... does not lose a tick to rounding.
    while (accumulator_ + 1e-9 >= step) {
        // With a step of 0.02, an accumulated 0.05 runs two ticks and leaves 0.01. A short frame
        // may run none.
        accumulator_ -= step;
        ++Time::fixedTickCount_;
        Time::fixedTime_ += step;
        Time::inFixedTick_ = true;
        scene_.RunFixedUpdate();
        scene_.sequences().ResumePhysicsTick();
        for (EngineService* s : services_) {
            s->PhysicsStep(static_cast<float>(step));
        }
        Time::inFixedTick_ = false;
        ++ticksLastFrame_;
    }
}

void FrameLoop::Render() {
    // The share of a tick left over: 0.01 of 0.02 gives 0.5. The slack in PhysicsTicks can leave a
    // tiny negative rest, which the clamp turns into 0.
    const float alpha =
        static_cast<float>(std::clamp(accumulator_ / Time::fixedDeltaTime_, 0.0, 1.0));
    for (EngineService* s : services_) {
        s->Render(alpha);
    }
}

void FrameLoop::EndOfFrame() {
    scene_.sequences().ResumeEndOfFrame();
    for (EngineService* s : services_) {
        s->EndFrame();
    }
    // Destroys wait until sequences and services have finished with the frame; the scene load
    // comes last.
    scene_.ApplyDestroys();
    scene_.ApplySceneLoad();
}

}  // namespace rv
