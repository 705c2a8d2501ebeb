// Engine-internal: the Bullet world behind PhysicsWorld, and the bookkeeping
// that ties colliders, bodies and controllers to Bullet objects. Components
// call in from their lifecycle hooks; queries and the controller read the
// Bullet world through it. Game code never includes this header.
#pragma once

#include "platform/physics/PhysicsWorldDef.h"
#include "platform/physics/detail/ContactTracker.h"
#include "platform/physics/detail/PhysicsObject.h"
#include "platform/physics/detail/TriggerDispatcher.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace rv {
class Collider;
class Rigidbody;
class CharacterController;
}  // namespace rv

namespace rv::detail {

struct ControllerTouch;
class WorldListener;

class WorldImpl {
public:
    explicit WorldImpl(const PhysicsWorldDef& def = {});
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    // Registration, from the components' lifecycle hooks.
    void AddCollider(Collider& c);
    // Leaves the world; trigger pairs get exits unless `quiet`.
    void RemoveCollider(Collider& c, bool quiet);
    // Called as a collider is destroyed: queued exits naming it go out now,
    // while it still exists.
    void ColliderDestroyed(Collider& c);
    void ShapeChanged(Collider& c);
    void TriggerChanged(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);

    // One physics tick (see PhysicsWorld.h).
    void Step(float dt);
    // New, removed or reshaped things are brought in; queries call this.
    void EnsureReady();
    // EnsureReady, then every pose pushed from the transforms.
    void SyncTransforms();
    // Scene unload: pairs and events are dropped and nothing is reported
    // until Resume.
    void Quiet();
    void Resume();

    [[nodiscard]] Vec3 gravity() const { return gravity_; }
    void SetGravity(const Vec3& g);
    [[nodiscard]] float stepTime() const { return stepTime_; }

    // Body operations used by Rigidbody.
    void ApplyBodySettings(BodyState& bs);
    void TeleportBody(BodyState& bs, const Vec3* position, const Quat* rotation);
    void WakeBody(BodyState& bs);

    // Moves a character controller (see ControllerMotion.h).
    uint8_t MoveController(CharacterController& cc, const Vec3& motion);

    // Engine layers acting on bodies (see WorldListener.h).
    void AddListener(WorldListener* listener);
    void RemoveListener(WorldListener* listener);
    // Bodies sharing a non-null group never collide with each other (one
    // ragdoll's parts); null restores the body's own group. Reset when the
    // body leaves the world.
    void SetBodyGroup(BodyState& bs, const void* group);
    // Queued for the next scale check and pose push: their transform moved,
    // or a MovePosition or MoveRotation waits.
    void MarkMoved(ColliderState& st);
    void MarkMoved(BodyState& bs);
    // A collider's transform moved: queued unless the move is its body's
    // write-back (see WriteBack).
    void ColliderMoved(ColliderState& st, const Transform& moved);

    [[nodiscard]] btDiscreteDynamicsWorld& bullet() { return *world_; }
    [[nodiscard]] const btDiscreteDynamicsWorld& bullet() const { return *world_; }

private:
    void SetControllerPose(ColliderState& st, const Vec3& centre, bool teleport);
    void DeliverTouches(CharacterController& cc, const Vec3& motion,
                        const std::vector<ControllerTouch>& touches);
    void Resolve(ColliderState& st);
    void Detach(ColliderState& st);
    void AttachStandalone(ColliderState& st, Rigidbody* owner, CharacterController* cc);
    void AttachController(ColliderState& st);
    void RebuildColliderShape(ColliderState& st);
    void RebuildBodyShape(BodyState& bs);
    void ConfigureStandalone(ColliderState& st);
    void AddObject(PhysicsObject& obj, btCollisionObject* o);
    void RemoveObject(PhysicsObject& obj);
    void Readd(PhysicsObject& obj);
    void ReaddAll();

    void CheckHierarchy();
    void CheckShapes();
    // Only what moved is looked at by the scale check and the pose push.
    void PushPoses();
    // The object's box for the broadphase, now unless it is an awake trigger
    // and a step follows that boxes it anyway.
    void RefreshAabb(btCollisionObject* o);
    void PushStandalonePose(ColliderState& st);
    void PushBodyPose(BodyState& bs);
    void PushChildPoses(BodyState& bs);
    void PrepareBodies(float dt);
    void RefreshWriteOrder();
    void WriteBack();
    void UpdateDamping(BodyState& bs);
    void CheckLayers();
    void MarkAllForResolve();
    [[nodiscard]] ColliderState* StateOf(Collider& c) const;

    PhysicsWorldDef def_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<TriggerDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<std::unique_ptr<ColliderState>> colliders_;
    std::vector<std::unique_ptr<BodyState>> bodies_;
    // Shapes replaced while a compound may still point at them; freed after the sync pass.
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes_;
    std::vector<std::unique_ptr<btTriangleMesh>> retiredMeshes_;
    // Bodies parents-first for the write-back, redone when bodies join or
    // leave or anything is re-parented.
    std::vector<BodyState*> writeOrder_;
    uint64_t writeOrderOwners_ = 0;
    uint64_t writeOrderHierarchy_ = 0;
    ContactTracker contacts_;
    std::vector<WorldListener*> listeners_;
    std::vector<ColliderState*> movedColliders_;
    std::vector<BodyState*> movedBodies_;
    std::vector<ColliderState*> controllers_;  // pushed every time: a centre moves on its own
    std::vector<BodyState*> compounds_;        // bodies whose children may move inside them
    // The queues as a push takes them, kept for their room.
    std::vector<ColliderState*> pushingColliders_;
    std::vector<BodyState*> pushingBodies_;
    uint64_t nextBodyOrder_ = 1;
    Vec3 gravity_;
    float stepTime_ = 0.02f;
    uint32_t nextId_ = 1;
    uint32_t layerVersion_ = 0;
    // Bumped whenever a body or a character controller joins or leaves.
    uint64_t ownersVersion_ = 1;
    // What CheckHierarchy last looked at.
    uint64_t checkedHierarchy_ = 0;
    uint64_t checkedOwners_ = 0;
    // Bumped whenever an object enters the Bullet world; with the layers'
    // version, what CheckLayers last looked at.
    uint64_t addedVersion_ = 0;
    uint64_t checkedLayers_ = 0;
    uint64_t checkedAdded_ = 0;
    uint64_t checkedScales_ = 0;  // Transform::scaleVersion at CheckShapes' last look
    bool topologyDirty_ = true;
    bool shapesDirty_ = true;
    bool quiet_ = false;
    bool stepFollows_ = false;                // while Step pushes the poses
    const Transform* writingBack_ = nullptr;  // the body transform being written back
    bool warnedStep_ = false;
};

}  // namespace rv::detail
