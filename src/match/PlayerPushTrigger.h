// On the player's push trigger volume in front of it: an enemy body that
// enters it is pushed (the player's own cooldown applies).
#pragma once

#include "platform/scene/Component.h"

namespace rv {

class PlayerRaravedu;

class PlayerPushTrigger : public Component {
public:
    Ref<PlayerRaravedu> playerScript;

    void Awake() override;
    void OnTriggerEnter(Collider* other) override;
};

}  // namespace rv
