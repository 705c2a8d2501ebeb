// One physics tick of a large arena, through the engine layer and through
// raw Bullet calls, so the ratio shows what the layer costs.
//
// The arena: a 40 x 40 floor with four walls and six obstacles, 30 balls of
// which one is thrown every 0.1 s (flying without gravity until its first
// contact, as the game throws them), 10 loose boxes, a walking character
// capsule, 4 trigger zones, and N dynamic capsule bodies standing in for
// characters, walking in circles. Both versions use the same Bullet settings
// (continuous detection on the balls, speculative restitution, sleeping
// thresholds, no forced box updates). The raw version does what a game on
// raw Bullet would: it scans the manifolds for the first contact of thrown
// balls, checks its trigger ghosts for overlaps and drives Bullet's own
// kinematic character controller.
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/detail/BulletAccess.h"
#include "platform/scene/Scene.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace rv {
namespace {

constexpr float kStep = 0.02f;
constexpr int kBalls = 30;
constexpr int kBoxes = 10;
constexpr int kTicksPerThrow = 5;
constexpr float kThrowSpeed = 25;
constexpr float kBallRadius = 0.2f;
constexpr int kWarmUpTicks = 200;

struct BoxPlace {
    Vec3 centre;
    Vec3 size;
};

const std::vector<BoxPlace>& StaticBoxes() {
    static const std::vector<BoxPlace> boxes = {
        {{0, -0.5f, 0}, {40, 1, 40}},                                     // floor
        {{0, 1.5f, 20}, {40, 3, 0.5f}}, {{0, 1.5f, -20}, {40, 3, 0.5f}},  // walls
        {{20, 1.5f, 0}, {0.5f, 3, 40}}, {{-20, 1.5f, 0}, {0.5f, 3, 40}},
        {{-10, 1, -6}, {2, 2, 2}},      {{10, 1, -6}, {2, 2, 2}},  // obstacles
        {{-10, 1, 6}, {2, 2, 2}},       {{10, 1, 6}, {2, 2, 2}},
        {{0, 1, 12}, {4, 2, 1}},        {{0, 1, -12}, {4, 2, 1}},
    };
    return boxes;
}

const std::vector<BoxPlace>& Zones() {
    static const std::vector<BoxPlace> zones = {
        {{-16, 1, -16}, {4, 2, 4}},
        {{16, 1, -16}, {4, 2, 4}},
        {{-16, 1, 16}, {4, 2, 4}},
        {{16, 1, 16}, {4, 2, 4}},
    };
    return zones;
}

Vec3 BallRest(int i) {
    const int row = i / 6, column = i % 6;  // six balls to a row
    return {-7.5f + static_cast<float>(column) * 3.0f, kBallRadius,
            -3 + static_cast<float>(row) * 1.5f};
}
Vec3 BoxRest(int i) {
    return {-12 + i * 2.6f, 0.4f, 15};
}
Vec3 CapsuleStart(int i) {
    const float ring = 4.0f + static_cast<float>(i % 4) * 3.0f;
    const float a = static_cast<float>(i) * 2.399963f;  // golden angle
    return {ring * std::cos(a), 0.9f, ring * std::sin(a)};
}
// Walking in a circle about the arena's centre, 2 m/s.
Vec3 CircleVelocity(const Vec3& p) {
    const Vec3 flat(p.x, 0, p.z);
    const float len = glm::length(flat);
    return len > 1e-3f ? Vec3(-p.z, 0, p.x) * (2.0f / len) : Vec3(2, 0, 0);
}
Vec3 ThrowOrigin(int n) {
    return {-15.0f + static_cast<float>(n % 6) * 6.0f, 1.5f, -18};
}
Vec3 ThrowDirection(int n) {
    const float a = static_cast<float>(n) * 0.7f;
    return glm::normalize(Vec3(0.5f * std::sin(a), 0.05f, 1));
}
Vec3 PlayerStep(int tick) {
    const float a = static_cast<float>(tick) * 0.02f;
    return {0.1f * std::cos(a), 0, 0.1f * std::sin(a)};
}

// ------------------------------------------------------------ engine layer

class BallGravityOnContact : public Component {
public:
    void OnCollisionEnter(const Collision&) override { body->SetUseGravity(true); }
    Rigidbody* body = nullptr;
};

class EngineArena {
public:
    explicit EngineArena(int characters) {
        for (const BoxPlace& b : StaticBoxes()) {
            Box("Static", b.centre, b.size);
        }
        for (const BoxPlace& z : Zones()) {
            Box("Zone", z.centre, z.size)->GetComponent<BoxCollider>()->SetIsTrigger(true);
        }
        for (int i = 0; i < kBalls; ++i) {
            GameObject* go = scene_.CreateObject("Ball");
            go->transform()->SetPosition(BallRest(i));
            go->AddComponent<SphereCollider>()->SetRadius(kBallRadius);
            auto* rb = go->AddComponent<Rigidbody>();
            rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
            go->AddComponent<BallGravityOnContact>()->body = rb;
            balls_.push_back(rb);
        }
        for (int i = 0; i < kBoxes; ++i) {
            Box("Loose", BoxRest(i), Vec3(0.8f))->AddComponent<Rigidbody>()->SetMass(2);
        }
        for (int i = 0; i < characters; ++i) {
            GameObject* go = scene_.CreateObject("Character");
            go->transform()->SetPosition(CapsuleStart(i));
            auto* capsule = go->AddComponent<CapsuleCollider>();
            capsule->SetRadius(0.35f);
            capsule->SetHeight(1.8f);
            auto* rb = go->AddComponent<Rigidbody>();
            rb->SetMass(60);
            rb->SetFreezeRotation(true);
            characters_.push_back(rb);
        }
        GameObject* player = scene_.CreateObject("Player");
        player->transform()->SetPosition({0, 0.1f, 5});
        player_ = player->AddComponent<CharacterController>();
        player_->SetCenter({0, 1, 0});
    }

