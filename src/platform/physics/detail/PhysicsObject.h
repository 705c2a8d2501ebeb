// Engine-internal: what the world keeps for each collider and body, and the
// record hung on every Bullet collision object through its user pointer.
// Every Bullet shape's user pointer is the ColliderState it was built for.
#pragma once

#include "platform/physics/detail/ShapeDesc.h"
#include "platform/scene/Transform.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace rv {
class Collider;
class CharacterController;
class Rigidbody;
}  // namespace rv

namespace rv::detail {

class WorldImpl;
struct BodyState;
struct ColliderState;

enum class HomeKind : uint8_t {
    None,        // parked: its Rigidbody is disabled, or not yet placed
    Body,        // a child of its Rigidbody's shape
    Standalone,  // its own collision object (static colliders, triggers, meshes)
    Controller,  // a CharacterController's capsule
};

struct PhysicsObject {
    HomeKind kind = HomeKind::None;
    btCollisionObject* object = nullptr;
    ColliderState* single = nullptr;  // the one collider, unless a body has several
    BodyState* body = nullptr;        // the body this object is or belongs to
    const void* owner = nullptr;      // objects with the same owner never meet
    int layer = 0;
    bool trigger = false;
    bool movable = false;  // belongs to a Rigidbody or CharacterController
    bool dynamic = false;  // a non-kinematic Rigidbody
    bool collides = true;  // false for a body without enabled colliders
    bool inWorld = false;
};

// Both watch their transform: a move queues them for the next pose push.
struct ColliderState : TransformWatcher {
    void TransformMoved(Transform& moved) override;

    WorldImpl* world = nullptr;
    Collider* collider = nullptr;
    Transform* transform = nullptr;             // the collider's, kept: per-tick checks read it
    CharacterController* controller = nullptr;  // when the collider is one
    uint32_t id = 0;

    HomeKind home = HomeKind::None;
    BodyState* body = nullptr;  // the live body it belongs to (Body or owned Standalone)
    Rigidbody* attached = nullptr;
    CharacterController* ownerController = nullptr;
    bool needsResolve = true;
    // The ancestors and the owners' version its home was last checked
    // against: while both stay, the Rigidbody and CharacterController above
    // it are the same.
    std::vector<const Transform*> checkedChain;
    uint64_t checkedOwners = 0;
    bool shapeDirty = true;
    bool onBodyObject = false;  // on the same object as its Rigidbody

    ShapeDesc desc;
    Vec3 scale{1};
    float innerRadius = 0;
    uint64_t scaleVersion = 0;  // transform version `scale` was last compared at
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> triangles;

    // Standalone or controller collision object.
    PhysicsObject obj;
    std::unique_ptr<btCollisionObject> object;
    // Transform version at which the synced pose was last found current;
    // 0 when the synced pose was set some other way.
    uint64_t poseVersion = 0;
    Vec3 syncedPos{0};
    Quat syncedRot{1, 0, 0, 0};

    bool moved = false;  // its transform moved since its pose was last pushed

    // Child of a body's compound shape.
    int childIndex = -1;
    btTransform childLocal = btTransform::getIdentity();
};

struct BodyState : TransformWatcher {
    void TransformMoved(Transform& moved) override;

    // Laid out by use: what every step reads of every body (the record,
    // then the settings, flags and forces of the passes before and after
    // Bullet's step) fills the first two cache lines, the poses the
    // write-back compares come next, the rest after.
    PhysicsObject obj;
    std::unique_ptr<btRigidBody> body;
    // The settings the step reads and the body's transform, kept here so a
    // tick need not visit the Rigidbody component.
    float maxSpin = 0;  // rad/s
    bool freezeRotation = false;
    bool useGravity = true;
    bool moved = false;           // as for ColliderState
    bool poseRefused = false;     // its transform's pose was not finite at the last push
    int depth = 0;                // ancestors of its transform, for parents-first write-back
    Vec3 pendingTorque{0};        // N·m over the next step
    Vec3 pendingAngularAccel{0};  // rad/s² over the next step
    Vec3 preStepVelocity{0};      // velocity the solver saw, for contact reports

    Transform* transform = nullptr;
    WorldImpl* world = nullptr;
    Rigidbody* rb = nullptr;
    Vec3 syncedPos{0};
    Quat syncedRot{1, 0, 0, 0};
    uint64_t poseVersion = 0;  // as for ColliderState
    uint64_t order = 0;        // joining order, which pose pushes keep
    // Bullet's pose when the transform last matched it: a step that leaves
    // it so has nothing to write back.
    btTransform syncedBullet = btTransform::getIdentity();

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::vector<ColliderState*> colliders;  // solid colliders forming the shape
    bool shapeDirty = true;
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    Vec3 movePosition{0};
    Quat moveRotation{1, 0, 0, 0};
};

[[nodiscard]] inline PhysicsObject* ObjectOf(const btCollisionObject* o) {
    return o ? static_cast<PhysicsObject*>(o->getUserPointer()) : nullptr;
}

// The collider of `obj` that a contact or query hit; `childIndex` is the
// compound child index Bullet reports (ignored for single-shape objects).
[[nodiscard]] ColliderState* ResolveCollider(const PhysicsObject& obj, int childIndex);
// Whether the two objects may collide or report a trigger (layer matrix,
// owners, triggers need a moving side, solids need a dynamic side).
[[nodiscard]] bool PairAllowed(const PhysicsObject& a, const PhysicsObject& b);
// Layer of a collider's own object.
[[nodiscard]] int LayerOf(const ColliderState& st);

}  // namespace rv::detail
