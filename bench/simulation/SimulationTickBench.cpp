// One physics tick of a large arena with walking ragdoll puppets, through
// the engine layer and through raw Bullet and Detour calls, so the ratio
// shows what the layer costs.
//
// The arena: a 40 x 40 floor with walls and six obstacles, N puppets walking
// between random points with navigation agents, 30 balls of which one is
// thrown every 0.1 s (no gravity until the first contact, as the game throws
// them), 10 loose boxes, a character capsule walking in circles, 4 trigger
// zones. The engine version is the game's frame at 50 frames a second (one
// physics tick a frame: components' FixedUpdate, the navigation crowd, the
// puppets' drives, the step and its callbacks, then the puppets setting
// their bones). The raw version does the same work by hand: a raw dtCrowd on
// the same mesh, btRigidBody ragdolls with the same parts, joints and drive
// (MuscleDrive.h), the same balance rules fed by a manifold scan, the balls'
// first contacts, ghost triggers, Bullet's kinematic character controller,
// and the bone poses from the bodies.
//
// Counters: p50 and p99 of single ticks in microseconds (timed one by one).
// BM_LayerOverRaw runs both arenas tick by tick in turn (so machine load hits
// both alike) and reports the layer's median and p99 over the raw median.
#include "../common/ArenaScene.h"
#include "../common/Percentile.h"
#include "../common/RawArena.h"
#include "../common/RawPuppet.h"
#include "../common/TickClock.h"
#include "platform/app/Engine.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshBuildInput.h"
#include "platform/navigation/NavMeshService.h"
#include "platform/navigation/detail/NavMeshData.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/BehaviourPuppet.h"
#include "platform/ragdoll/HumanoidPuppet.h"
#include "platform/ragdoll/PuppetMaster.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Scene.h"

#include <DetourCrowd.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rv::bench {
namespace {

using arena::kStep;
// Balls of 8 kg thrown level from 1.3 m.
constexpr float kBallMass = 8;
constexpr arena::ThrowPath kThrows{1.3f, 0.0f};
constexpr float kWalkSpeed = 1.4f;
constexpr float kArrived = 1.0f;
constexpr int kEnemyLayer = 9;
constexpr int kWarmUpTicks = 150;
// Balance losses over a run, to check both versions see alike play.
int gKnockdowns = 0;

// ------------------------------------------------------------- the layout

NavMeshBuildInput ArenaGeometry() {
    NavMeshBuildInput in;
    for (const arena::Box& b : arena::StaticBoxes()) {
        in.AddBox(Mat4(1), b.centre, b.size, NavMeshArea::Walkable);
    }
    return in;
}

Vec3 PuppetStart(int i) {
    const float ring = 4.0f + static_cast<float>(i % 4) * 3.5f;
    const float a = static_cast<float>(i) * 2.399963f;  // golden angle
    return {ring * std::cos(a), 0, ring * std::sin(a)};
}
// The k-th walk target of puppet i: the same sequence in both versions.
Vec3 WalkTarget(int i, int k) {
    uint32_t h = static_cast<uint32_t>(i) * 2654435761u ^ static_cast<uint32_t>(k) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const float u = static_cast<float>(h & 0xFFFF) / 65535.0f;
    const float v = static_cast<float>(h >> 16) / 65535.0f;
    return {-17 + 34 * u, 0, -17 + 34 * v};
}
float Flat(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

// ------------------------------------------------------------ engine layer

// What the game's components do each tick: throws, agents' destinations,
// the player's move.
class Director : public Component {
public:
    void FixedUpdate() override {
        arena->ThrowIfDue();
        for (size_t i = 0; i < agents.size(); ++i) {
            NavMeshAgent* a = agents[i];
            if (!a->hasPath() || Flat(a->transform()->position(), targets[i]) < kArrived) {
                targets[i] = WalkTarget(static_cast<int>(i), ++legs[i]);
                a->SetDestination(targets[i]);
            }
        }
        arena->MovePlayer();
        arena->NextTick();
    }

    ArenaScene* arena = nullptr;
    std::vector<NavMeshAgent*> agents;
    std::vector<Vec3> targets;
    std::vector<int> legs;
};

class EngineArena {
public:
    explicit EngineArena(int puppets) {
        std::string error;
        if (!engine_.Open(error)) {
            std::abort();  // headless services always open
        }
        engine_.navigation()->Build(ArenaGeometry());
        arena_.emplace(scene_, ArenaScene::Settings{.ballMass = kBallMass, .throws = kThrows});
        director_ = scene_.CreateObject("Director")->AddComponent<Director>();
        director_->arena = &*arena_;
        PuppetSetup setup;
        setup.layer = kEnemyLayer;
        for (int i = 0; i < puppets; ++i) {
            HumanoidPuppet h = BuildHumanoidPuppet(scene_, "Enemy", PuppetStart(i), 0, setup);
            h.behaviour->onLoseBalance.AddListener([] { ++gKnockdowns; });
            auto* agent = h.character->AddComponent<NavMeshAgent>();
            agent->speed = kWalkSpeed;
            director_->agents.push_back(agent);
            director_->targets.push_back(PuppetStart(i));
            director_->legs.push_back(0);
            puppets_.push_back(h.puppet);
        }
        arena_->AddPlayer();
    }
    void Tick() { loop_.RunFrame(kStep); }
    [[nodiscard]] int down() const {
        int n = 0;
        for (const PuppetMaster* p : puppets_) {
            n += p->pelvis() && p->pelvis()->position().y < 0.6f ? 1 : 0;
        }
        return n;
    }

private:
    // Navigation and physics: the simulation alone.
    static EngineDef Def() {
        EngineDef def = EngineDef::Bare();
        def.navigation = true;
        def.physics = true;
        return def;
    }

    Engine engine_{Def()};
    Scene& scene_ = engine_.scene();
    FrameLoop& loop_ = engine_.loop();
    std::optional<ArenaScene> arena_;
    Director* director_ = nullptr;
    std::vector<PuppetMaster*> puppets_;
};

// -------------------------------------------------------- raw Bullet, Detour

// Parts of one ragdoll (same user index) never meet.
class RagdollFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) {
            return false;
        }
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return a->getUserIndex() < 0 || a->getUserIndex() != b->getUserIndex();
    }
};

