// A training dummy of the tutorial map: a ragdoll puppet standing pinned on
// the enemy layer, its colliders tagged "Dummy". The ball counts each dummy
// once through `hit`, then the dummy collapses as a ragdoll.
#pragma once

#include "platform/ragdoll/PuppetMaster.h"
#include "platform/scene/Component.h"

namespace rv {

class Dummy : public Component {
public:
    Ref<PuppetMaster> puppet;  // on the dummy or its children, found at start
    bool hit = false;          // knocked over already

    void Start() override;
    // Marks the dummy as knocked over and lets its puppet go limp.
    void DummyHit();
};

}  // namespace rv
