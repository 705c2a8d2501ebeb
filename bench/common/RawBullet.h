// Small pieces every raw-Bullet baseline shares: the conversions, the world
// settings the game's physics world uses, the damping a drag gives, the
// shape store and putting a thrown ball's gravity back.
//
// Units: metres, seconds, kilograms; Y up.
#pragma once

#include "platform/physics/PhysicsWorldDef.h"
#include "platform/physics/detail/BulletMath.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace rv::bench {

using detail::ToBt;
using detail::ToRv;

// Shapes outlive the bodies that use them; one store per scene.
using ShapeStore = std::vector<std::unique_ptr<btCollisionShape>>;

template <typename T, typename... Args>
btCollisionShape* AddShape(ShapeStore& store, Args... args) {
    store.push_back(std::make_unique<T>(args...));
    return store.back().get();
}

// The game's world settings, read from the same def as its physics world.
void UseGameWorldSettings(btDiscreteDynamicsWorld& world, const PhysicsWorldDef& def = {});

// A body's sleep thresholds as the game's world sets them.
void UseGameSleepThresholds(btRigidBody& body, const PhysicsWorldDef& def = {});

// Bullet scales velocity by (1 - d)^dt each step; this d gives 1 / (1 + drag dt).
[[nodiscard]] inline float DampingFor(float drag, float step) {
    return drag <= 0 ? 0 : 1 - std::pow(1 / (1 + drag * step), 1 / step);
}

// A ball thrown without gravity gets the world's gravity again.
inline void RestoreGravity(btRigidBody& body, const btDiscreteDynamicsWorld& world) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(world.getGravity());
}

}  // namespace rv::bench
