// Engine-internal: the Bullet objects behind the physics components, for
// engine layers built on them (the ragdoll's joints). Never for game code.
// A body's btRigidBody lives from Rigidbody::OnEnable to OnDisable and keeps
// its address while its shape or settings change; remove any constraint on
// it before the Rigidbody is disabled or destroyed.
#pragma once

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsObject.h"
#include "platform/physics/detail/WorldImpl.h"

#include <btBulletDynamicsCommon.h>

namespace rv::detail {

[[nodiscard]] inline btDiscreteDynamicsWorld& BulletWorld(PhysicsWorld& world) {
    return world.impl().bullet();
}

// Null while the body is outside a world.
[[nodiscard]] inline btRigidBody* BulletBody(const Rigidbody& rb) {
    return rb.physicsState() ? rb.physicsState()->body.get() : nullptr;
}

}  // namespace rv::detail
