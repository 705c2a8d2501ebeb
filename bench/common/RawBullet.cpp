/*
 * Passes both calls on to the physics platform's own helpers, so raw worlds take their settings
 * from there.
 */
#include "RawBullet.h"

#include "platform/physics/detail/WorldSettings.h"

namespace rv::bench {

void UseGameWorldSettings(btDiscreteDynamicsWorld& world, const PhysicsWorldDef& def) {
    detail::ApplyWorldDef(world, def);
}

void UseGameSleepThresholds(btRigidBody& body, const PhysicsWorldDef& def) {
    detail::ApplySleepThresholds(body, def);
}

}  // namespace rv::bench