// One raw ragdoll: the puppet's bodies and drive, its agent, the balance
// rules and the drawn pose.
struct RawRagdoll {
    RawPuppet puppet;
    std::array<Vec3, kBoneCount> bonePos{};  // the drawn pose
    std::array<Quat, kBoneCount> boneRot{};
    int agent = -1;
    int balance = 0;  // 0 balanced, 1 unpinned, 2 getting up
    float unpinned = 0;
};

class RawArenaTick {
public:
    // Its zones are not flagged static, as this baseline was measured.
    explicit RawArenaTick(int puppets)
        : arena_({.ballMass = kBallMass,
                  .throws = kThrows,
                  .staticZones = false,
                  .pairFilter = &filter_}) {
        arena_.AddPlayer();
        std::string error;
        mesh_ = detail::BuildNavMeshData(ArenaGeometry(), NavMeshSettings{}, error);
        crowd_.reset(dtAllocCrowd());
        crowd_->init(std::max(puppets, 1), 0.8f, mesh_->navMesh.get());
        crowd_->getEditableFilter(0)->setIncludeFlags(detail::kWalkFlag);
        for (int i = 0; i < puppets; ++i) {
            AddRagdoll(i);
        }
    }

    ~RawArenaTick() {
        for (RawRagdoll& r : ragdolls_) {
            r.puppet.RemoveJoints(arena_.world());
        }
    }
    RawArenaTick(const RawArenaTick&) = delete;
    RawArenaTick& operator=(const RawArenaTick&) = delete;

    void Tick() {
        arena_.ThrowIfDue();
        Retarget();
        arena_.WalkPlayer();
        crowd_->update(kStep, nullptr);
        const btVector3 gravity = arena_.world().getGravity();
        for (RawRagdoll& r : ragdolls_) {
            Balance(r);
            FollowAgent(r);
            r.puppet.Drive(nullptr, gravity);
        }
        arena_.Step();
        ScanContacts();
        arena_.EndTick();
        for (RawRagdoll& r : ragdolls_) {
            DrawnPose(r);
        }
    }

    [[nodiscard]] int down() const {
        int n = 0;
        for (const RawRagdoll& r : ragdolls_) {
            n += r.puppet.parts[0]->getWorldTransform().getOrigin().y() < 0.6f ? 1 : 0;
        }
        return n;
    }

private:
    struct DetourCrowdDeleter {
        void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
    };

    // ------------------------------------------------------------ ragdolls

    void AddRagdoll(int index) {
        RawRagdoll& r = ragdolls_.emplace_back();
        r.puppet.root = PuppetStart(index);
        // This baseline was measured with the last target velocities kept
        // after getting up.
        r.puppet.freshTargetsStill = false;
        r.puppet.Build(
            partShapes_, nullptr,
            [&](int, btCollisionShape* shape, float mass, const Vec3& at, const Quat& rot) {
                return arena_.AddBody(shape, mass, at, rot, index);
            },
            arena_.world());
        const Vec3 start = r.puppet.root;
        const float ext[3] = {1, 1.8f, 1};
        dtPolyRef ref = 0;
        float onMesh[3];
        mesh_->query->findNearestPoly(&start[0], ext, &mesh_->filter, &ref, onMesh);
        dtCrowdAgentParams params{};
        params.radius = 0.4f;
        params.height = 1.8f;
        params.maxAcceleration = 8;
        params.maxSpeed = kWalkSpeed;
        params.collisionQueryRange = params.radius * 12;
        params.pathOptimizationRange = params.radius * 30;
        params.separationWeight = 2;
        params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                             DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE;
        r.agent = crowd_->addAgent(onMesh, &params);
        targets_.push_back(start);
        legs_.push_back(0);
    }

