/*
 * Drives an engine by hand for tests. The constructor opens the engine and puts the shared random
 * source and input into a known state; the step methods then run whole frames through the frame
 * loop. Touch, pointer and mouse calls only queue events, so they have no effect until a frame is
 * stepped.
 */
#include "platform/testing/TestWorld.h"

#include "platform/core/Random.h"
#include "platform/time/Time.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace rv {

TestWorld::TestWorld(uint64_t seed, float frameTime, std::optional<EngineDef> def)
    : engine_(def ? std::move(*def) : EngineDef::Bare()), frameTime_(frameTime) {
    std::string error;
    if (!engine_.Open(error)) {
        std::fprintf(stderr, "TestWorld: the engine did not open: %s\n", error.c_str());
        std::abort();
    }
    // Seeding follows Open, so random draws made while opening cannot shift the sequence a test
    // sees.
    Random::Seed(seed);
    Input::Reset();
}

TestWorld::~TestWorld() {
    // Input is static state, so events still queued here would otherwise reach the next world.
    Input::Reset();
}

GameObject* TestWorld::Create(std::string name, Transform* parent) {
    return scene().CreateObject(std::move(name), parent);
}

void TestWorld::SetBuildList(std::vector<SceneDefinition> scenes) {
    scene().SetBuildList(std::move(scenes));
}

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        loop().RunFrame(frameTime_);
    }
}

void TestWorld::StepSeconds(float seconds) {
    // The microsecond of slack stops rounding in the summed frame times from costing an extra
    // frame.
    const double end = Time::UnscaledNow() + seconds - 1e-6;
    while (Time::UnscaledNow() < end) {
        Step();
    }
}

void TestWorld::StepPhysicsTicks(int ticks) {
    const int64_t target = Time::FixedTickCount() + ticks;
    // The guard ends the loop when ticks never come, as with a time scale of 0.
    for (int guard = 0; guard < 10000 && Time::FixedTickCount() < target; ++guard) {
        Step();
    }
}

void TestWorld::SetTimeScale(float scale) {
    Time::SetTimeScale(scale);
}

void TestWorld::Key(rv::Key key) {
    Input::QueueKey(key, true);
    Step();
    // The release is only queued; the key stays down until the caller steps another frame.
    Input::QueueKey(key, false);
}

void TestWorld::TouchDown(Vec2 pixel, int finger) {
    Input::QueueTouch(finger, TouchPhase::Began, pixel);
}

void TestWorld::TouchMove(Vec2 pixel, int finger) {
    Input::QueueTouch(finger, TouchPhase::Moved, pixel);
}

void TestWorld::TouchUp(Vec2 pixel, int finger) {
    Input::QueueTouch(finger, TouchPhase::Ended, pixel);
}

void TestWorld::Tap(Vec2 pixel, int finger) {
    TouchDown(pixel, finger);
    Step();
    TouchUp(pixel, finger);
    Step();
}

void TestWorld::Pointer(Vec2 pixel) {
    Input::QueuePointer(pixel);
}

void TestWorld::MouseButton(int button, bool down) {
    Input::QueueMouseButton(button, down);
}

}  // namespace rv
