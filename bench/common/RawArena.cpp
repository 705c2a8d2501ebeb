/*
 * Builds the bench arena in a bare Bullet world and runs it a tick at a time. The constructor
 * fills the world in a fixed order: static boxes, zones, balls, crates; AddBody and AddPlayer
 * append to it later. Within a tick ThrowIfDue relaunches a ball, WalkPlayer sets the walk, Step
 * advances Bullet once and EndTick goes through the zones' pair lists and counts the tick. tick_
 * drives both the throws and the walk, so the calls of one tick must all come before EndTick.
 */
#include "RawArena.h"

#include <algorithm>

namespace rv::bench {

RawArena::RawArena(const Settings& settings)
    : settings_(settings),
      dispatcher_(&config_),
      world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    UseGameWorldSettings(world_);
    if (settings_.pairFilter) {
        world_.getPairCache()->setOverlapFilterCallback(settings_.pairFilter);
    }
    // Without this callback the broadphase would not fill the ghost objects' own pair lists, which
    // CheckZones reads and the character controller uses to get out of overlaps; it is set before
    // the first ghost joins.
    broadphase_.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback_);

    for (const arena::Box& b : arena::StaticBoxes()) {
        AddBody(AddShape<btBoxShape>(shapes_, ToBt(b.size * 0.5f)), 0, b.centre);
    }
    for (const arena::Box& z : arena::Zones()) {
        AddZone(z);
    }
    btCollisionShape* sphere = AddShape<btSphereShape>(shapes_, arena::kBallRadius);
    for (int i = 0; i < arena::kBalls; ++i) {
        btRigidBody* b = AddBody(sphere, settings_.ballMass, arena::BallRest(i));
        b->setCcdMotionThreshold(arena::kBallRadius * 0.5f);
        b->setCcdSweptSphereRadius(arena::kBallRadius * 0.9f);
        balls_.push_back(b);
    }
    btCollisionShape* crate = AddShape<btBoxShape>(shapes_, ToBt(Vec3(arena::kCrateSize * 0.5f)));
    for (int i = 0; i < arena::kCrates; ++i) {
        AddBody(crate, arena::kCrateMass, arena::CrateRest(i));
    }
}

// Bodies and ghosts are destroyed before world_, which is declared ahead of them, so they leave
// the world here while both sides still exist.
RawArena::~RawArena() {
    if (player_) {
        world_.removeAction(player_.get());
        world_.removeCollisionObject(playerGhost_.get());
    }
    for (auto& z : zones_) {
        world_.removeCollisionObject(z.ghost.get());
    }
    for (auto& b : bodies_) {
        world_.removeRigidBody(b.get());
    }
}

void RawArena::AddZone(const arena::Box& z) {
    auto ghost = std::make_unique<btPairCachingGhostObject>();
    ghost->setCollisionShape(AddShape<btBoxShape>(shapes_, ToBt(z.size * 0.5f)));
    ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(z.centre)));
    ghost->setCollisionFlags((settings_.staticZones ? btCollisionObject::CF_STATIC_OBJECT : 0) |
                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Static bodies are masked out, so with Bullet's own group and mask test a zone pairs with
    // balls and crates but not with the boxes, nor with the player, whose mask lacks the sensor
    // group.
    world_.addCollisionObject(ghost.get(), btBroadphaseProxy::SensorTrigger,
                              btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::StaticFilter);
    zones_.push_back({std::move(ghost), {}});
}

btRigidBody* RawArena::AddBody(btCollisionShape* shape, float mass, const Vec3& at, const Quat& rot,
                               int userIndex) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) {
        shape->calculateLocalInertia(mass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(btTransform(ToBt(rot), ToBt(at)));
    UseGameSleepThresholds(*body);
    body->setDamping(0, DampingFor(0.05f, arena::kStep));
    body->setUserIndex(userIndex);
    world_.addRigidBody(body.get());
    bodies_.push_back(std::move(body));
    return bodies_.back().get();
}

void RawArena::AddPlayer() {
    // The capsule's 1.0 is the length between its two sphere centres, so the whole is 1.0 + 2 *
    // 0.5 = 2 m tall; centred at 1.1 its foot starts 0.1 m above zero.
    playerShape_ = std::make_unique<btCapsuleShape>(0.5f, 1.0f);
    playerGhost_ = std::make_unique<btPairCachingGhostObject>();
    playerGhost_->setCollisionShape(playerShape_.get());
    playerGhost_->setWorldTransform(
        btTransform(btQuaternion::getIdentity(), btVector3(0, 1.1f, 5)));
    playerGhost_->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
    player_ = std::make_unique<btKinematicCharacterController>(
        playerGhost_.get(), playerShape_.get(), 0.3f, btVector3(0, 1, 0));
    world_.addCollisionObject(playerGhost_.get(), btBroadphaseProxy::CharacterFilter,
                              btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
    world_.addAction(player_.get());
}

void RawArena::ThrowIfDue() {
    if (tick_ % arena::kTicksPerThrow != 0) {
        return;
    }
    btRigidBody* b = balls_[static_cast<size_t>(throws_ % arena::kBalls)];
    btTransform t = b->getWorldTransform();
    t.setOrigin(ToBt(arena::ThrowOrigin(throws_, settings_.throws)));
    b->setWorldTransform(t);
    // Bullet's box for a moving body also covers its interpolation pose, so that pose moves first;
    // otherwise updateSingleAabb would stretch the box back to where the ball lay.
    b->setInterpolationWorldTransform(t);
    world_.updateSingleAabb(b);
    b->setLinearVelocity(
        ToBt(arena::ThrowDirection(throws_, settings_.throws) * arena::kThrowSpeed));
    b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(btVector3(0, 0, 0));
    b->activate(true);
    ++throws_;
}

void RawArena::WalkPlayer() {
    if (player_) {
        player_->setWalkDirection(ToBt(arena::PlayerStep(tick_)));
    }
}

void RawArena::Step() {
    // Zero substeps makes Bullet take the whole interval as one step, with no accumulator and no
    // interpolation.
    world_.stepSimulation(arena::kStep, 0, arena::kStep);
}

void RawArena::EndTick() {
    CheckZones();
    ++tick_;
}

void RawArena::CheckZones() {
    btManifoldArray manifolds;
    for (Zone& z : zones_) {
        std::vector<const btCollisionObject*> now;
        btBroadphasePairArray& pairs =
            z.ghost->getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            // getAllContactManifolds appends, so the array is emptied for each pair; resize(0)
            // keeps its storage.
            manifolds.resize(0);
            if (pairs[i].m_algorithm) {
                pairs[i].m_algorithm->getAllContactManifolds(manifolds);
            }
            for (int m = 0; m < manifolds.size(); ++m) {
                const btPersistentManifold* mf = manifolds[m];
                for (int p = 0; p < mf->getNumContacts(); ++p) {
                    if (mf->getContactPoint(p).getDistance() < 0) {
                        now.push_back(mf->getBody0() == z.ghost.get() ? mf->getBody1()
                                                                      : mf->getBody0());
                        break;
                    }
                }
            }
        }
        // Entries and exits are the differences; a game would call its handlers here.
        for (const btCollisionObject* o : now) {
            entered_ += std::find(z.inside.begin(), z.inside.end(), o) == z.inside.end() ? 1 : 0;
        }
        z.inside = std::move(now);
    }
}

}  // namespace rv::bench
