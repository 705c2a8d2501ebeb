// Frame and physics time of the running game, in seconds.
// Scaled time follows the time scale (0 holds physics ticks, timed sequences
// and delayed calls; 0.8 slows them); unscaled time always follows the clock.
// Inside a physics tick DeltaTime() is the physics step and Now() the physics
// time, so the same code reads correctly in both ticks.
#pragma once

#include <cstdint>

namespace rv {

class Time {
public:
    static constexpr float kDefaultFixedDeltaTime = 0.02f;
    // Longest frame the clock accepts; a longer stall is cut so the physics
    // does not have to catch up many ticks at once.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    [[nodiscard]] static float DeltaTime();
    [[nodiscard]] static float UnscaledDeltaTime() { return unscaledDeltaTime_; }
    [[nodiscard]] static float FixedDeltaTime() { return fixedDeltaTime_; }
    [[nodiscard]] static float TimeScale() { return timeScale_; }
    static void SetTimeScale(float scale);
    // Scaled seconds since the run started.
    [[nodiscard]] static double Now();
    [[nodiscard]] static double UnscaledNow() { return unscaledTime_; }
    [[nodiscard]] static double FixedNow() { return fixedTime_; }
    [[nodiscard]] static int64_t FrameCount() { return frameCount_; }
    [[nodiscard]] static int64_t FixedTickCount() { return fixedTickCount_; }
    [[nodiscard]] static bool InFixedTick() { return inFixedTick_; }

private:
    friend class FrameLoop;
    static void Reset();

    static inline float deltaTime_ = 0;
    static inline float unscaledDeltaTime_ = 0;
    static inline float fixedDeltaTime_ = kDefaultFixedDeltaTime;
    static inline float timeScale_ = 1;
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline double fixedTime_ = 0;
    static inline int64_t frameCount_ = 0;
    static inline int64_t fixedTickCount_ = 0;
    static inline bool inFixedTick_ = false;
};

}  // namespace rv
