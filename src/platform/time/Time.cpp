/*
 * Holds the clock rules that are more than plain reads: inside a physics tick, delta and current
 * time switch to the physics values.
 */
#include "platform/time/Time.h"

#include "platform/core/Log.h"

#include <cmath>

namespace rv {

float Time::DeltaTime() {
    return inFixedTick_ ? fixedDeltaTime_ : deltaTime_;
}

double Time::Now() {
    return inFixedTick_ ? fixedTime_ : time_;
}

void Time::SetTimeScale(float scale) {
    // NaN, infinite and negative scales are refused and the previous scale stays.
    if (!std::isfinite(scale) || scale < 0) {
        LogWarning("time: ignoring time scale ", scale);
        return;
    }
    timeScale_ = scale;
}

void Time::Reset() {
    deltaTime_ = unscaledDeltaTime_ = 0;
    fixedDeltaTime_ = kDefaultFixedDeltaTime;
    timeScale_ = 1;
    time_ = unscaledTime_ = fixedTime_ = 0;
    frameCount_ = fixedTickCount_ = 0;
    inFixedTick_ = false;
}

}  // namespace rv