    void Tick() {
        if (tick_ % kTicksPerThrow == 0) {
            Rigidbody* rb = balls_[static_cast<size_t>(throws_ % kBalls)];
            rb->SetPosition(ThrowOrigin(throws_));
            rb->SetVelocity(ThrowDirection(throws_) * kThrowSpeed);
            rb->SetUseGravity(false);
            ++throws_;
        }
        for (Rigidbody* rb : characters_) {
            const Vec3 v = CircleVelocity(rb->position());
            rb->SetVelocity({v.x, rb->velocity().y, v.z});
        }
        player_->Move(PlayerStep(tick_) + Vec3(0, -0.12f, 0));
        physics_.PhysicsStep(kStep);
        ++tick_;
    }
    [[nodiscard]] btDiscreteDynamicsWorld& bullet() { return detail::BulletWorld(physics_); }

private:
    GameObject* Box(const char* name, const Vec3& centre, const Vec3& size) {
        GameObject* go = scene_.CreateObject(name);
        go->transform()->SetPosition(centre);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }

    Scene scene_;
    PhysicsWorld physics_;
    std::vector<Rigidbody*> balls_;
    std::vector<Rigidbody*> characters_;
    CharacterController* player_ = nullptr;
    int tick_ = 0;
    int throws_ = 0;
};

// --------------------------------------------------------------- raw Bullet

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return ((a ? a->getFriction() : 0) + (b ? b->getFriction() : 0)) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return ((a ? a->getRestitution() : 0) + (b ? b->getRestitution() : 0)) * btScalar(0.5);
}

class RawArena {
public:
    explicit RawArena(int characters)
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.setForceUpdateAllAabbs(false);
        world_.setApplySpeculativeContactRestitution(true);
        world_.getSolverInfo().m_restitutionVelocityThreshold = 2;
        gCalculateCombinedFrictionCallback = &AverageFriction;
        gCalculateCombinedRestitutionCallback = &AverageRestitution;
        broadphase_.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback_);

        for (const BoxPlace& b : StaticBoxes()) {
            AddBody(Shape<btBoxShape>(ToBt(b.size * 0.5f)), 0, b.centre);
        }
        for (const BoxPlace& z : Zones()) {
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            ghost->setCollisionShape(Shape<btBoxShape>(ToBt(z.size * 0.5f)));
            ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(z.centre)));
            ghost->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world_.addCollisionObject(
                ghost.get(), btBroadphaseProxy::SensorTrigger,
                btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::StaticFilter);
            zones_.push_back({std::move(ghost), {}});
        }
        btCollisionShape* sphere = Shape<btSphereShape>(kBallRadius);
        for (int i = 0; i < kBalls; ++i) {
            btRigidBody* b = AddBody(sphere, 1, BallRest(i));
            b->setCcdMotionThreshold(kBallRadius * 0.5f);
            b->setCcdSweptSphereRadius(kBallRadius * 0.9f);
            balls_.push_back(b);
        }
        btCollisionShape* crate = Shape<btBoxShape>(btVector3(0.4f, 0.4f, 0.4f));
        for (int i = 0; i < kBoxes; ++i) {
            AddBody(crate, 2, BoxRest(i));
        }
        btCollisionShape* capsule = Shape<btCapsuleShape>(0.35f, 1.8f - 0.7f);
        for (int i = 0; i < characters; ++i) {
            btRigidBody* b = AddBody(capsule, 60, CapsuleStart(i));
            b->setAngularFactor(0);
            characters_.push_back(b);
        }
        playerShape_ = std::make_unique<btCapsuleShape>(0.5f, 1.0f);
        playerGhost_ = std::make_unique<btPairCachingGhostObject>();
        playerGhost_->setCollisionShape(playerShape_.get());
        playerGhost_->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(0, 1.1f, 5)));
        playerGhost_->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        player_ = std::make_unique<btKinematicCharacterController>(
            playerGhost_.get(), playerShape_.get(), 0.3f, btVector3(0, 1, 0));
        world_.addCollisionObject(
            playerGhost_.get(), btBroadphaseProxy::CharacterFilter,
            btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
        world_.addAction(player_.get());
    }

    ~RawArena() {
        world_.removeAction(player_.get());
        world_.removeCollisionObject(playerGhost_.get());
        for (auto& z : zones_) {
            world_.removeCollisionObject(z.ghost.get());
        }
        for (auto& b : bodies_) {
            world_.removeRigidBody(b.get());
        }
    }

    void Tick() {
        if (tick_ % kTicksPerThrow == 0) {
            btRigidBody* b = balls_[static_cast<size_t>(throws_ % kBalls)];
            btTransform t = b->getWorldTransform();
            t.setOrigin(ToBt(ThrowOrigin(throws_)));
            b->setWorldTransform(t);
            b->setInterpolationWorldTransform(t);
            world_.updateSingleAabb(b);
            b->setLinearVelocity(ToBt(ThrowDirection(throws_) * kThrowSpeed));
            b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b->setGravity(btVector3(0, 0, 0));
            b->activate(true);
            ++throws_;
        }
        for (btRigidBody* b : characters_) {
            const btVector3& p = b->getWorldTransform().getOrigin();
            const Vec3 v = CircleVelocity({p.x(), p.y(), p.z()});
            b->setLinearVelocity(btVector3(v.x, b->getLinearVelocity().y(), v.z));
            b->activate(true);
        }
        player_->setWalkDirection(ToBt(PlayerStep(tick_)));
        world_.stepSimulation(kStep, 0, kStep);
        GravityOnFirstContact();
        CheckZones();
        ++tick_;
    }
    [[nodiscard]] btDiscreteDynamicsWorld& bullet() { return world_; }

