// A training dummy of the tutorial map, on the enemy layer with colliders
// tagged "Dummy". The ball counts each dummy once through `hit`.
#pragma once

#include "platform/scene/Component.h"

namespace rv {

class Dummy : public Component {
public:
    bool hit = false;  // knocked over already

    // Marks the dummy as knocked over. Its collapse as a ragdoll comes with
    // the tutorial's dummies.
    void DummyHit();
};

}  // namespace rv
