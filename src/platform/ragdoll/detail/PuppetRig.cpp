/*
 * Moves the simulated bodies of one puppet toward its animated targets, once before each physics
 * step. BeforeStep finds which parts have a body, makes or drops the joints between them, records
 * their poses, blends the drive weight, computes the targets and then applies the drives; each
 * stage relies on what the earlier ones wrote. The per-part vectors use the same index as the
 * puppet's muscle list and are sized together on joining. Joints hold raw body pointers, so the
 * world's callbacks clear them as bodies go.
 */
#include "platform/ragdoll/detail/PuppetRig.h"

#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/BulletAccess.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/ragdoll/PuppetMaster.h"
#include "platform/ragdoll/detail/MuscleDrive.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>

namespace rv::detail {
namespace {

// A target that moves faster than this in one tick has jumped (a teleport of
// the character); the drive then asks for no speed.
constexpr float kMaxTargetSpeed = 20.0f;
// Below this drive strength the joints keep their human limits.
constexpr float kLimpStrength = 0.5f;
// A limp body never lies quite still on its joints; below these speeds
// (m/s, rad/s) for two seconds the ragdoll may fall asleep.
constexpr float kSleepLinear = 0.2f;
constexpr float kSleepAngular = 0.3f;
// How much of a limit's overshoot is taken back each step. Bullet's 0.2
// keeps limbs lying at their limits twitching for good; this lets them rest.
constexpr float kLimitErp = 0.05f;

// The muscle definitions hold their limits in degrees; Bullet takes radians.
btVector3 Radians(const Vec3& degrees) {
    return ToBt(degrees * math::kDeg2Rad);
}

}  // namespace

PuppetRig::PuppetRig(PuppetMaster& puppet) : puppet_(puppet) {}

PuppetRig::~PuppetRig() {
    Leave();
}

// Joining the same world again changes nothing and keeps the joints. The muscle count is read only
// here, so the list must keep its length while joined: the step code indexes all per-part vectors
// with it.
void PuppetRig::Join(PhysicsWorld& world) {
    if (world_ == &world.impl()) {
        return;
    }
    // Has to come before world_ is overwritten, because the old constraints are removed through
    // it.
    Leave();
    world_ = &world.impl();
    world_->AddListener(this);
    const size_t n = puppet_.muscles_.size();
    // A Joint owns its constraint and cannot be copied, which rules out the assign used for the
    // other two vectors.
    joints_.clear();
    joints_.resize(n);
    bodies_.assign(n, nullptr);
    motion_.assign(n, TargetMotion{});
    motionValid_ = false;
}

void PuppetRig::Leave() {
    if (!world_) {
        return;
    }
    // Joints go while world_ is still set, as DropJoint needs it to take them out of Bullet.
    for (Joint& j : joints_) {
        DropJoint(j);
    }
    // The group given in GatherBodies is this rig's address, so bodies that live on must not keep
    // it.
    for (auto& m : puppet_.muscles_) {
        if (Rigidbody* rb = m.body.Get()) {
            SetCollisionGroup(*rb, nullptr);
        }
    }
    world_->RemoveListener(this);
    world_ = nullptr;
}

int PuppetRig::jointCount() const {
    return static_cast<int>(std::count_if(joints_.begin(), joints_.end(),
                                          [](const Joint& j) { return j.constraint != nullptr; }));
}

bool PuppetRig::BodyPose(int muscle, Vec3& position, Quat& rotation) const {
    // The world test matters because bodies_ keeps its old pointers after Leave and WorldGone.
    if (!world_ || muscle < 0 || static_cast<size_t>(muscle) >= bodies_.size() ||
        !bodies_[static_cast<size_t>(muscle)]) {
        return false;
    }
    const btTransform& t = bodies_[static_cast<size_t>(muscle)]->getWorldTransform();
    position = ToRv(t.getOrigin());
    rotation = ToRv(t.getRotation());
    return true;
}

// A body can be the child of one joint and the parent of several, so the whole list is searched.
// The null left in bodies_ makes GatherBodies treat the body as new if it comes back.
void PuppetRig::BodyLeaving(btRigidBody& body) {
    for (Joint& j : joints_) {
        if (j.parent == &body || j.child == &body) {
            DropJoint(j);
        }
    }
    std::replace(bodies_.begin(), bodies_.end(), &body, static_cast<btRigidBody*>(nullptr));
}

// Must be called while the Bullet world still exists: world_ is cleared last so that DropJoint can
// remove the constraints from it.
void PuppetRig::WorldGone() {
    for (Joint& j : joints_) {
        DropJoint(j);
    }
    world_ = nullptr;
}

void PuppetRig::DropJoint(Joint& joint) {
    if (joint.constraint && world_) {
        world_->bullet().removeConstraint(joint.constraint.get());
    }
    // Destroys the constraint, so it must already be out of the world. It also puts limp back to
    // -1, and the next joint in this slot gets its limits set afresh.
    joint = Joint{};
}

// ------------------------------------------------------------------ the tick

void PuppetRig::BeforeStep(float dt) {
    // The target speeds are divided by dt, so a step of no length is skipped.
    if (!world_ || puppet_.muscles_.empty() || dt <= 0) {
        return;
    }
    GatherBodies();
    UpdateJoints();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        if (const btRigidBody* b = bodies_[i]) {
            auto& m = puppet_.muscles_[i];
            m.previousPosition = ToRv(b->getWorldTransform().getOrigin());
            m.previousRotation = ToRv(b->getWorldTransform().getRotation());
        }
    }
    // Death or disabling cuts the drive at once, but it returns gradually: with a stateBlendTime
    // of 0.5 s and steps of 0.02 s the blend grows by 0.04 a step and is full after about 25. A
    // time of zero or less gives full strength in one step.
    if (puppet_.state_ == PuppetState::Dead || !puppet_.isActiveAndEnabled()) {
        puppet_.aliveBlend_ = 0;
    } else {
        const float rate = puppet_.stateBlendTime > 0 ? dt / puppet_.stateBlendTime : 1.0f;
        puppet_.aliveBlend_ = std::min(1.0f, puppet_.aliveBlend_ + rate);
    }
    // Runs even at zero blend, so the target speeds are up to date when the drive comes back.
    UpdateTargets(dt);
    Drive(dt);
}