private:
    struct Zone {
        std::unique_ptr<btPairCachingGhostObject> ghost;
        std::vector<const btCollisionObject*> inside;
    };

    static btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }

    template <typename T, typename... Args>
    btCollisionShape* Shape(Args... args) {
        shapes_.push_back(std::make_unique<T>(args...));
        return shapes_.back().get();
    }

    btRigidBody* AddBody(btCollisionShape* shape, float mass, const Vec3& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) {
            shape->calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(at)));
        body->setSleepingThresholds(0.1f, 0.1f);
        body->setDamping(0, 1 - std::pow(1 / (1 + 0.05f * kStep), 1 / kStep));
        world_.addRigidBody(body.get());
        bodies_.push_back(std::move(body));
        return bodies_.back().get();
    }

    void GravityOnFirstContact() {
        const int n = dispatcher_.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) {
                continue;
            }
            for (const btCollisionObject* o : {m->getBody0(), m->getBody1()}) {
                auto* b = const_cast<btRigidBody*>(btRigidBody::upcast(o));
                if (b && (b->getFlags() & BT_DISABLE_WORLD_GRAVITY)) {
                    b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
                    b->setGravity(world_.getGravity());
                }
            }
        }
    }

    void CheckZones() {
        btManifoldArray manifolds;
        for (Zone& z : zones_) {
            std::vector<const btCollisionObject*> now;
            btBroadphasePairArray& pairs =
                z.ghost->getOverlappingPairCache()->getOverlappingPairArray();
            for (int i = 0; i < pairs.size(); ++i) {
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
                entered_ +=
                    std::find(z.inside.begin(), z.inside.end(), o) == z.inside.end() ? 1 : 0;
            }
            z.inside = std::move(now);
        }
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btGhostPairCallback ghostCallback_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<Zone> zones_;
    std::vector<btRigidBody*> balls_;
    std::vector<btRigidBody*> characters_;
    std::unique_ptr<btCapsuleShape> playerShape_;
    std::unique_ptr<btPairCachingGhostObject> playerGhost_;
    std::unique_ptr<btKinematicCharacterController> player_;
    int tick_ = 0;
    int throws_ = 0;
    int entered_ = 0;
};

template <typename Arena>
void PhysicsTick(benchmark::State& state) {
    Arena arena(static_cast<int>(state.range(0)));
    for (int i = 0; i < kWarmUpTicks; ++i) {
        arena.Tick();
    }
    for (auto _ : state) {
        arena.Tick();
    }
    // The two versions should be doing the same simulation work.
    btDiscreteDynamicsWorld& w = arena.bullet();
    int awake = 0;
    for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
        const btCollisionObject* o = w.getCollisionObjectArray()[i];
        awake += !o->isStaticOrKinematicObject() && o->isActive() ? 1 : 0;
    }
    state.counters["awake"] = awake;
    state.counters["manifolds"] = w.getDispatcher()->getNumManifolds();
}

void EngineLayer(benchmark::State& state) {
    PhysicsTick<EngineArena>(state);
}
void RawBullet(benchmark::State& state) {
    PhysicsTick<RawArena>(state);
}

// Arg: extra character capsules.
BENCHMARK(EngineLayer)
    ->ArgName("characters")
    ->Arg(1)
    ->Arg(6)
    ->Arg(12)
    ->Arg(24)
    ->Arg(48)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(RawBullet)
    ->ArgName("characters")
    ->Arg(1)
    ->Arg(6)
    ->Arg(12)
    ->Arg(24)
    ->Arg(48)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace rv
