/*
 * Builds a jointed ragdoll from the muscle layout in Bullet and steers it toward an animated pose.
 * Build creates the parts and their joints once; after that each Drive call poses the skeleton
 * under the root and yaw, turns the change since the last call into target velocities, then pins
 * each part and works the muscle on its joint. The stored targets carry over between calls, so
 * Drive expects to run once per physics step.
 */
#include "RawPuppet.h"

#include "RawBullet.h"
#include "platform/ragdoll/detail/MuscleDrive.h"

#include <algorithm>

namespace rv::bench {
namespace {

constexpr float kStep = 0.02f;
constexpr float kTotalMass = 70;
constexpr float kPartSleepLinear = 0.2f, kPartSleepAngular = 0.3f;
constexpr float kLimitErp = 0.05f;
constexpr float kPinSpring = 400, kPinDamper = 40, kMuscleSpring = 300, kMuscleDamper = 35;
constexpr float kJointFriction = 0.1f;
constexpr float kLimpStrength = 0.5f;
constexpr float kMaxTargetSpeed = 20;

std::unique_ptr<btCollisionShape> PartShape(const MuscleDef& d) {
    switch (d.shape) {
        case MuscleShape::Box:
            return std::make_unique<btBoxShape>(ToBt(d.size * 0.5f));
        case MuscleShape::Capsule:
            // Bullet's capsule height leaves out the caps, so both radii come off the full height:
            // radius 0.1 and height 0.5 give a 0.3 cylinder. The clamp turns a too short capsule
            // into a sphere.
            return std::make_unique<btCapsuleShape>(d.size.x,
                                                    std::max(0.0f, d.size.y - 2 * d.size.x));
        case MuscleShape::Sphere:
            break;
    }
    return std::make_unique<btSphereShape>(d.size.x);
}

// The joint between a part and its parent, at the child's bone joint.
std::unique_ptr<btGeneric6DofSpring2Constraint> Joint(const MuscleDef& d, btRigidBody& parent,
                                                      btRigidBody& child) {
    const MuscleDef& p = MuscleLayout()[static_cast<size_t>(d.parent)];
    Vec3 pivot(0);
    // Sums bone offsets from the child's bone up to, but not including, the parent part's bone,
    // which must therefore be an ancestor. The sum is the child's joint in the parent bone's
    // frame; subtracting each part's centre then moves it into body space.
    for (int j = BoneIndex(d.bone); j != BoneIndex(p.bone); j = Skeleton::Get(j).parent) {
        pivot += Skeleton::Get(j).offset;
    }
    auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(
        parent, child, btTransform(btQuaternion::getIdentity(), ToBt(pivot - p.center)),
        btTransform(btQuaternion::getIdentity(), ToBt(-d.center)), RO_XZY);
    // Axes 3 to 5 are the angular ones.
    for (int axis = 3; axis < 6; ++axis) {
        joint->setParam(BT_CONSTRAINT_STOP_ERP, kLimitErp, axis);
    }
    return joint;
}

// A part's centre and rotation on the bone pose.
Vec3 PartCentre(const MuscleDef& d, const RawPuppet::BonePositions& pos,
                const RawPuppet::BoneRotations& rot) {
    const size_t bone = static_cast<size_t>(BoneIndex(d.bone));
    return pos[bone] + rot[bone] * d.center;
}
const Quat& PartRotation(const MuscleDef& d, const RawPuppet::BoneRotations& rot) {
    return rot[static_cast<size_t>(BoneIndex(d.bone))];
}

}  // namespace

RawPuppet::Shapes::Shapes() {
    for (size_t m = 0; m < parts.size(); ++m) {
        parts[m] = PartShape(MuscleLayout()[m]);
    }
}

void RawPuppet::Build(const Shapes& shapes, const Turns* turns, const PartMaker& makePart,
                      btDiscreteDynamicsWorld& world) {
    pins.fill(1);
    // Neither 0 nor 1, so the first SetLimp call on each joint always applies its settings.
    limp_.fill(-1);
    BonePositions pos;
    BoneRotations rot;
    Pose(turns, pos, rot);
    for (int m = 0; m < kMuscleCount; ++m) {
        const size_t k = static_cast<size_t>(m);
        const MuscleDef& d = MuscleLayout()[k];
        btRigidBody* b = makePart(m, shapes.parts[k].get(), kTotalMass * d.massShare,
                                  PartCentre(d, pos, rot), PartRotation(d, rot));
        b->setSleepingThresholds(kPartSleepLinear, kPartSleepAngular);
        parts[k] = b;
        if (d.parent >= 0) {
            // The parent's body must already exist, so the layout has to list parents before their
            // children.
            joints_[k] = Joint(d, *parts[static_cast<size_t>(d.parent)], *b);
            // True turns off collision between the two linked parts, which meet at the joint.
            world.addConstraint(joints_[k].get(), true);
        }
    }
}

// The world holds only raw pointers to the joints, so they must be taken out before this object
// frees them.
void RawPuppet::RemoveJoints(btDiscreteDynamicsWorld& world) {
    for (auto& j : joints_) {
        if (j) {
            world.removeConstraint(j.get());
        }
    }
}

// Walks down the skeleton in one pass, so a parent bone needs a lower index than its children.
// Null turns give the untwisted pose, turned only by yaw.
void RawPuppet::Pose(const Turns* turns, BonePositions& pos, BoneRotations& rot) const {
    const Quat rootRot = math::AngleAxis(yaw, math::kUp);
    for (int i = 0; i < kBoneCount; ++i) {
        const BoneDef& b = Skeleton::Get(i);
        const size_t k = static_cast<size_t>(i);
        if (b.parent < 0) {
            rot[k] = turns ? rootRot * (*turns)[k] : rootRot;
            pos[k] = root + rootRot * b.offset;
        } else {
            const size_t p = static_cast<size_t>(b.parent);
            rot[k] = turns ? rot[p] * (*turns)[k] : rot[p];
            pos[k] = pos[p] + rot[p] * b.offset;
        }
    }
}

void RawPuppet::Drive(const Turns* turns, const btVector3& gravity) {
    BonePositions pos;
    BoneRotations rot;
    Pose(turns, pos, rot);
    for (int m = 0; m < kMuscleCount; ++m) {
        const size_t k = static_cast<size_t>(m);
        const MuscleDef& d = MuscleLayout()[k];
        const Vec3 p = PartCentre(d, pos, rot);
        const Quat& r = PartRotation(d, rot);
        if (hasTargets) {
            targetVel_[k] = (p - targetPos[k]) / kStep;
            targetSpin_[k] = ToRv(detail::AngularVelocity(ToBt(targetRot_[k]), ToBt(r), kStep));
            // At 0.02 s a step, 20 m/s is 0.4 m of travel. A larger move counts as a jump, and
            // zeroing both velocities keeps it from flinging the part.
            if (glm::length(targetVel_[k]) > kMaxTargetSpeed) {
                targetVel_[k] = targetSpin_[k] = Vec3(0);
            }
        } else if (freshTargetsStill) {
            targetVel_[k] = targetSpin_[k] = Vec3(0);
        }
        targetPos[k] = p;
        targetRot_[k] = r;
    }
    hasTargets = true;
    // A separate pass, because the muscles read the parent's target as well as the part's own.
    for (int m = 0; m < kMuscleCount; ++m) {
        const size_t k = static_cast<size_t>(m);
        const MuscleDef& d = MuscleLayout()[k];
        btRigidBody& b = *parts[k];
        const float pin = pins[k];
        if (d.parent >= 0) {
            SetLimp(m, pin < kLimpStrength && muscle < kLimpStrength);
        }
        if (!b.isActive()) {
            b.activate(true);
        }
        detail::Pin(b, ToBt(targetPos[k]), ToBt(targetRot_[k]), ToBt(targetVel_[k]),
                    ToBt(targetSpin_[k]), kPinSpring, kPinDamper, pin, gravity, kStep);
        if (d.parent >= 0) {
            const size_t p = static_cast<size_t>(d.parent);
            // The target is the part's rotation relative to its parent, so muscles hold the pose's
            // shape whatever way the body faces.
            detail::Muscle(b, *parts[p], ToBt(glm::inverse(targetRot_[p]) * targetRot_[k]),
                           ToBt(targetSpin_[k] - targetSpin_[p]), kMuscleSpring, kMuscleDamper,
                           muscle, kStep);
        }
    }
}

void RawPuppet::SetLimp(int m, bool limp) {
    const size_t k = static_cast<size_t>(m);
    // Acts only on a change, since the end of this method wakes the part.
    if (limp_[k] == (limp ? 1 : 0)) {
        return;
    }
    limp_[k] = limp ? 1 : 0;
    const MuscleDef& d = MuscleLayout()[k];
    btGeneric6DofSpring2Constraint& c = *joints_[k];
    if (limp) {
        // The reversed setters negate and swap the limits to suit Bullet's angle sign: -20 to 70
        // degrees is stored as -70 to 20.
        c.setAngularLowerLimitReversed(ToBt(d.limitLow * math::kDeg2Rad));
        c.setAngularUpperLimitReversed(ToBt(d.limitHigh * math::kDeg2Rad));
    } else {
        // A lower limit above the upper one frees the axis in Bullet, leaving the muscle alone to
        // shape the joint.
        c.setAngularLowerLimit(btVector3(1, 1, 1));
        c.setAngularUpperLimit(btVector3(-1, -1, -1));
    }
    // Dividing by inverse mass multiplies by mass, so a 5 kg part gets 0.5. With a target velocity
    // of zero, the motor acts as friction while limp.
    const btScalar friction = kJointFriction / parts[k]->getInvMass();
    for (int axis = 3; axis < 6; ++axis) {
        c.enableMotor(axis, limp);
        c.setTargetVelocity(axis, 0);
        c.setMaxMotorForce(axis, friction);
    }
    parts[k]->activate(true);
}

}  // namespace rv::bench
