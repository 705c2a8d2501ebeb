/*
 * Hands the transform of an enemy-tagged object entering the trigger to PushEnemy on the player
 * script that Awake looked up.
 */
#include "match/PlayerPushTrigger.h"

#include "match/PlayerRaravedu.h"
#include "match/SceneNames.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace rv {

void PlayerPushTrigger::Awake() {
    playerScript = gameObject()->GetComponentInParent<PlayerRaravedu>();
}

void PlayerPushTrigger::OnTriggerEnter(Collider* other) {
    GameObject* o = other ? other->gameObject() : nullptr;
    if (playerScript && o && o->CompareTag(tags::kEnemy)) {
        playerScript->PushEnemy(o->transform());
    }
}

}  // namespace rv
