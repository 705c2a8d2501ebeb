/*
 * Runs a delayed one-shot shake and also lets callers add stress directly through Shake. Awake has
 * to look up the receiver before Start launches the sequence, because both paths depend on what
 * that lookup found.
 */
#include "camera/TraumaInducer.h"

#include "platform/core/Log.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/shake/StressReceiver.h"

#include <algorithm>
#include <cmath>

namespace rv {

void TraumaInducer::Awake() {
    specialTarget = FindObjectOfType<StressReceiver>();
}

void TraumaInducer::Start() {
    StartSequence(ShakeTimed());
}

Sequence TraumaInducer::ShakeTimed() {
    co_await Wait(Delay);
    // Tested after the wait, so clearing the flag during the delay still cancels the shake.
    if (!shakeOnStart) {
        co_return;
    }
    if (specialTarget) {
        specialTarget->InduceStress(1);
        co_return;
    }
    PlayParticles();
    ShakeAround();
}

void TraumaInducer::ShakeAround() {
    const Vec3 here = transform()->position();
    for (StressReceiver* receiver : FindObjectsOfType<StressReceiver>()) {
        const float stress = StressAt(math::Distance(here, receiver->transform()->position()));
        if (stress > 0) {
            receiver->InduceStress(stress);
        }
    }
}

float TraumaInducer::StressAt(float distance) const {
    // Written as a negation so that NaN, which fails every comparison, is turned away too.
    if (!(Range > 0) || !std::isfinite(Range)) {
        LogWarning("shake on '", gameObject()->name(), "': range ", Range,
                   " is not a positive distance; nothing is shaken");
        return 0;
    }
    // At 22.5 of 45 metres c is 0.5 and the stress 0.75 x 0.6 = 0.45. From `Range` outwards it is
    // 0, which ShakeAround skips.
    const float c = math::Clamp01(distance / Range);
    return (1 - c * c) * MaximumStress;
}

void TraumaInducer::Shake(float quanto) {
    if (specialTarget) {
        specialTarget->InduceStress(quanto);
    }
}

void TraumaInducer::PlayParticles() {
    for (ParticleSystem* particles : gameObject()->GetComponentsInChildren<ParticleSystem>()) {
        particles->Play();
    }
    if (auto* own = GetComponent<ParticleSystem>()) {
        own->Play();
    }
}

}  // namespace rv
