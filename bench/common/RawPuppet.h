// One ragdoll puppet written directly against Bullet: MuscleLayout's parts
// (shapes, mass shares of 70 kg, sleeping thresholds) and joints (limits
// and limit softness), pulled toward a pose under the puppet's root by the
// stable-PD pins and muscles of MuscleDrive.h. A joint goes limp (its limits
// on, friction motors) while both its pin and the muscle strength are weak.
//
// The caller makes each part's body (its own flags and numbers) and keeps
// the balance rules; this keeps the bodies, the joints and the drive.
// Units: metres, seconds, degrees for yaw; ticks of 0.02 s.
#pragma once

#include "platform/animation/Skeleton.h"
#include "platform/ragdoll/MuscleLayout.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <functional>
#include <memory>

namespace rv::bench {

class RawPuppet {
public:
    // The part shapes, one set for every puppet of a scene.
    struct Shapes {
        Shapes();
        std::array<std::unique_ptr<btCollisionShape>, kMuscleCount> parts;
    };
    // Local turns of the bones on their rest pose; none means the rest pose.
    using Turns = std::array<Quat, kBoneCount>;
    using BonePositions = std::array<Vec3, kBoneCount>;
    using BoneRotations = std::array<Quat, kBoneCount>;
    // Makes and adds the body of one part at its place.
    using PartMaker = std::function<btRigidBody*(int muscle, btCollisionShape* shape, float mass,
                                                 const Vec3& at, const Quat& rot)>;

    // Builds the parts on the pose under `root` and `yaw`, fully pinned,
    // each part's joint to its parent joining the world right after it.
    void Build(const Shapes& shapes, const Turns* turns, const PartMaker& makePart,
               btDiscreteDynamicsWorld& world);
    void RemoveJoints(btDiscreteDynamicsWorld& world);

    // The bones' world pose under the root.
    void Pose(const Turns* turns, BonePositions& pos, BoneRotations& rot) const;
    // One tick of the pins and muscles toward the pose.
    void Drive(const Turns* turns, const btVector3& gravity);

    std::array<btRigidBody*, kMuscleCount> parts{};
    std::array<float, kMuscleCount> pins{};  // 0..1
    float muscle = 1;                        // 0..1
    Vec3 root{0};
    float yaw = 0;
    // False after the root jumps: the next targets start without velocity.
    bool hasTargets = false;
    // Whether fresh targets start still (true) or keep the target
    // velocities of the last tick before (false). The two baselines were
    // measured each way, so each keeps its own.
    bool freshTargetsStill = true;
    std::array<Vec3, kMuscleCount> targetPos{};

private:
    void SetLimp(int m, bool limp);

    std::array<std::unique_ptr<btGeneric6DofSpring2Constraint>, kMuscleCount> joints_;
    std::array<int, kMuscleCount> limp_{};
    std::array<Quat, kMuscleCount> targetRot_{};
    std::array<Vec3, kMuscleCount> targetVel_{};
    std::array<Vec3, kMuscleCount> targetSpin_{};
};

}  // namespace rv::bench
