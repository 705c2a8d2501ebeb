// Engine-internal: a PhysicsWorldDef applied to a Bullet world, shared by the
// engine's world and the raw-Bullet baselines so both run the same tuning.
#pragma once

#include "platform/physics/PhysicsWorldDef.h"

#include <btBulletDynamicsCommon.h>

namespace rv::detail {

// Gravity, solver settings and the bounce threshold of `def`; boxes of
// sleeping and static objects left to be refreshed by hand; friction and
// bounce averaged over a pair. Bullet's combine rules are process-wide.
void ApplyWorldDef(btDiscreteDynamicsWorld& world, const PhysicsWorldDef& def);

// The sleep thresholds of `def` on one body.
void ApplySleepThresholds(btRigidBody& body, const PhysicsWorldDef& def);

// The def with its values made usable: finite gravity, non-negative
// thresholds, at least one solver pass. Logs what it had to change.
[[nodiscard]] PhysicsWorldDef Checked(const PhysicsWorldDef& def);

}  // namespace rv::detail
