// On the player's pick-up trigger volume: a ball that enters it goes to the
// player's GetBall, unless it is a live enemy throw.
#pragma once

#include "platform/scene/Component.h"

namespace rv {

class PlayerRaravedu;

class PlayerBallTrigger : public Component {
public:
    Ref<PlayerRaravedu> playerScript;

    void Awake() override;
    void OnTriggerEnter(Collider* other) override;
};

}  // namespace rv
