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
#include "../common/ArenaScene.h"
#include "../common/RawArena.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/BulletAccess.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

namespace rv::bench {
namespace {

constexpr int kWarmUpTicks = 200;
// Balls of 1 kg thrown from 1.5 m, rising a little.
constexpr float kBallMass = 1;
constexpr arena::ThrowPath kThrows{1.5f, 0.05f};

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

// ------------------------------------------------------------ engine layer

class EngineArena {
public:
    explicit EngineArena(int characters)
        : arena_(scene_, {.ballMass = kBallMass, .throws = kThrows}) {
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
        arena_.AddPlayer();
    }

    void Tick() {
        arena_.ThrowIfDue();
        for (Rigidbody* rb : characters_) {
            const Vec3 v = CircleVelocity(rb->position());
            rb->SetVelocity({v.x, rb->velocity().y, v.z});
        }
        arena_.MovePlayer();
        physics_.PhysicsStep(arena::kStep);
        arena_.NextTick();
    }
    [[nodiscard]] btDiscreteDynamicsWorld& bullet() { return detail::BulletWorld(physics_); }

private:
    Scene scene_;
    PhysicsWorld physics_;
    ArenaScene arena_;
    std::vector<Rigidbody*> characters_;
};

// --------------------------------------------------------------- raw Bullet

class RawArenaTick {
public:
    explicit RawArenaTick(int characters)
        : arena_({.ballMass = kBallMass, .throws = kThrows, .staticZones = true}) {
        btCollisionShape* capsule = AddShape<btCapsuleShape>(arena_.shapes(), 0.35f, 1.8f - 0.7f);
        for (int i = 0; i < characters; ++i) {
            btRigidBody* b = arena_.AddBody(capsule, 60, CapsuleStart(i));
            b->setAngularFactor(0);
            characters_.push_back(b);
        }
        arena_.AddPlayer();
    }

    void Tick() {
        arena_.ThrowIfDue();
        for (btRigidBody* b : characters_) {
            const Vec3 v = CircleVelocity(ToRv(b->getWorldTransform().getOrigin()));
            b->setLinearVelocity(btVector3(v.x, b->getLinearVelocity().y(), v.z));
            b->activate(true);
        }
        arena_.WalkPlayer();
        arena_.Step();
        GravityOnFirstContact();
        arena_.EndTick();
    }
    [[nodiscard]] btDiscreteDynamicsWorld& bullet() { return arena_.world(); }

private:
    // Any body without gravity that touches something gets it back.
    void GravityOnFirstContact() {
        btCollisionDispatcher& dispatcher = arena_.dispatcher();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) {
                continue;
            }
            for (const btCollisionObject* o : {m->getBody0(), m->getBody1()}) {
                auto* b = const_cast<btRigidBody*>(btRigidBody::upcast(o));
                if (b && (b->getFlags() & BT_DISABLE_WORLD_GRAVITY)) {
                    RestoreGravity(*b, arena_.world());
                }
            }
        }
    }

    RawArena arena_;
    std::vector<btRigidBody*> characters_;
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
    PhysicsTick<RawArenaTick>(state);
}

// Arg: extra character capsules.
void CharacterCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("characters")->Arg(1)->Arg(6)->Arg(12)->Arg(24)->Arg(48);
    b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(EngineLayer)->Apply(CharacterCounts);
BENCHMARK(RawBullet)->Apply(CharacterCounts);

}  // namespace
}  // namespace rv::bench