    void Retarget() {
        const float ext[3] = {1, 1.8f, 1};
        for (size_t i = 0; i < ragdolls_.size(); ++i) {
            const dtCrowdAgent* ag = crowd_->getAgent(ragdolls_[i].agent);
            const Vec3 at(ag->npos[0], ag->npos[1], ag->npos[2]);
            if (ag->targetState == DT_CROWDAGENT_TARGET_NONE || Flat(at, targets_[i]) < kArrived) {
                targets_[i] = WalkTarget(static_cast<int>(i), ++legs_[i]);
                dtPolyRef ref = 0;
                float onMesh[3];
                mesh_->query->findNearestPoly(&targets_[i][0], ext, &mesh_->filter, &ref, onMesh);
                if (ref) {
                    crowd_->requestMoveTarget(ragdolls_[i].agent, ref, onMesh);
                }
            }
        }
    }

    // The agent carries the root and turns it to face its way (120 °/s).
    void FollowAgent(RawRagdoll& r) {
        const dtCrowdAgent* ag = crowd_->getAgent(r.agent);
        RawPuppet& p = r.puppet;
        p.root = Vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
        const Vec3 v(ag->vel[0], 0, ag->vel[2]);
        if (glm::length(v) > 0.1f) {
            const float want = std::atan2(v.x, v.z) * math::kRad2Deg;
            const float turn = std::clamp(math::DeltaAngle(p.yaw, want), -120 * kStep, 120 * kStep);
            p.yaw += turn;
        }
    }

    void Balance(RawRagdoll& r) {
        switch (r.balance) {
            case 0:
                for (float& p : r.puppet.pins) {
                    p = std::min(1.0f, p + kStep);
                }
                if (r.puppet.hasTargets &&
                    glm::length(ToRv(r.puppet.parts[0]->getWorldTransform().getOrigin()) -
                                r.puppet.targetPos[0]) > 0.7f) {
                    LoseBalance(r);
                }
                break;
            case 1: {
                r.unpinned += kStep;
                const bool still = r.puppet.parts[0]->getLinearVelocity().length() < 0.5f;
                if (r.unpinned >= 2 && (still || r.unpinned >= 6)) {
                    r.balance = 2;  // up where the pelvis lies
                    const btVector3 p = r.puppet.parts[0]->getWorldTransform().getOrigin();
                    float to[3] = {p.x(), 0, p.z()};
                    const float ext[3] = {1, 1.8f, 1};
                    dtPolyRef ref = 0;
                    float onMesh[3];
                    mesh_->query->findNearestPoly(to, ext, &mesh_->filter, &ref, onMesh);
                    crowd_->removeAgent(r.agent);
                    dtCrowdAgentParams params = crowd_->getAgent(r.agent)->params;
                    r.agent = crowd_->addAgent(onMesh, &params);
                    r.puppet.hasTargets = false;
                }
                break;
            }
            default: {
                bool done = true;
                for (float& p : r.puppet.pins) {
                    p = std::min(1.0f, p + kStep);
                    done = done && p >= 1;
                }
                r.puppet.muscle = std::min(1.0f, r.puppet.muscle + kStep);
                if (done) {
                    r.balance = 0;
                    r.puppet.muscle = 1;
                }
                break;
            }
        }
    }

    static void LoseBalance(RawRagdoll& r) {
        ++gKnockdowns;
        r.balance = 1;
        r.unpinned = 0;
        r.puppet.pins.fill(0);
        r.puppet.muscle = 0.3f;
    }

    // Bones from the bodies, as the puppet sets them for drawing.
    static void DrawnPose(RawRagdoll& r) {
        for (int m = 0; m < kMuscleCount; ++m) {
            const MuscleDef& d = MuscleLayout()[static_cast<size_t>(m)];
            const btTransform& t = r.puppet.parts[static_cast<size_t>(m)]->getWorldTransform();
            const size_t bone = static_cast<size_t>(BoneIndex(d.bone));
            r.boneRot[bone] = ToRv(t.getRotation());
            r.bonePos[bone] = ToRv(t.getOrigin()) - r.boneRot[bone] * d.center;
        }
    }