// Comparing with last tick's pointer sets the group and sleep thresholds once per arrival. Null is
// stored too, which lets UpdateJoints see that a part has lost its body.
void PuppetRig::GatherBodies() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* rb = puppet_.muscles_[i].body.Get();
        btRigidBody* b = rb ? BulletBody(*rb) : nullptr;
        if (b && b != bodies_[i]) {  // new to the world
            SetCollisionGroup(*rb, this);
            b->setSleepingThresholds(kSleepLinear, kSleepAngular);
        }
        bodies_[i] = b;
    }
}

// Part 0 has no joint. Each later part must name a valid parent, as that index is used untested.
void PuppetRig::UpdateJoints() {
    for (size_t i = 1; i < joints_.size(); ++i) {
        Joint& j = joints_[i];
        btRigidBody* parent = bodies_[static_cast<size_t>(puppet_.muscles_[i].parent)];
        btRigidBody* child = bodies_[i];
        // A swapped body drops the joint here, and the next test can remake it in the same pass.
        if (j.constraint && (j.parent != parent || j.child != child)) {
            DropJoint(j);
        }
        if (!j.constraint && parent && child) {
            MakeJoint(static_cast<int>(i));
        }
    }
}

// Expects both bodies to be present, which UpdateJoints has checked.
void PuppetRig::MakeJoint(int muscle) {
    const auto& m = puppet_.muscles_[static_cast<size_t>(muscle)];
    const auto& p = puppet_.muscles_[static_cast<size_t>(m.parent)];
    // The joint sits at the child bone's origin. Bones have no rest turn, so
    // in the parent part's bone frame it lies at the sum of the rest offsets
    // from that bone down to the child bone.
    Vec3 pivot(0);
    for (int b = m.bone; b != p.bone && b >= 0; b = Skeleton::Get(b).parent) {
        pivot += puppet_.boneOffsets_[static_cast<size_t>(b)];
    }
    // A body's origin is its part's centre, so points in the bone frame are shifted by it: a pivot
    // at height 0.3 with a parent centre at 0.1 lies at 0.2 in the parent body.
    const btTransform inParent(btQuaternion::getIdentity(), ToBt(pivot - p.def->center));
    const btTransform inChild(btQuaternion::getIdentity(), ToBt(-m.def->center));
    Joint& j = joints_[static_cast<size_t>(muscle)];
    j.parent = bodies_[static_cast<size_t>(m.parent)];
    j.child = bodies_[static_cast<size_t>(muscle)];
    j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*j.parent, *j.child, inParent,
                                                                    inChild, RO_XZY);
    j.limp = -1;
    // Axes 3 to 5 are the angular ones; the linear axes keep Bullet's own value.
    for (int axis = 3; axis < 6; ++axis) {
        j.constraint->setParam(BT_CONSTRAINT_STOP_ERP, kLimitErp, axis);
    }
    // True stops the two joined bodies from colliding with each other.
    world_->bullet().addConstraint(j.constraint.get(), true);
}

