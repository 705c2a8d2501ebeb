/*
 * Passes a free ball that enters the trigger on to the player script that Awake looked up; GetBall
 * there still applies the player's own conditions.
 */
#include "match/PlayerBallTrigger.h"

#include "match/PlayerRaravedu.h"
#include "match/SceneNames.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace rv {

void PlayerBallTrigger::Awake() {
    playerScript = gameObject()->GetComponentInParent<PlayerRaravedu>();
}

void PlayerBallTrigger::OnTriggerEnter(Collider* other) {
    GameObject* o = other ? other->gameObject() : nullptr;
    if (playerScript && o && o->CompareTag(tags::kBall) && PlayerRaravedu::BallIsFree(o)) {
        playerScript->GetBall(o->transform());
    }
}

}  // namespace rv
