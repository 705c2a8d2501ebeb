/*
 * Turns a trigger contact into a call on the enemy found on this object or above it. The other
 * object's tag picks one branch, and a contact without an object or an enemy does nothing.
 */
#include "match/RaraveduChar.h"

#include "enemies/RaraveduIA.h"
#include "match/SceneNames.h"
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
    if (o->CompareTag(tags::kOut)) {
        Log("<CHAR> ", enemy->gameObject()->name(), " entered zone ", o->name());
        // Energy is already zero when Die runs; the water branch leaves energy untouched before
        // DieWater.
        enemy->energy = 0;
        enemy->Die();
    } else if (o->CompareTag(tags::kWater)) {
        Log("<CHAR> ", enemy->gameObject()->name(), " entered zone ", o->name());
        enemy->DieWater();
    } else if (o->CompareTag(tags::kPlayer)) {
        enemy->NearPlayer();
    }
}

}  // namespace rv
