// Internal to the ragdoll: the Bullet side of one puppet. It owns the joints
// between the parts and, right before every physics step, follows the
// puppet's targets with the pin and muscle drives (see PuppetMaster.h).
// Joints are made once both of their bodies are in the world and dropped
// the moment either body leaves it.
#pragma once

#include "platform/core/Math.h"
#include "platform/physics/detail/WorldListener.h"

#include <memory>
#include <vector>

class btGeneric6DofSpring2Constraint;
class btRigidBody;

namespace rv {
class PuppetMaster;
class PhysicsWorld;
}  // namespace rv

namespace rv::detail {

class WorldImpl;

class PuppetRig : public WorldListener {
public:
    explicit PuppetRig(PuppetMaster& puppet);
    ~PuppetRig() override;
    PuppetRig(const PuppetRig&) = delete;
    PuppetRig& operator=(const PuppetRig&) = delete;

    // Joins the world's steps; Leave drops the joints and leaves it.
    void Join(PhysicsWorld& world);
    void Leave();
    [[nodiscard]] bool joined() const { return world_ != nullptr; }
    // The next targets come from a jump, not from motion.
    void ForgetTargetMotion() { motionValid_ = false; }
    [[nodiscard]] int jointCount() const;
    // Part `muscle`'s body pose as the last step left it; false when it has
    // no body in the world.
    bool BodyPose(int muscle, Vec3& position, Quat& rotation) const;

    void BeforeStep(float dt) override;
    void BodyLeaving(btRigidBody& body) override;
    void WorldGone() override;

private:
    struct Joint {
        std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
        btRigidBody* parent = nullptr;
        btRigidBody* child = nullptr;
        int limp = -1;  // -1 not set yet, 0 free, 1 human limits
    };
    // How a part's target moved over the last tick.
    struct TargetMotion {
        Vec3 position{0};
        Quat rotation = math::Identity();
        Vec3 velocity{0};
        Vec3 angularVelocity{0};
    };

    void GatherBodies();
    void UpdateJoints();
    void MakeJoint(int muscle);
    void DropJoint(Joint& joint);
    void SetLimp(Joint& joint, int muscle, bool limp);
    void UpdateTargets(float dt);
    void Drive(float dt);

    PuppetMaster& puppet_;
    WorldImpl* world_ = nullptr;
    std::vector<Joint> joints_;         // by child part; none for the pelvis
    std::vector<btRigidBody*> bodies_;  // this tick's bodies, null when missing
    std::vector<TargetMotion> motion_;
    bool motionValid_ = false;
};

}  // namespace rv::detail
