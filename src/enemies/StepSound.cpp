/*
 * Answers animation events with a random footstep clip or the enemy's throw. Awake binds the two
 * clip events by name, Start finds the audio source and the enemy script, and both handlers do
 * nothing while their reference is empty.
 */
#include "enemies/StepSound.h"

#include "enemies/RaraveduIA.h"
#include "platform/animation/HumanoidClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"

namespace rv {

void StepSound::Awake() {
    AddMessage(clips::kStepEvent, [this] { PlayStepSound(); });
    AddMessage(clips::kReleaseEvent, [this] { Shoot(); });
}

void StepSound::Start() {
    sound = GetComponent<AudioSource>();
    enemyScript = gameObject()->GetComponentInParent<RaraveduIA>();
}

void StepSound::PlayStepSound() {
    if (!sound || stepsSound.empty()) {
        return;
    }
    sound->clip = stepsSound[Random::Range(0, static_cast<int>(stepsSound.size()))];
    sound->Play();
}

void StepSound::Shoot() {
    if (enemyScript) {
        enemyScript->ShootReal();
    }
}

}  // namespace rv
