#include "RawBullet.h"

namespace rv::bench {
namespace {

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return ((a ? a->getFriction() : 0) + (b ? b->getFriction() : 0)) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return ((a ? a->getRestitution() : 0) + (b ? b->getRestitution() : 0)) * btScalar(0.5);
}

}  // namespace

void UseGameWorldSettings(btDiscreteDynamicsWorld& world) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    world.setApplySpeculativeContactRestitution(true);
    world.getSolverInfo().m_restitutionVelocityThreshold = 2;
    // Bullet's combine callbacks are global: every raw world in the run uses these.
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
}

}  // namespace rv::bench
