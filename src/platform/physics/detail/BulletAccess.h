// Engine-internal: the Bullet objects behind the physics components, for
// engine layers built on them (the ragdoll's joints). Never for game code.
// A body's btRigidBody lives from Rigidbody::OnEnable to OnDisable and keeps
// its address while its shape or settings change; remove any constraint on
// it before the Rigidbody is disabled or destroyed (WorldListener.h gives the
// notice and a hook before each step).
#pragma once

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsObject.h"
#include "platform/physics/detail/WorldImpl.h"
#include "platform/physics/detail/WorldListener.h"

#include <btBulletDynamicsCommon.h>

namespace rv::detail {

[[nodiscard]] inline btDiscreteDynamicsWorld& BulletWorld(PhysicsWorld& world) {
    return world.impl().bullet();
}

// Null while the body is outside a world.
[[nodiscard]] inline btRigidBody* BulletBody(const Rigidbody& rb) {
    return rb.physicsState() ? rb.physicsState()->body.get() : nullptr;
}

// Parts of one ragdoll share a group so they never collide with each other.
// Applies while the body is in a world; reapply after it re-enters.
inline void SetCollisionGroup(Rigidbody& rb, const void* group) {
    if (BodyState* bs = rb.physicsState()) {
        bs->world->SetBodyGroup(*bs, group);
    }
}

}  // namespace rv::detail
