// A trigger pad of the tutorial map. The first collider of the player layer
// (10) that enters it fires it once: its own trigger switches off, its sound
// plays, the tutorial may advance, and the pad takes its done colour.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rv {

class AudioSource;
class Collider;
class MeshRenderer;
class Raravedu;

class TutorTrigger : public Component {
public:
    Ref<Raravedu> control;
    Ref<Collider> col;
    Ref<AudioSource> sound;
    Ref<MeshRenderer> render;  // the first renderer on the pad or its children
    bool playSound = true;
    bool nextStep = false;
    Color colorDone{0.3f, 0.9f, 0.4f, 1};

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
};

}  // namespace rv
