// Puts the end of a three-joint limb (upper arm, forearm, hand) on a target
// after the animator has posed it. World space, metres.
//
// The end is moved from where the animation put it toward the target by
// positionWeight, and turned toward the target's rotation by rotationWeight
// (0 keeps the hand as the forearm carries it). The limb bends at its middle
// joint like a hinge; which way the elbow points comes from the bend
// modifier:
//   Animation  the way the animation bent it this frame
//   Target     turns with the target's rotation
//   Parent     turns with the limb's parent (the chest for an arm)
//   Arm        an arm's natural bend: elbow down, out and a little back
//   Goal       toward the bend goal object
// bendModifierWeight mixes the chosen way with the Animation one.
// Target and Parent remember the bend of the first solved frame.
// A bare solver has both weights at 1 and IKRotation the identity; set the
// rotation or the weight.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Object.h"

#include <cstdint>

namespace rv {

class GameObject;
class Transform;

enum class BendModifier : uint8_t { Animation, Target, Parent, Arm, Goal };

class LimbIKSolver {
public:
    Vec3 IKPosition{0};  // used when no target is set
    Quat IKRotation = math::Identity();
    float positionWeight = 1;
    float rotationWeight = 1;
    BendModifier bendModifier = BendModifier::Animation;
    float bendModifierWeight = 1;

    void SetBones(Transform* upper, Transform* middle, Transform* end);
    // The target's position and rotation replace IKPosition and IKRotation each solve.
    void SetTarget(Transform* target);
    void SetBendGoal(Transform* goal);
    [[nodiscard]] Transform* target() const;
    [[nodiscard]] Transform* bendGoal() const;
    [[nodiscard]] Transform* bone(int i) const;  // 0 upper, 1 middle, 2 end
    [[nodiscard]] bool IsValid() const;

    void Solve();

private:
    [[nodiscard]] Vec3 BendHint(const Vec3& root, const Vec3& middle, const Vec3& end,
                                const Vec3& target, const Quat& targetRotation) const;
    void Remember(const Vec3& animatedBend);

    Ref<GameObject> bones_[3];
    Ref<GameObject> target_;
    Ref<GameObject> bendGoal_;
    bool remembered_ = false;
    Vec3 bendInParent_{0, 0, -1};  // elbow direction in the upper bone's parent frame
    Vec3 bendInEnd_{0, 0, -1};     // and in the end bone's frame
};

}  // namespace rv
