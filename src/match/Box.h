// A loose box prop: shows the box-hit effect at the contact of every hard
// collision (relative speed above 2) from its second collision on, so the
// box settling where the map placed it is silent, and splashes when it
// enters water. When it starts it takes one of `materials` at random.
#pragma once

#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

#include <vector>

namespace rv {

class PoolingCentral;

class Box : public Component {
public:
    static constexpr float kHardHit = 2;  // m/s of relative speed

    bool firstHit = false;
    Ref<PoolingCentral> effects;
    std::vector<MaterialPtr> materials;

    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider* other) override;
};

}  // namespace rv
