/*
 * Repairs a world definition and writes it into Bullet. Checked returns a copy with unusable
 * numbers replaced, while ApplyWorldDef and ApplySleepThresholds write what they are given without
 * testing it, so a definition should pass through Checked first. The pair averages are installed
 * as Bullet's global callbacks and so reach worlds other than the one being set up.
 */
#include "platform/physics/detail/WorldSettings.h"

#include "platform/core/Log.h"
#include "platform/physics/detail/BulletMath.h"

#include <cmath>

namespace rv::detail {
namespace {

// Materials combine by averaging, as game developers expect.
// Bullet may pass null for an object that is not a rigid body.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    // A null side counts as 0 but the sum is still halved: 0.8 against null gives 0.4.
    return ((a ? a->getFriction() : 0) + (b ? b->getFriction() : 0)) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return ((a ? a->getRestitution() : 0) + (b ? b->getRestitution() : 0)) * btScalar(0.5);
}

void CheckThreshold(float& value, float fallback, const char* name) {
    // Negated so that NaN, which fails every comparison, is caught as well; zero passes.
    if (!(value >= 0) || !std::isfinite(value)) {
        LogWarning("physics: ", name, " of ", value, " must be finite and not negative; used ",
                   fallback);
        value = fallback;
    }
}

}  // namespace

PhysicsWorldDef Checked(const PhysicsWorldDef& def) {
    const PhysicsWorldDef defaults;
    PhysicsWorldDef out = def;
    if (!math::IsFinite(out.gravity)) {
        LogWarning("physics: gravity must be finite; used the default");
        out.gravity = defaults.gravity;
    }
    CheckThreshold(out.bounceThreshold, defaults.bounceThreshold, "bounce threshold");
    CheckThreshold(out.sleepLinear, defaults.sleepLinear, "linear sleep threshold");
    CheckThreshold(out.sleepAngular, defaults.sleepAngular, "angular sleep threshold");
    // Zero or negative counts rise to the minimum of 1, not to the default as the other values do.
    if (out.solverIterations < 1) {
        LogWarning("physics: ", out.solverIterations, " solver iterations; used 1");
        out.solverIterations = 1;
    }
    return out;
}

void ApplyWorldDef(btDiscreteDynamicsWorld& world, const PhysicsWorldDef& def) {
    world.setGravity(ToBt(def.gravity));
    // Sleeping and static objects are re-boxed by hand when they move.
    world.setForceUpdateAllAabbs(false);
    world.setApplySpeculativeContactRestitution(def.speculativeRestitution);
    btContactSolverInfo& solver = world.getSolverInfo();
    solver.m_restitutionVelocityThreshold = def.bounceThreshold;
    solver.m_numIterations = def.solverIterations;
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
}

void ApplySleepThresholds(btRigidBody& body, const PhysicsWorldDef& def) {
    body.setSleepingThresholds(def.sleepLinear, def.sleepAngular);
}

}  // namespace rv::detail