// Works only when the state changes, so a new jointFriction takes effect at the next switch or on
// a new joint.
void PuppetRig::SetLimp(Joint& joint, int muscle, bool limp) {
    const int want = limp ? 1 : 0;
    if (!joint.constraint || joint.limp == want) {
        return;
    }
    joint.limp = want;
    btGeneric6DofSpring2Constraint& c = *joint.constraint;
    const MuscleDef& def = *puppet_.muscles_[static_cast<size_t>(muscle)].def;
    if (limp) {
        // Bullet reads this joint's angles with the opposite sign to ours.
        c.setAngularLowerLimitReversed(Radians(def.limitLow));
        c.setAngularUpperLimitReversed(Radians(def.limitHigh));
    } else {
        c.setAngularLowerLimit(btVector3(1, 1, 1));  // lower above upper: free
        c.setAngularUpperLimit(btVector3(-1, -1, -1));
    }
    // Bullet gives an immovable body an inverse mass of zero, which must not be divided by.
    const btScalar childMass =
        joint.child->getInvMass() > 0 ? 1 / joint.child->getInvMass() : btScalar(0);
    const btScalar friction = std::max(0.0f, puppet_.jointFriction) * childMass;
    // Friction is a motor that aims for zero speed with limited force: a jointFriction of 0.5 and
    // a 4 kg child give at most 2.
    for (int axis = 3; axis < 6; ++axis) {
        c.enableMotor(axis, limp && friction > 0);
        c.setTargetVelocity(axis, 0);
        c.setMaxMotorForce(axis, friction);
    }
    joint.child->activate(true);
}

void PuppetRig::UpdateTargets(float dt) {
    std::array<Vec3, kBoneCount> positions;
    std::array<Quat, kBoneCount> rotations;
    puppet_.ComputeBoneTargets(positions, rotations);
    for (size_t i = 0; i < puppet_.muscles_.size(); ++i) {
        auto& m = puppet_.muscles_[i];
        const Quat rot = rotations[static_cast<size_t>(m.bone)];
        const Vec3 pos = positions[static_cast<size_t>(m.bone)] + rot * m.def->center;
        m.targetPosition = pos;
        m.targetRotation = rot;
        TargetMotion& t = motion_[i];
        if (motionValid_) {
            t.velocity = (pos - t.position) / dt;
            t.angularVelocity = ToRv(AngularVelocity(ToBt(t.rotation), ToBt(rot), dt));
            // A target that moves 0.1 m in 0.02 s has 5 m/s and passes; 0.5 m gives 25 m/s and
            // counts as a jump. The spin is cleared with it, though a fast turn alone is not
            // caught.
            if (glm::length(t.velocity) > kMaxTargetSpeed) {
                t.velocity = t.angularVelocity = Vec3(0);
            }
        } else {
            t.velocity = t.angularVelocity = Vec3(0);
        }
        // Stored after a jump as well, so the next tick measures from the new place.
        t.position = pos;
        t.rotation = rot;
    }
    motionValid_ = true;
}

void PuppetRig::Drive(float dt) {
    const float blend = puppet_.aliveBlend_;
    const float pinWeight = math::Clamp01(puppet_.pinWeight) * blend;
    const float muscleWeight = math::Clamp01(puppet_.muscleWeight) * blend;
    const btVector3 gravity = ToBt(world_->gravity());
    for (size_t i = 0; i < bodies_.size(); ++i) {
        btRigidBody* b = bodies_[i];
        if (!b) {
            continue;
        }
        const auto& m = puppet_.muscles_[i];
        const float pin = pinWeight * m.pinMultiplier;
        const float muscle = muscleWeight * m.muscleMultiplier;
        if (i > 0) {
            // Comes before the early exit below, so undriven parts get their limits too. A
            // pinWeight of 0.8 at half blend gives 0.4, but the joint turns limp only if the
            // muscle weight is also below 0.5.
            SetLimp(joints_[i], static_cast<int>(i), pin < kLimpStrength && muscle < kLimpStrength);
        }
        if ((pin <= 0 && muscle <= 0) || b->getInvMass() <= 0) {
            continue;
        }
        if (!b->isActive()) {
            b->activate(true);
        }
        const TargetMotion& t = motion_[i];
        Pin(*b, ToBt(m.targetPosition), ToBt(m.targetRotation), ToBt(t.velocity),
            ToBt(t.angularVelocity), puppet_.pinSpring, puppet_.pinDamper, pin, gravity, dt);
        btRigidBody* parent = m.parent >= 0 ? bodies_[static_cast<size_t>(m.parent)] : nullptr;
        if (parent && muscle > 0) {
            const auto& pm = puppet_.muscles_[static_cast<size_t>(m.parent)];
            // Taken between the two targets, not from the parent's actual pose, so the joint angle
            // asked for stays the same however far the parent has drifted.
            const Quat relative = glm::inverse(pm.targetRotation) * m.targetRotation;
            const Vec3 relativeSpin =
                t.angularVelocity - motion_[static_cast<size_t>(m.parent)].angularVelocity;
            Muscle(*b, *parent, ToBt(relative), ToBt(relativeSpin), puppet_.muscleSpring,
                   puppet_.muscleDamper, muscle, dt);
            // A parent with no drive of its own was passed over by the wake-up above.
            if (!parent->isActive()) {
                parent->activate(true);
            }
        }
    }
}

}  // namespace rv::detail
