/*
 * Bends a posed three-joint chain by rotating its joints, never by moving them. Solve reads the
 * current pose, blends the goal, asks BendHint for an elbow direction and SolveTwoBone for joint
 * positions, then turns the upper, middle and end bones in that order, since turning a bone
 * carries those below it. The first solve after SetBones also stores the animated bend, which
 * later solves use as a modifier or as a fallback for a straight limb.
 */
#include "platform/ik/LimbIKSolver.h"

#include "platform/ik/TwoBoneIK.h"
#include "platform/scene/GameObject.h"

#include <cmath>

namespace rv {
namespace {

Transform* TransformOf(const Ref<GameObject>& o) {
    return o ? o->transform() : nullptr;
}

// Rotation taking the orthonormal pair (fromAxis, fromNormal) onto (toAxis, toNormal).
Quat FrameToFrame(const Vec3& fromAxis, const Vec3& fromNormal, const Vec3& toAxis,
                  const Vec3& toNormal) {
    const Mat3 from(fromAxis, fromNormal, glm::cross(fromAxis, fromNormal));
    const Mat3 to(toAxis, toNormal, glm::cross(toAxis, toNormal));
    // Both matrices are orthonormal, so the transpose is the inverse: it takes the source frame to
    // the axes, and the other matrix takes those to the destination frame.
    return glm::normalize(glm::quat_cast(to * glm::transpose(from)));
}

Vec3 Slerp(const Vec3& a, const Vec3& b, float t) {
    const Quat q = math::FromToRotation(a, b);
    return math::Slerp(math::Identity(), q, t) * a;
}

}  // namespace

void LimbIKSolver::SetBones(Transform* upper, Transform* middle, Transform* end) {
    bones_[0] = upper ? upper->gameObject() : nullptr;
    bones_[1] = middle ? middle->gameObject() : nullptr;
    bones_[2] = end ? end->gameObject() : nullptr;
    // The stored bend belongs to the old bones, so the next solve must record it afresh.
    remembered_ = false;
}

void LimbIKSolver::SetTarget(Transform* target) {
    target_ = target ? target->gameObject() : nullptr;
}

void LimbIKSolver::SetBendGoal(Transform* goal) {
    bendGoal_ = goal ? goal->gameObject() : nullptr;
}

Transform* LimbIKSolver::target() const {
    return TransformOf(target_);
}
Transform* LimbIKSolver::bendGoal() const {
    return TransformOf(bendGoal_);
}
Transform* LimbIKSolver::bone(int i) const {
    return i >= 0 && i < 3 ? TransformOf(bones_[i]) : nullptr;
}

bool LimbIKSolver::IsValid() const {
    return bones_[0] && bones_[1] && bones_[2];
}

// Stores one world direction in two local frames. Multiplying by the current parent or end
// rotation later gives it back in world space, turned as that frame has turned since. Must run
// before Solve rotates anything, while the end bone still has its animated rotation.
void LimbIKSolver::Remember(const Vec3& animatedBend) {
    const Transform* upper = bone(0);
    const Transform* end = bone(2);
    const Quat parent = upper->parent() ? upper->parent()->rotation() : math::Identity();
    bendInParent_ = glm::inverse(parent) * animatedBend;
    bendInEnd_ = glm::inverse(end->rotation()) * animatedBend;
    remembered_ = true;
}

Vec3 LimbIKSolver::BendHint(const Vec3& root, const Vec3& middle, const Vec3& end,
                            const Vec3& target, const Quat& targetRotation) const {
    const Transform* upper = bone(0);
    const Quat parent = upper->parent() ? upper->parent()->rotation() : math::Identity();
    const Vec3 limb = math::Normalized(end - root);
    // A straight limb shows no bend of its own; the remembered one, carried along by the parent,
    // stands in so the elbow does not jump.
    const Vec3 animated = PerpendicularTo(limb, middle - root, parent * bendInParent_);
    Vec3 wanted = animated;
    switch (bendModifier) {
        case BendModifier::Animation:
            return animated;
        case BendModifier::Target:
            // If the target has the rotation the hand had when the bend was stored, this gives
            // back that same bend; any further turn of the target turns the elbow with it.
            wanted = targetRotation * bendInEnd_;
            break;
        case BendModifier::Parent:
            wanted = parent * bendInParent_;
            break;
        case BendModifier::Arm: {
            // Side of the body from where the shoulder sits on its parent.
            const float side = upper->localPosition().x < 0 ? -1.0f : 1.0f;
            // The direction is in the parent's frame. With a local x of 0 or more, (0.5, -1,
            // -0.25) normalizes to about (0.44, -0.87, -0.22); a negative x mirrors the first
            // number.
            wanted = parent * glm::normalize(Vec3(0.5f * side, -1.0f, -0.25f));
            break;
        }
        // Without a goal object the animated bend stays in force.
        case BendModifier::Goal:
            if (const Transform* goal = bendGoal()) {
                wanted = goal->position() - root;
            }
            break;
    }
    const Vec3 toTarget = math::Normalized(target - root);
    const Vec3 w = PerpendicularTo(toTarget, wanted, animated);
    // Both directions are first made perpendicular to the line to the target, so the weight swings
    // the elbow around that line: 0 gives the animated side, 1 the wanted one.
    return Slerp(PerpendicularTo(toTarget, animated, w), w, math::Clamp01(bendModifierWeight));
}

void LimbIKSolver::Solve() {
    if (!IsValid() || (positionWeight <= 0 && rotationWeight <= 0)) {
        return;
    }
    Transform* upper = bone(0);
    Transform* middle = bone(1);
    Transform* end = bone(2);
    // The values are copied into the public fields, so when the target goes away the limb keeps
    // aiming at its last position and rotation.
    if (const Transform* t = target()) {
        IKPosition = t->position();
        IKRotation = t->rotation();
    }
    if (!math::IsFinite(IKPosition) || !math::IsFinite(IKRotation)) {
        return;  // a broken target leaves the animated pose alone
    }
    const Vec3 a = upper->position();
    const Vec3 b = middle->position();
    const Vec3 c = end->position();
    // Lengths are measured from the pose on each solve, so scaled or stretched bones need no
    // setup.
    const float upperLength = glm::distance(a, b);
    const float lowerLength = glm::distance(b, c);
    // A bone of almost no length has no direction to rotate from.
    if (upperLength < 1e-5f || lowerLength < 1e-5f) {
        return;
    }
    const Vec3 animatedLimb = math::Normalized(c - a);
    if (!remembered_) {
        Remember(PerpendicularTo(animatedLimb, b - a, -upper->up()));
    }

    if (positionWeight > 0) {
        // The weight moves the goal, not the joint angles: with the hand at x = 0, the target at x
        // = 1 and a weight of 0.25, the arm is solved for x = 0.25.
        const Vec3 goal = math::Lerp(c, IKPosition, math::Clamp01(positionWeight));
        const Vec3 hint = BendHint(a, b, c, goal, IKRotation);
        const TwoBoneSolution s = SolveTwoBone(a, upperLength, lowerLength, goal, hint);
        // Turn the upper bone so both its direction and the bend plane match,
        // then swing the lower bone about the elbow within that plane.
        const Vec3 fromAxis = math::Normalized(b - a);
        // The normal of the bend plane comes from the forearm's part perpendicular to the upper
        // arm. A straight arm has no such part, so the opposite of the hint is used: the forearm
        // folds back from the side the elbow points to.
        const Vec3 fromNormal =
            glm::normalize(glm::cross(fromAxis, PerpendicularTo(fromAxis, c - b, -hint)));
        const Vec3 toAxis = math::Normalized(s.middle - a);
        const Vec3 toNormal =
            glm::normalize(glm::cross(toAxis, PerpendicularTo(toAxis, s.end - s.middle, -hint)));
        const Quat q1 = FrameToFrame(fromAxis, fromNormal, toAxis, toNormal);
        upper->SetRotation(q1 * upper->rotation());
        // Read again because rotating the upper bone has moved both joints; the positions taken at
        // the start are out of date here.
        const Vec3 elbow = middle->position();
        const Vec3 hand = end->position();
        const Quat q2 = math::FromToRotation(hand - elbow, s.end - elbow);
        middle->SetRotation(q2 * middle->rotation());
    }
    if (rotationWeight > 0) {
        // Comes last, since the rotations above also turn the hand. The blend starts from the hand
        // as the solved forearm carries it.
        end->SetRotation(math::Slerp(end->rotation(), IKRotation, math::Clamp01(rotationWeight)));
    }
}

}  // namespace rv
