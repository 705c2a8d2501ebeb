// On the enemy's animated character, next to its Animator: the clips'
// events land here. "Step" (each footfall of the walk and run) plays one of
// the step sounds; "ShootReal" (the release frame of the throw) lets the
// enemy's ball go.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"

#include <vector>

namespace rv {

class AudioSource;
class RaraveduIA;

class StepSound : public Component {
public:
    std::vector<AudioClipRef> stepsSound;
    Ref<AudioSource> sound;       // on this object
    Ref<RaraveduIA> enemyScript;  // on this object or the nearest parent

    void Awake() override;
    void Start() override;

    void PlayStepSound();
    void Shoot();
};

}  // namespace rv
