// A trigger volume on a child of an enemy: a ball that enters it may be
// picked up (the enemy decides, once, on entry); a ball that leaves it makes
// an idle enemy dodge.
#pragma once

#include "platform/scene/Component.h"

namespace rv {

class RaraveduIA;

class NearSensor : public Component {
public:
    Ref<RaraveduIA> enemyIA;  // on this object or the nearest parent

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
};

}  // namespace rv