    // New contacts: thrown balls get their gravity, ragdoll parts struck by
    // a body are unpinned by the velocity change.
    void ScanContacts() {
        touching_.clear();
        btCollisionDispatcher& dispatcher = arena_.dispatcher();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) {
                continue;
            }
            const auto* a = btRigidBody::upcast(m->getBody0());
            const auto* b = btRigidBody::upcast(m->getBody1());
            const void* pa = a;
            const void* pb = b;
            const std::pair<const void*, const void*> key =
                std::less<>()(pa, pb) ? std::pair(pa, pb) : std::pair(pb, pa);
            touching_.push_back(key);
            if (std::binary_search(touchedBefore_.begin(), touchedBefore_.end(), key)) {
                continue;
            }
            for (const btRigidBody* o : {a, b}) {
                auto* body = const_cast<btRigidBody*>(o);
                if (body && (body->getFlags() & BT_DISABLE_WORLD_GRAVITY)) {
                    RestoreGravity(*body, arena_.world());
                }
            }
            Struck(a, b, *m);
            Struck(b, a, *m);
        }
        std::sort(touching_.begin(), touching_.end());
        touching_.swap(touchedBefore_);
    }

    void Struck(const btRigidBody* part, const btRigidBody* other, const btPersistentManifold& m) {
        if (!part || !other || part->getUserIndex() < 0 || other->getInvMass() <= 0) {
            return;
        }
        RawRagdoll& r = ragdolls_[static_cast<size_t>(part->getUserIndex())];
        if (r.balance == 1) {
            return;
        }
        const btVector3 rel = other->getLinearVelocity() - part->getLinearVelocity();
        const btScalar closing = std::abs(rel.dot(m.getContactPoint(0).m_normalWorldOnB));
        const btScalar mo = 1 / other->getInvMass();
        const btScalar mp = 1 / part->getInvMass();
        if (closing * mo / (mo + mp) / 4 >= 1) {
            LoseBalance(r);
        }
    }

    // Declared before the arena: the filter sees its first bodies, and the
    // shapes outlive them.
    RagdollFilter filter_;
    RawPuppet::Shapes partShapes_;
    RawArena arena_;
    std::vector<RawRagdoll> ragdolls_;
    std::vector<Vec3> targets_;
    std::vector<int> legs_;
    std::unique_ptr<detail::NavMeshData> mesh_;
    std::unique_ptr<dtCrowd, DetourCrowdDeleter> crowd_;
    std::vector<std::pair<const void*, const void*>> touching_, touchedBefore_;
};

// ------------------------------------------------------------- measuring

template <typename Arena>
void SimulationTick(benchmark::State& state) {
    gKnockdowns = 0;
    Arena arena(static_cast<int>(state.range(0)));
    for (int i = 0; i < kWarmUpTicks; ++i) {
        arena.Tick();
    }
    std::vector<double> ticks;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        arena.Tick();
        ticks.push_back(Micros(Clock::now() - t0));
    }
    state.counters["p50_us"] = Percentile(ticks, 0.5);
    state.counters["p99_us"] = Percentile(ticks, 0.99);
    state.counters["down"] = arena.down();  // puppets lying at the end
    state.counters["knockdowns"] = gKnockdowns;
}

void EngineLayer(benchmark::State& state) {
    SimulationTick<EngineArena>(state);
}
void RawBulletDetour(benchmark::State& state) {
    SimulationTick<RawArenaTick>(state);
}

// Both arenas, one tick of each in turn.
void LayerOverRaw(benchmark::State& state) {
    const int puppets = static_cast<int>(state.range(0));
    RawArenaTick raw(puppets);
    EngineArena engine(puppets);
    for (int i = 0; i < kWarmUpTicks; ++i) {
        raw.Tick();
        engine.Tick();
    }
    std::vector<double> rawTicks, engineTicks;
    for (auto _ : state) {
        auto t0 = Clock::now();
        raw.Tick();
        auto t1 = Clock::now();
        engine.Tick();
        auto t2 = Clock::now();
        rawTicks.push_back(Micros(t1 - t0));
        engineTicks.push_back(Micros(t2 - t1));
    }
    const double rawMedian = Percentile(rawTicks, 0.5);
    state.counters["raw_p50_us"] = rawMedian;
    state.counters["layer_p50_us"] = Percentile(engineTicks, 0.5);
    state.counters["layer_p99_us"] = Percentile(engineTicks, 0.99);
    state.counters["median_ratio"] = Percentile(engineTicks, 0.5) / rawMedian;
    state.counters["p99_over_raw_median"] = Percentile(engineTicks, 0.99) / rawMedian;
}

void PuppetCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("puppets")->Arg(1)->Arg(6)->Arg(12)->Arg(24)->Arg(48);
    b->Unit(benchmark::kMicrosecond)->Iterations(1000)->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(EngineLayer)->Apply(PuppetCounts);
BENCHMARK(RawBulletDetour)->Apply(PuppetCounts);
BENCHMARK(LayerOverRaw)
    ->ArgName("puppets")
    ->Arg(12)
    ->Arg(48)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

}  // namespace
}  // namespace rv::bench
