#include "platform/shake/StressReceiver.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <stb/stb_perlin.h>

#include <algorithm>
#include <cmath>

namespace rv {
namespace {

// Smooth noise in about [-1, 1]; each channel reads its own row of the field.
float Noise(float seed, int channel, float t) {
    const float row = seed * 13.17f + static_cast<float>(channel) * 7.31f + 0.5f;
    return std::clamp(
        stb_perlin_noise3(t, row, 0.37f * static_cast<float>(channel), 0, 0, 0) * 1.4f, -1.0f,
        1.0f);
}

}  // namespace

void StressReceiver::InduceStress(float stress) {
    if (!std::isfinite(stress)) {
        LogWarning("shake on '", gameObject() ? gameObject()->name() : std::string("?"),
                   "': stress is not a number, ignored");
        return;
    }
    trauma_ = std::clamp(trauma_ + stress, 0.0f, 1.0f);
}

void StressReceiver::OnEnable() {
    StartSequence(TakeOffAfterEachFrame());
}

void StressReceiver::OnDisable() {
    TakeOff();
    angles_ = offset_ = Vec3(0);
}

Sequence StressReceiver::TakeOffAfterEachFrame() {
    while (true) {
        co_await EndOfFrame();  // after the frame is drawn
        TakeOff();
    }
}

void StressReceiver::TakeOff() {
    if (!applied_) {
        return;
    }
    applied_ = false;
    Transform* t = transform();
    // Someone may have placed the object after the shake went on; theirs wins.
    if (t->localPosition() == shakenPosition_ && t->localRotation() == shakenRotation_) {
        t->SetLocalPosition(basePosition_);
        t->SetLocalRotation(baseRotation_);
    }
}

void StressReceiver::LateUpdate() {
    const float dt = useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    trauma_ = std::max(0.0f, trauma_ - std::max(0.0f, traumaDecay) * dt);
    time_ += dt;
    if (time_ > 10000.0f) {
        time_ -= 10000.0f;  // keep the noise input small enough for float steps
    }
    const float shake = trauma_ > 0 ? std::pow(trauma_, std::max(0.0f, traumaExponent)) : 0.0f;
    if (shake <= 0) {
        angles_ = offset_ = Vec3(0);
        return;
    }
    const float x = time_ * frequency;
    angles_ =
        maximumAngularShake * shake * Vec3(Noise(seed, 0, x), Noise(seed, 1, x), Noise(seed, 2, x));
    offset_ = maximumTranslationShake * shake *
              Vec3(Noise(seed, 3, x), Noise(seed, 4, x), Noise(seed, 5, x));
    Transform* t = transform();
    TakeOff();  // never stack on a shake still in place
    basePosition_ = t->localPosition();
    baseRotation_ = t->localRotation();
    t->SetLocalPosition(basePosition_ + baseRotation_ * offset_);
    t->SetLocalRotation(baseRotation_ * math::Euler(angles_));
    // Read back what the transform keeps (it normalises rotations).
    shakenPosition_ = t->localPosition();
    shakenRotation_ = t->localRotation();
    applied_ = true;
}

}  // namespace rv
