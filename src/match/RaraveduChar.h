// The zone sensor on every enemy body (a trigger volume): an out zone knocks
// the enemy out, water knocks it out with a splash, the player's collider
// tells it the player is near.
#pragma once

#include "platform/scene/Component.h"

namespace rv {

class RaraveduChar : public Component {
public:
    void OnTriggerEnter(Collider* other) override;
};

}  // namespace rv
