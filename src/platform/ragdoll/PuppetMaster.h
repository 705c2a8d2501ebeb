// The ragdoll puppet: one physics body (a part) per major piece of a
// humanoid (MuscleLayout.h), joined by joints, over an animated character:
// the object whose children are the skeleton's bone objects, usually the one
// with the Animator.
//
// Alive: in every physics tick, right before the step, each part is driven
// toward the pose the bones had at the end of the last frame, placed under
// the character's current root transform, so whatever moves that root (a
// navigation agent) carries the puppet. A pin pulls each part toward its
// target position and rotation in the world and carries its weight
// (pinWeight); a muscle turns each part relative to its parent part toward
// the target's relative rotation (muscleWeight). Both are PD drives in
// acceleration units (springs in 1/s², dampers in 1/s, times each part's
// mass or inertia), solved implicitly over the step, so any strength is
// stable at 50 Hz. While the drives are strong the joints turn freely (the
// muscles give the shape); when they are weak the joints keep human limits
// and some friction.
// Dead: drives off, a limp ragdoll that may fall asleep. Back to alive: the
// drives blend in over stateBlendTime. A disabled puppet is limp too, and
// leaves the bones to the character.
//
// Every frame, in LateUpdate, the bones are set from the parts (by
// mappingWeight, drawn between the last two ticks), so renderers on the bone
// objects show the physical pose: the pelvis part places the Hips bone, the
// other parts turn their bones; bones without a part between two parts
// (Spine, Neck) straighten, the feet keep their animated turn.
//
// Parts: child objects of the puppet's object named after their bones
// ("Hips", "Chest", "Head", "LeftUpperArm"...: only the pelvis contains
// "Hip", only the head "Head", only the hands "Hand"), on the puppet
// object's layer and with its tag, each with a collider, a Rigidbody, a
// PuppetMuscle and a MuscleHitReceiver. Parts of one puppet never collide
// with each other. Keep the puppet's object itself still and away from the
// character's hierarchy (a sibling of the character): the parts are
// simulated in the world, and moving their parent teleports them.
//
// Units: metres, seconds, kilograms. The character is not scaled.
#pragma once

#include "platform/animation/Skeleton.h"
#include "platform/core/Math.h"
#include "platform/ragdoll/MuscleLayout.h"
#include "platform/scene/GameObject.h"

#include <array>
#include <memory>
#include <vector>

namespace rv {

class Rigidbody;
class BehaviourPuppet;
struct Collision;

namespace detail {
class PuppetRig;
}

enum class PuppetState : uint8_t { Alive = 0, Dead = 1 };

class PuppetMaster : public Component {
public:
    // The animated character; when empty, a sibling object with an Animator
    // (or else one with a child named "Hips") is used.
    TransformRef targetRoot;
    float pinWeight = 1;      // 0..1
    float muscleWeight = 1;   // 0..1
    float mappingWeight = 1;  // 0..1: how far the bones show the parts
    float pinSpring = 400;    // 1/s²
    float pinDamper = 40;     // 1/s
    float muscleSpring = 300;
    float muscleDamper = 35;
    float stateBlendTime = 0.4f;  // seconds for the drives to come back after dead
    float jointFriction = 0.1f;   // N·m per kg of the child part, on weak joints
    float totalMass = 70;         // kg, shared out when the parts are built
    float maxPartSpin = 40;       // rad/s

    PuppetMaster();
    ~PuppetMaster() override;

    // Creates the parts now, at the character's current pose (once; Awake
    // calls it too). Builders call it right away so that other components'
    // Awake finds the bodies. False, with a log line, when the character or
    // one of its bones is missing.
    bool Build();
    [[nodiscard]] bool built() const { return !muscles_.empty(); }

    [[nodiscard]] PuppetState state() const { return state_; }
    void SetState(PuppetState state);
    void Kill() { SetState(PuppetState::Dead); }
    void Revive() { SetState(PuppetState::Alive); }
    // How far the drives are on after a revive: 0 dead .. 1 alive.
    [[nodiscard]] float aliveBlend() const { return aliveBlend_; }

    [[nodiscard]] int muscleCount() const { return static_cast<int>(muscles_.size()); }
    // Null for a bad index or a destroyed part.
    [[nodiscard]] Rigidbody* muscleBody(int muscle) const;
    [[nodiscard]] Rigidbody* GetMuscle(Bone bone) const;
    [[nodiscard]] Rigidbody* pelvis() const { return muscleBody(0); }
    // Index of the part with this body, or -1.
    [[nodiscard]] int MuscleIndex(const Rigidbody* body) const;
    [[nodiscard]] int parentMuscle(int muscle) const;
    // Where the drive wanted the part at the last physics tick (world).
    [[nodiscard]] Vec3 muscleTargetPosition(int muscle) const;

    // Per-part multipliers of pinWeight and muscleWeight, 0..1 (the balance
    // behaviour sets them; 1 without one).
    [[nodiscard]] float pinMultiplier(int muscle) const;
    [[nodiscard]] float muscleMultiplier(int muscle) const;
    void SetMultipliers(int muscle, float pin, float drive);

    // A hit on a part: impulse `force` (N·s) at `position` (taken to the
    // part's surface nearest it), and the balance behaviour, if any,
    // loosens the part by `unpin` (1 loosens it fully).
    void MuscleHit(int muscle, float unpin, const Vec3& force, const Vec3& position);

    // Puts the character's root on the ground under the pelvis, keeping its
    // facing; the drive takes the jump as a teleport, not as motion.
    void MoveTargetToPelvis();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

    // Engine-internal: the balance behaviour joins here; parts report contacts.
    void SetBehaviour(BehaviourPuppet* behaviour);
    void MuscleCollision(int muscle, const Collision& collision);

private:
    friend class detail::PuppetRig;

    struct Muscle {
        const MuscleDef* def = nullptr;
        int bone = 0;
        int parent = -1;
        Ref<Rigidbody> body;
        float pinMultiplier = 1;
        float muscleMultiplier = 1;
        // Drive target, world, as of the last tick.
        Vec3 targetPosition{0};
        Quat targetRotation = math::Identity();
        // Body pose when the last tick began, for drawing between ticks.
        Vec3 previousPosition{0};
        Quat previousRotation = math::Identity();
    };

    bool FindTarget();
    bool FindBones();
    void CreateParts();
    void SampleTargetPose();
    void MapBones();
    void RestoreBones();
    // Target poses of every bone in the world from the sampled pose and the root.
    void ComputeBoneTargets(std::array<Vec3, kBoneCount>& positions,
                            std::array<Quat, kBoneCount>& rotations) const;
    void Attach();
    void Detach();

    std::vector<Muscle> muscles_;
    std::array<TransformRef, kBoneCount> bones_;
    std::array<int, kBoneCount> boneMuscle_{};
    std::array<Vec3, kBoneCount> boneOffsets_{};  // local positions of the bones at build
    // The character's pose the drive follows: bone local rotations, Hips position.
    std::array<Quat, kBoneCount> sampledRotations_{};
    Vec3 sampledHips_{0};
    // What MapBones wrote last, to tell our own writes from the animator's.
    std::array<Quat, kBoneCount> writtenRotations_{};
    Vec3 writtenHips_{0};
    bool wroteBones_ = false;

    PuppetState state_ = PuppetState::Alive;
    float aliveBlend_ = 1;
    Ref<BehaviourPuppet> behaviour_;
    std::unique_ptr<detail::PuppetRig> rig_;
    bool loggedBuild_ = false;
    bool loggedHit_ = false;
    bool loggedState_ = false;
};

}  // namespace rv
