#include "match/RaraveduChar.h"

#include "enemies/RaraveduIA.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace rv {

void RaraveduChar::OnTriggerEnter(Collider* other) {
    GameObject* o = other ? other->gameObject() : nullptr;
    RaraveduIA* enemy = gameObject()->GetComponentInParent<RaraveduIA>();
    if (!o || !enemy) {
        return;
    }
    if (o->CompareTag("Out")) {
        Log("<CHAR> ", enemy->gameObject()->name(), " entered zone ", o->name());
        enemy->energy = 0;
        enemy->Die();
    } else if (o->CompareTag("Water")) {
        Log("<CHAR> ", enemy->gameObject()->name(), " entered zone ", o->name());
        enemy->DieWater();
    } else if (o->CompareTag("Player")) {
        enemy->NearPlayer();
    }
}

}  // namespace rv
