// Takes blows on a puppet's part (the player's push strikes the pelvis):
// Hit(unpin, force, position) pushes the part with the impulse `force`
// (N·s, world) at `position` (taken to the part's surface nearest it) and
// has the balance behaviour loosen the part by `unpin` (1 loosens it fully,
// so it loses its balance; more changes nothing). Made by
// PuppetMaster::Build on every part.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace rv {

class PuppetMaster;

class MuscleHitReceiver : public Component {
public:
    Ref<PuppetMaster> puppet;
    int muscle = -1;  // the part's index in the puppet

    void Hit(float unpin, const Vec3& force, const Vec3& position);
};

}  // namespace rv
