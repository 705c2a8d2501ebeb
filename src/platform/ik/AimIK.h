// Turns a chain of bones (spine to hand, say) so that an axis of the aim
// transform points at a target, solved in LateUpdate after the animator.
// weight 0 (the default) leaves the pose exactly as animated. Each bone
// takes its share of the turn by its own weight; more iterations converge
// closer. Directions in world space.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <vector>

namespace rv {

class AimIK : public Component {
public:
    float weight = 0;
    Vec3 axis{0, 0, 1};  // in the aim transform's frame
    Vec3 IKPosition{0};  // used when no target is set
    int iterations = 4;

    void SetAimTransform(Transform* aim);
    void SetTarget(Transform* target);
    // Root first. A bone weight of 0 keeps that bone still.
    void AddBone(Transform* bone, float boneWeight = 1);
    void ClearBones() { bones_.clear(); }

    void Solve();
    void LateUpdate() override { Solve(); }

private:
    struct AimBone {
        Ref<GameObject> object;
        float weight;
    };
    Ref<GameObject> aim_;
    Ref<GameObject> target_;
    std::vector<AimBone> bones_;
    std::vector<Quat> original_;
};

}  // namespace rv
