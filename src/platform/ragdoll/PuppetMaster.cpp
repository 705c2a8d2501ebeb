/*
 * Builds the ragdoll's bodies from the character's pose, then carries poses both ways between
 * bones and bodies. Build finds the character and its bones, creates one object per layout entry,
 * and has the rig join them to the physics world when there is one. Each LateUpdate reads the
 * bones into the sampled pose and then overwrites them from the bodies. What was written is
 * remembered, so the next read can tell fresh animation from the puppet's own output.
 * ComputeBoneTargets turns the sampled pose into world poses, both for placing new parts and for
 * blending the drawn bones.
 */
#include "platform/ragdoll/PuppetMaster.h"

#include "platform/animation/Animator.h"
#include "platform/animation/Pose.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ragdoll/BehaviourPuppet.h"
#include "platform/ragdoll/MuscleHitReceiver.h"
#include "platform/ragdoll/PuppetMuscle.h"
#include "platform/ragdoll/detail/PuppetRig.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

#include <cmath>

namespace rv {
namespace {

// How far below the pelvis the ground is looked for when getting up.
constexpr float kGroundSearch = 3.0f;

// Depth-first search below `t`, which is not itself tested. The subtree of `skip` is passed over:
// the puppet's parts carry the same names as the bones and must not be taken for them.
Transform* FindDescendant(Transform* t, std::string_view name, const Transform* skip) {
    for (Transform* c : t->children()) {
        if (c == skip) {
            continue;
        }
        if (c->gameObject()->name() == name) {
            return c;
        }
        if (Transform* found = FindDescendant(c, name, skip)) {
            return found;
        }
    }
    return nullptr;
}

// Part of the drawn pose between the last two ticks, as the renderer does.
float TickFraction() {
    const float step = Time::FixedDeltaTime();
    if (step <= 0) {
        return 1;
    }
    // With a 0.02 s step and a frame 0.013 s after the last tick this gives 0.65, so MapBones
    // draws 65% of the way from the earlier body pose to the current one.
    return math::Clamp01(static_cast<float>((Time::Now() - Time::FixedNow()) / step));
}

}  // namespace

PuppetMaster::PuppetMaster() : rig_(std::make_unique<detail::PuppetRig>(*this)) {
    // -1 marks a bone without a part; the zeros from the header would point each bone at the
    // pelvis.
    boneMuscle_.fill(-1);
    sampledRotations_.fill(math::Identity());
    writtenRotations_.fill(math::Identity());
}

// Defined here because the header only forward-declares PuppetRig, and unique_ptr needs the
// complete type to delete it.
PuppetMaster::~PuppetMaster() = default;

// ------------------------------------------------------------------ building

bool PuppetMaster::FindTarget() {
    if (targetRoot) {
        return true;
    }
    Transform* parent = transform()->parent();
    if (!parent) {
        return false;
    }
    // An Animator under any sibling wins before names are tried. The root becomes the Animator's
    // own object, which may lie deeper than the sibling.
    for (Transform* sibling : parent->children()) {
        if (sibling != transform() &&
            sibling->gameObject()->GetComponentInChildren<Animator>(true)) {
            targetRoot = sibling->gameObject()->GetComponentInChildren<Animator>(true)->transform();
            return true;
        }
    }
    // Here the sibling itself becomes the root, even when its "Hips" object lies several levels
    // down.
    for (Transform* sibling : parent->children()) {
        if (sibling != transform() && FindDescendant(sibling, "Hips", transform())) {
            targetRoot = sibling;
            return true;
        }
    }
    return false;
}

bool PuppetMaster::FindBones() {
    Transform* root = targetRoot;
    if (!root) {
        return false;
    }
    if (root == transform() || (root && root->IsChildOf(transform()))) {
        LogError("ragdoll: the character of puppet '", gameObject()->name(),
                 "' lies inside the puppet's own object");
        return false;
    }
    if (root && transform()->IsChildOf(root)) {
        LogError("ragdoll: puppet '", gameObject()->name(),
                 "' lies inside its character; make it a sibling so the character can move");
        return false;
    }
    Animator* animator = root->gameObject()->GetComponent<Animator>();
    // A bone the Animator doesn't supply is searched for by name. Failing halfway leaves the
    // arrays partly filled, which does no harm to later calls: no parts exist yet, so LateUpdate
    // returns early, and a new attempt starts again from the first bone.
    for (int i = 0; i < kBoneCount; ++i) {
        const char* name = Skeleton::Get(i).name;
        Transform* bone = animator ? animator->GetBoneTransform(static_cast<Bone>(i)) : nullptr;
        if (!bone) {
            bone = FindDescendant(root, name, transform());
        }
        if (!bone) {
            LogError("ragdoll: puppet '", gameObject()->name(), "' finds no bone '", name,
                     "' under '", root->gameObject()->name(), "'");
            return false;
        }
        bones_[static_cast<size_t>(i)] = bone;
        // Offsets are fixed from here on. ComputeBoneTargets uses them instead of live positions,
        // so animation that shifts a bone other than the Hips doesn't move the targets.
        boneOffsets_[static_cast<size_t>(i)] = bone->localPosition();
        sampledRotations_[static_cast<size_t>(i)] = bone->localRotation();
    }
    sampledHips_ = bones_[BoneIndex(Bone::Hips)]->localPosition();
    return true;
}

bool PuppetMaster::Build() {
    // Having parts is what counts as built, so a failed call can be repeated, for example after
    // setting targetRoot.
    if (built()) {
        return true;
    }
    if (!FindTarget() || !FindBones()) {
        if (!loggedBuild_) {
            loggedBuild_ = true;
            if (!targetRoot) {
                LogError("ragdoll: puppet '", gameObject()->name(),
                         "' has no character to follow (set targetRoot)");
            }
        }
        return false;
    }
    CreateParts();
    // An inactive puppet gets its parts but stays out of the physics world until OnEnable attaches
    // it.
    if (isActiveAndEnabled()) {
        Attach();
    }
    return true;
}

void PuppetMaster::CreateParts() {
    std::array<Vec3, kBoneCount> positions;
    std::array<Quat, kBoneCount> rotations;
    ComputeBoneTargets(positions, rotations);
    Scene* scene = gameObject()->scene();
    // A total that is zero, negative or not finite becomes 70 kg; a share of 0.1 would then weigh
    // 7 kg.
    const float mass = std::isfinite(totalMass) && totalMass > 0 ? totalMass : 70.0f;
    muscles_.reserve(kMuscleCount);
    for (int i = 0; i < kMuscleCount; ++i) {
        const MuscleDef& def = MuscleLayout()[static_cast<size_t>(i)];
        const int bone = BoneIndex(def.bone);
        GameObject* o = scene->CreateObject(Skeleton::Get(bone).name, transform());
        o->SetLayer(gameObject()->layer());
        o->SetTag(gameObject()->tag());
        const Quat rot = rotations[static_cast<size_t>(bone)];
        // The object sits at the body's centre, not at the bone's origin. MapBones subtracts the
        // same rotated centre to get back to the bone, so the two must change together.
        o->transform()->SetPositionAndRotation(
            positions[static_cast<size_t>(bone)] + rot * def.center, rot);
        switch (def.shape) {
            case MuscleShape::Box:
                o->AddComponent<BoxCollider>()->SetSize(def.size);
                break;
            case MuscleShape::Capsule: {
                auto* c = o->AddComponent<CapsuleCollider>();
                c->SetRadius(def.size.x);
                c->SetHeight(def.size.y);
                break;
            }
            case MuscleShape::Sphere:
                o->AddComponent<SphereCollider>()->SetRadius(def.size.x);
                break;
        }
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(mass * def.massShare);
        rb->SetMaxAngularVelocity(maxPartSpin);
        auto* pm = o->AddComponent<PuppetMuscle>();
        // The index is the same in the layout table, in muscles_ and on both components, so
        // contacts and hits can be traced back to their entry.
        pm->puppet = this;
        pm->index = i;
        auto* hit = o->AddComponent<MuscleHitReceiver>();
        hit->puppet = this;
        hit->muscle = i;

        Muscle m;
        m.def = &def;
        m.bone = bone;
        m.parent = def.parent;
        m.body = rb;
        // The earlier pose starts equal to the target, so drawing before the first tick doesn't
        // blend in from the world origin.
        m.targetPosition = m.previousPosition = o->transform()->position();
        m.targetRotation = m.previousRotation = rot;
        muscles_.push_back(m);
        boneMuscle_[static_cast<size_t>(bone)] = i;
    }
}

void PuppetMaster::Attach() {
    if (!built()) {
        return;
    }
    // Without a world this does nothing, and LateUpdate tries again each frame until the rig has
    // joined.
    if (PhysicsWorld* world = PhysicsWorld::Current()) {
        rig_->Join(*world);
    }
}

void PuppetMaster::Detach() {
    rig_->Leave();
}

// ----------------------------------------------------------------- lifecycle

void PuppetMaster::Awake() {
    Build();
}

void PuppetMaster::OnEnable() {
    Attach();
}

void PuppetMaster::OnDisable() {
    // The joints stay, so parts still active hang together as a limp
    // ragdoll; the bones go back to the character's own pose.
    RestoreBones();
}

void PuppetMaster::OnDestroy() {
    Detach();
}

void PuppetMaster::LateUpdate() {
    if (!built()) {
        return;
    }
    if (!rig_->joined()) {
        Attach();  // a physics world made after the puppet
    }
    // Sampling has to come first: MapBones would otherwise overwrite the animator's new pose
    // before it was read, and the drive would keep following an old one.
    SampleTargetPose();
    MapBones();
}

// --------------------------------------------------------------------- state

void PuppetMaster::SetState(PuppetState state) {
    if (state != PuppetState::Alive && state != PuppetState::Dead) {
        if (!loggedState_) {
            loggedState_ = true;
            LogWarning("ragdoll: puppet '", gameObject()->name(), "' ignores unknown state ",
                       static_cast<int>(state));
        }
        return;
    }
    // Repeating the current state changes nothing, so a second Revive doesn't restart a blend that
    // is under way.
    if (state == state_) {
        return;
    }
    state_ = state;
    // Death cuts the blend at once. Reviving leaves it where it is, so the drives come back from 0
    // instead of jumping to full strength.
    if (state == PuppetState::Dead) {
        aliveBlend_ = 0;
    }
}

Rigidbody* PuppetMaster::muscleBody(int muscle) const {
    if (muscle < 0 || muscle >= muscleCount()) {
        return nullptr;
    }
    return muscles_[static_cast<size_t>(muscle)].body.Get();
}

Rigidbody* PuppetMaster::GetMuscle(Bone bone) const {
    // A bone without a part gives index -1, which muscleBody turns into null.
    return muscleBody(boneMuscle_[static_cast<size_t>(BoneIndex(bone))]);
}

int PuppetMaster::MuscleIndex(const Rigidbody* body) const {
    // Without this check a null body would match the first part whose own body has been destroyed.
    if (!body) {
        return -1;
    }
    for (int i = 0; i < muscleCount(); ++i) {
        if (muscles_[static_cast<size_t>(i)].body.Get() == body) {
            return i;
        }
    }
    return -1;
}

int PuppetMaster::parentMuscle(int muscle) const {
    // The pelvis and a bad index both give -1, so a walk up the parents ends either way.
    return muscle >= 0 && muscle < muscleCount() ? muscles_[static_cast<size_t>(muscle)].parent
                                                 : -1;
}

Vec3 PuppetMaster::muscleTargetPosition(int muscle) const {
    return muscle >= 0 && muscle < muscleCount()
               ? muscles_[static_cast<size_t>(muscle)].targetPosition
               : Vec3(0);
}

float PuppetMaster::pinMultiplier(int muscle) const {
    return muscle >= 0 && muscle < muscleCount()
               ? muscles_[static_cast<size_t>(muscle)].pinMultiplier
               : 0.0f;
}

float PuppetMaster::muscleMultiplier(int muscle) const {
    return muscle >= 0 && muscle < muscleCount()
               ? muscles_[static_cast<size_t>(muscle)].muscleMultiplier
               : 0.0f;
}

void PuppetMaster::SetMultipliers(int muscle, float pin, float drive) {
    if (muscle < 0 || muscle >= muscleCount()) {
        return;
    }
    Muscle& m = muscles_[static_cast<size_t>(muscle)];
    // Each value is judged alone: a pin of NaN with a drive of 1.5 keeps the old pin and sets the
    // drive to 1.
    m.pinMultiplier = std::isfinite(pin) ? math::Clamp01(pin) : m.pinMultiplier;
    m.muscleMultiplier = std::isfinite(drive) ? math::Clamp01(drive) : m.muscleMultiplier;
}

// ---------------------------------------------------------------- operations

void PuppetMaster::MuscleHit(int muscle, float unpin, const Vec3& force, const Vec3& position) {
    Rigidbody* rb = muscleBody(muscle);
    if (!rb) {
        return;
    }
    // Everything is checked before anything changes, so a bad hit neither loosens nor pushes the
    // part.
    if (!std::isfinite(unpin) || !math::IsFinite(force) || !math::IsFinite(position)) {
        if (!loggedHit_) {
            loggedHit_ = true;
            LogWarning("ragdoll: muscle hit on '", rb->gameObject()->name(),
                       "' with values that are not numbers ignored");
        }
        return;
    }
    if (BehaviourPuppet* b = behaviour_.Get(); b && unpin > 0) {
        b->Unpin(muscle, unpin);
    }
    // A far-off point would spin the part wildly; the blow lands on its surface.
    Vec3 at = position;
    if (auto* c = rb->gameObject()->GetComponent<Collider>()) {
        at = c->ClosestPoint(position);
    }
    // As an impulse this acts at once, whatever the step: 10 N·s on a 5 kg part adds 2 m/s to its
    // centre of mass.
    rb->AddForceAtPosition(force, at, ForceMode::Impulse);
}

void PuppetMaster::MoveTargetToPelvis() {
    Rigidbody* hips = pelvis();
    Transform* root = targetRoot;
    if (!hips || !root) {
        return;
    }
    const Vec3 p = hips->position();
    // The root keeps its present height when no scenery is found within the search distance.
    float ground = root->position().y;
    for (const RaycastHit& hit : Physics::RaycastAll(p, -math::kUp, kGroundSearch)) {
        if (!hit.rigidbody) {  // scenery, not a body lying there
            ground = hit.point.y;
            break;
        }
    }
    root->SetPosition({p.x, ground, p.z});
    // Has to follow the move. Read as motion over one 0.02 s tick, a jump of 1 m would look like
    // 50 m/s.
    rig_->ForgetTargetMotion();
}

void PuppetMaster::SetBehaviour(BehaviourPuppet* behaviour) {
    behaviour_ = behaviour;
}

void PuppetMaster::MuscleCollision(int muscle, const Collision& collision) {
    // Without a behaviour, contacts have no effect here.
    if (BehaviourPuppet* b = behaviour_.Get()) {
        b->OnMuscleCollision(muscle, collision);
    }
}

// ---------------------------------------------------------------- the bones

void PuppetMaster::ComputeBoneTargets(std::array<Vec3, kBoneCount>& positions,
                                      std::array<Quat, kBoneCount>& rotations) const {
    // The frame is the parent of the Hips, not targetRoot, since other objects may lie between
    // them. It is read live, so moving the character moves the targets even while the sampled pose
    // stands still.
    const Transform* hips = bones_[BoneIndex(Bone::Hips)].Get();
    const Transform* root = hips ? hips->parent() : nullptr;
    const Vec3 rootPos = root ? root->position() : Vec3(0);
    const Quat rootRot = root ? root->rotation() : math::Identity();
    for (int i = 0; i < kBoneCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int parent = Skeleton::Get(i).parent;
        if (parent < 0) {
            rotations[k] = rootRot * sampledRotations_[k];
            positions[k] = rootPos + rootRot * sampledHips_;
        } else {
            const size_t p = static_cast<size_t>(parent);
            // Relies on the skeleton listing parents before children; otherwise `rotations[p]`
            // would be read before it was set.
            rotations[k] = rotations[p] * sampledRotations_[k];
            // For a parent at (0, 1, 0) turned 90 degrees about Z, an offset of (0, 0.2, 0) points
            // along -X and puts the bone at (-0.2, 1, 0).
            positions[k] = positions[p] + rotations[p] * boneOffsets_[k];
        }
    }
}

void PuppetMaster::SampleTargetPose() {
    // A bone still holding what MapBones wrote was not animated since: keep
    // the pose sampled before (a dummy, or a disabled animator).
    for (int i = 0; i < kBoneCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (const Transform* t = bones_[k].Get()) {
            const Quat q = t->localRotation();
            // Exact comparison is intended. Without it a sagging body's pose would be sampled as
            // the next target, and the puppet would chase its own droop. Before the first write,
            // or after RestoreBones, each bone is taken as it stands.
            if (!wroteBones_ || q != writtenRotations_[k]) {
                sampledRotations_[k] = q;
            }
        }
    }
    if (const Transform* hips = bones_[BoneIndex(Bone::Hips)].Get()) {
        if (!wroteBones_ || hips->localPosition() != writtenHips_) {
            sampledHips_ = hips->localPosition();
        }
    }
}

void PuppetMaster::MapBones() {
    // At 0 the bones show the sampled pose, at 1 the bodies.
    const float w = math::Clamp01(mappingWeight);
    const float alpha = TickFraction();
    std::array<Vec3, kBoneCount> positions;
    std::array<Quat, kBoneCount> rotations;
    ComputeBoneTargets(positions, rotations);
    const Transform* hipsBone = bones_[BoneIndex(Bone::Hips)].Get();
    const Transform* root = hipsBone ? hipsBone->parent() : nullptr;
    const Vec3 rootPos = root ? root->position() : Vec3(0);
    const Quat rootRot = root ? root->rotation() : math::Identity();
    // World turns as written, parents first, so each bone's local turn comes
    // from its parent's without walking up the hierarchy again.
    std::array<Quat, kBoneCount> world;
    for (int i = 0; i < kBoneCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int parent = Skeleton::Get(i).parent;
        const Quat parentWorld = parent < 0 ? rootRot : world[static_cast<size_t>(parent)];
        Transform* t = bones_[k].Get();
        if (!t) {
            // A lost bone still passes on its sampled turn, so its children keep a sensible parent
            // frame.
            world[k] = parentWorld * sampledRotations_[k];
            continue;
        }
        const int mi = boneMuscle_[k];
        Vec3 bodyPos;
        Quat bodyRot;
        // When the rig has no pose for a part, the bone falls through to the last branch and keeps
        // its present local turn.
        if (mi >= 0 && rig_->BodyPose(mi, bodyPos, bodyRot)) {
            const Muscle& m = muscles_[static_cast<size_t>(mi)];
            bodyRot = Nlerp(m.previousRotation, bodyRot, alpha);
            bodyPos = math::Lerp(m.previousPosition, bodyPos, alpha);
            world[k] = Nlerp(rotations[k], bodyRot, w);
            // Taken against the parent's turn as just written, not as animated, so the bone ends
            // up at its wanted world turn even when the parent was moved off the animation.
            t->SetLocalRotation(glm::normalize(glm::inverse(parentWorld) * world[k]));
            // Only the Hips are placed. Other bones turn but keep their local positions, so limbs
            // don't stretch when bodies drift apart at the joints.
            if (parent < 0) {
                const Vec3 bonePos = math::Lerp(positions[k], bodyPos - bodyRot * m.def->center, w);
                t->SetLocalPosition(glm::inverse(rootRot) * (bonePos - rootPos));
            }
        } else if (mi < 0 && (i == BoneIndex(Bone::Spine) || i == BoneIndex(Bone::Neck))) {
            // Between two parts: straight, as the joint between them assumes.
            t->SetLocalRotation(Nlerp(sampledRotations_[k], math::Identity(), w));
            // Built on the blended turn, so the part above, whose bone is set later in this loop,
            // still lands on its own body's rotation.
            world[k] = parentWorld * t->localRotation();
        } else {
            // The feet come here and simply follow the lower leg with the turn they already have.
            world[k] = parentWorld * t->localRotation();
        }
        // Read back from the transform instead of stored from the calculation, so any rounding in
        // the setter can't look like new animation to SampleTargetPose.
        writtenRotations_[k] = t->localRotation();
    }
    if (hipsBone) {
        writtenHips_ = hipsBone->localPosition();
    }
    wroteBones_ = true;
}

void PuppetMaster::RestoreBones() {
    // Bones that MapBones hasn't written since the last restore are left alone, since the
    // character's own pose may have moved on from the sample.
    if (!wroteBones_) {
        return;
    }
    for (int i = 0; i < kBoneCount; ++i) {
        if (Transform* t = bones_[static_cast<size_t>(i)].Get()) {
            t->SetLocalRotation(sampledRotations_[static_cast<size_t>(i)]);
        }
    }
    if (Transform* hips = bones_[BoneIndex(Bone::Hips)].Get()) {
        hips->SetLocalPosition(sampledHips_);
    }
    // Makes the next SampleTargetPose accept each bone as it is, without comparing it to values
    // written before the puppet was disabled.
    wroteBones_ = false;
}

}  // namespace rv
