// The bench arena (ArenaLayout.h) written directly against Bullet, with no
// engine layer: the game's world settings, static boxes, the zones as ghost
// objects checked for overlaps after the step, balls with continuous
// detection thrown without gravity, loose crates and the player on Bullet's
// kinematic character controller. Callers add their own bodies (characters,
// ragdolls) and their own contact scan.
//
// Bodies join the world in the order they are added, which shapes the
// solver's work: the static boxes, zones, balls and crates first, then the
// caller's bodies and the player in the order of the calls.
#pragma once

#include "ArenaLayout.h"
#include "RawBullet.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace rv::bench {

class RawArena {
public:
    struct Settings {
        float ballMass = 1;
        arena::ThrowPath throws;
        // Zones flagged static are left out of the per-step box updates.
        bool staticZones = true;
        // The broadphase pair filter, in place before the first body joins.
        btOverlapFilterCallback* pairFilter = nullptr;
    };

    explicit RawArena(const Settings& settings);
    // Bodies are taken out of the world here; remove any joints on them first.
    ~RawArena();
    RawArena(const RawArena&) = delete;
    RawArena& operator=(const RawArena&) = delete;

    // A body with the arena's sleeping thresholds and angular drag; static
    // for mass 0. It joins the world at once, with its user index already
    // set, so the pair filter sees it as its first pairs form.
    btRigidBody* AddBody(btCollisionShape* shape, float mass, const Vec3& at,
                         const Quat& rot = Quat(1, 0, 0, 0), int userIndex = -1);
    ShapeStore& shapes() { return shapes_; }
    void AddPlayer();

    // One tick, called in this order: the next ball thrown every few ticks,
    // the player's walk, the caller's drives, the step, the caller's contact
    // scan, then the zones' entries and the tick counted.
    void ThrowIfDue();
    void WalkPlayer();
    void Step();
    void EndTick();

    [[nodiscard]] int tick() const { return tick_; }
    [[nodiscard]] btDiscreteDynamicsWorld& world() { return world_; }
    [[nodiscard]] btCollisionDispatcher& dispatcher() { return dispatcher_; }

private:
    struct Zone {
        std::unique_ptr<btPairCachingGhostObject> ghost;
        std::vector<const btCollisionObject*> inside;
    };

    void AddZone(const arena::Box& z);
    void CheckZones();

    Settings settings_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btGhostPairCallback ghostCallback_;
    ShapeStore shapes_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<Zone> zones_;
    std::vector<btRigidBody*> balls_;
    std::unique_ptr<btCapsuleShape> playerShape_;
    std::unique_ptr<btPairCachingGhostObject> playerGhost_;
    std::unique_ptr<btKinematicCharacterController> player_;
    int tick_ = 0;
    int throws_ = 0;
    int entered_ = 0;
};

}  // namespace rv::bench
