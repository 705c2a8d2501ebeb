#include "match/TutorTrigger.h"

#include "match/Raravedu.h"
#include "match/SceneNames.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

#include <memory>

namespace rv {

namespace {}

void TutorTrigger::Start() {
    control = gameObject()->scene()->FindObjectOfType<Raravedu>();
    col = GetComponent<Collider>();
    sound = GetComponent<AudioSource>();
    render = gameObject()->GetComponentInChildren<MeshRenderer>(true);
}

void TutorTrigger::OnTriggerEnter(Collider* other) {
    if (!other || other->gameObject()->layer() != layers::kPlayer) {
        return;  // anything else leaves the pad armed
    }
    if (col) {
        // Several of the player's colliders can enter in one step: the
        // first switches the pad off and the rest find it off.
        if (!col->enabled()) {
            return;
        }
        col->SetEnabled(false);
    }
    if (playSound && sound) {
        sound->Play();
    }
    if (nextStep && control) {
        control->TutorialNextStep();
    }
    if (render && render->material()) {
        // Its own copy: pads may share one material.
        auto own = std::make_shared<Material>(*render->material());
        own->color = colorDone;
        render->materials.assign(1, own);
    }
}

}  // namespace rv
