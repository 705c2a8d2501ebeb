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
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshBuildInput.h"
#include "platform/navigation/NavMeshService.h"
#include "platform/navigation/detail/NavMeshData.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ragdoll/BehaviourPuppet.h"
#include "platform/ragdoll/HumanoidPuppet.h"
#include "platform/ragdoll/MuscleLayout.h"
#include "platform/ragdoll/PuppetMaster.h"
#include "platform/ragdoll/detail/MuscleDrive.h"
#include "platform/scene/Scene.h"
#include "platform/time/FrameLoop.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <DetourCrowd.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rv {
namespace {

constexpr float kStep = 0.02f;
constexpr int kBalls = 30;
constexpr int kBoxes = 10;
constexpr int kTicksPerThrow = 5;
constexpr float kThrowSpeed = 25;
constexpr float kBallRadius = 0.2f;
constexpr float kBallMass = 8;
constexpr float kWalkSpeed = 1.4f;
constexpr float kArrived = 1.0f;
constexpr int kEnemyLayer = 9;
constexpr int kWarmUpTicks = 150;
// Balance losses over a run, to check both versions see alike play.
int gKnockdowns = 0;

// ------------------------------------------------------------- the layout

struct BoxSpec {
    Vec3 centre;
    Vec3 size;
};

const std::vector<BoxSpec>& StaticBoxes() {
    static const std::vector<BoxSpec> boxes = {
        {{0, -0.5f, 0}, {40, 1, 40}},                                     // floor
        {{0, 1.5f, 20}, {40, 3, 0.5f}}, {{0, 1.5f, -20}, {40, 3, 0.5f}},  // walls
        {{20, 1.5f, 0}, {0.5f, 3, 40}}, {{-20, 1.5f, 0}, {0.5f, 3, 40}},
        {{-10, 1, -6}, {2, 2, 2}},      {{10, 1, -6}, {2, 2, 2}},  // obstacles
        {{-10, 1, 6}, {2, 2, 2}},       {{10, 1, 6}, {2, 2, 2}},
        {{0, 1, 12}, {4, 2, 1}},        {{0, 1, -12}, {4, 2, 1}},
    };
    return boxes;
}

const std::vector<BoxSpec>& Zones() {
    static const std::vector<BoxSpec> zones = {
        {{-16, 1, -16}, {4, 2, 4}},
        {{16, 1, -16}, {4, 2, 4}},
        {{-16, 1, 16}, {4, 2, 4}},
        {{16, 1, 16}, {4, 2, 4}},
    };
    return zones;
}

NavMeshBuildInput ArenaGeometry() {
    NavMeshBuildInput in;
    for (const BoxSpec& b : StaticBoxes()) {
        in.AddBox(Mat4(1), b.centre, b.size, NavMeshArea::Walkable);
    }
    return in;
}

Vec3 BallRest(int i) {
    return {-7.5f + static_cast<float>(i % 6) * 3.0f, kBallRadius,
            -3 + static_cast<float>(i / 6) * 1.5f};
}
Vec3 BoxRest(int i) {
    return {-12 + static_cast<float>(i) * 2.6f, 0.4f, 15};
}
Vec3 ThrowOrigin(int n) {
    return {-15.0f + static_cast<float>(n % 6) * 6.0f, 1.3f, -18};
}
Vec3 ThrowDirection(int n) {
    const float a = static_cast<float>(n) * 0.7f;
    return glm::normalize(Vec3(0.5f * std::sin(a), 0.0f, 1));
}
Vec3 PlayerStep(int tick) {
    const float a = static_cast<float>(tick) * 0.02f;
    return {0.1f * std::cos(a), 0, 0.1f * std::sin(a)};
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

class BallGravityOnContact : public Component {
public:
    void OnCollisionEnter(const Collision&) override { body->SetUseGravity(true); }
    Rigidbody* body = nullptr;
};

// What the game's components do each tick: throws, agents' destinations,
// the player's move.
class Director : public Component {
public:
    void FixedUpdate() override {
        if (tick % kTicksPerThrow == 0) {
            Rigidbody* rb = balls[static_cast<size_t>(throws % kBalls)];
            rb->SetPosition(ThrowOrigin(throws));
            rb->SetVelocity(ThrowDirection(throws) * kThrowSpeed);
            rb->SetUseGravity(false);
            ++throws;
        }
        for (size_t i = 0; i < agents.size(); ++i) {
            NavMeshAgent* a = agents[i];
            if (!a->hasPath() || Flat(a->transform()->position(), targets[i]) < kArrived) {
                targets[i] = WalkTarget(static_cast<int>(i), ++legs[i]);
                a->SetDestination(targets[i]);
            }
        }
        player->Move(PlayerStep(tick) + Vec3(0, -0.12f, 0));
        ++tick;
    }

    std::vector<Rigidbody*> balls;
    std::vector<NavMeshAgent*> agents;
    std::vector<Vec3> targets;
    std::vector<int> legs;
    CharacterController* player = nullptr;
    int tick = 0;
    int throws = 0;
};

class EngineArena {
public:
    explicit EngineArena(int puppets) : loop_(scene_) {
        loop_.AddService(&nav_);
        physics_.Install(loop_);
        for (const BoxSpec& b : StaticBoxes()) {
            Box("Static", b.centre, b.size);
        }
        nav_.Build(ArenaGeometry());
        for (const BoxSpec& z : Zones()) {
            Box("Zone", z.centre, z.size)->GetComponent<BoxCollider>()->SetIsTrigger(true);
        }
        director_ = scene_.CreateObject("Director")->AddComponent<Director>();
        for (int i = 0; i < kBalls; ++i) {
            GameObject* go = scene_.CreateObject("Ball");
            go->transform()->SetPosition(BallRest(i));
            go->AddComponent<SphereCollider>()->SetRadius(kBallRadius);
            auto* rb = go->AddComponent<Rigidbody>();
            rb->SetMass(kBallMass);
            rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
            go->AddComponent<BallGravityOnContact>()->body = rb;
            director_->balls.push_back(rb);
        }
        for (int i = 0; i < kBoxes; ++i) {
            Box("Loose", BoxRest(i), Vec3(0.8f))->AddComponent<Rigidbody>()->SetMass(2);
        }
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
        GameObject* player = scene_.CreateObject("Player");
        player->transform()->SetPosition({0, 0.1f, 5});
        director_->player = player->AddComponent<CharacterController>();
        director_->player->SetCenter({0, 1, 0});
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
    GameObject* Box(const char* name, const Vec3& centre, const Vec3& size) {
        GameObject* go = scene_.CreateObject(name);
        go->transform()->SetPosition(centre);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }

    Scene scene_;
    FrameLoop loop_;
    NavMeshService nav_;
    PhysicsWorld physics_;
    Director* director_ = nullptr;
    std::vector<PuppetMaster*> puppets_;
};

// -------------------------------------------------------- raw Bullet, Detour

btVector3 Bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
btQuaternion Bt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Vec3 Rv(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quat Rv(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return ((a ? a->getFriction() : 0) + (b ? b->getFriction() : 0)) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return ((a ? a->getRestitution() : 0) + (b ? b->getRestitution() : 0)) * btScalar(0.5);
}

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

// One raw ragdoll: the puppet's parts, joints, drive and balance rules.
struct RawRagdoll {
    std::array<btRigidBody*, kMuscleCount> parts{};
    std::array<std::unique_ptr<btGeneric6DofSpring2Constraint>, kMuscleCount> joints;
    std::array<int, kMuscleCount> limp{};
    std::array<Vec3, kMuscleCount> targetPos{};
    std::array<Quat, kMuscleCount> targetRot{};
    std::array<Vec3, kMuscleCount> targetVel{};
    std::array<Vec3, kMuscleCount> targetSpin{};
    std::array<float, kMuscleCount> pins{};
    std::array<Vec3, kBoneCount> bonePos{};  // the drawn pose
    std::array<Quat, kBoneCount> boneRot{};
    Vec3 root{0};
    float yaw = 0;
    int agent = -1;
    int balance = 0;  // 0 balanced, 1 unpinned, 2 getting up
    float unpinned = 0;
    float muscle = 1;
    bool hasTargets = false;
};

class RawArena {
public:
    explicit RawArena(int puppets)
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.setForceUpdateAllAabbs(false);
        world_.setApplySpeculativeContactRestitution(true);
        world_.getSolverInfo().m_restitutionVelocityThreshold = 2;
        gCalculateCombinedFrictionCallback = &AverageFriction;
        gCalculateCombinedRestitutionCallback = &AverageRestitution;
        world_.getPairCache()->setOverlapFilterCallback(&filter_);
        broadphase_.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback_);

        for (const BoxSpec& b : StaticBoxes()) {
            AddBody(Shape<btBoxShape>(Bt(b.size * 0.5f)), 0, b.centre);
        }
        for (const BoxSpec& z : Zones()) {
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            ghost->setCollisionShape(Shape<btBoxShape>(Bt(z.size * 0.5f)));
            ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(z.centre)));
            ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world_.addCollisionObject(
                ghost.get(), btBroadphaseProxy::SensorTrigger,
                btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::StaticFilter);
            zones_.push_back({std::move(ghost), {}});
        }
        btCollisionShape* sphere = Shape<btSphereShape>(kBallRadius);
        for (int i = 0; i < kBalls; ++i) {
            btRigidBody* b = AddBody(sphere, kBallMass, BallRest(i));
            b->setCcdMotionThreshold(kBallRadius * 0.5f);
            b->setCcdSweptSphereRadius(kBallRadius * 0.9f);
            balls_.push_back(b);
        }
        btCollisionShape* crate = Shape<btBoxShape>(btVector3(0.4f, 0.4f, 0.4f));
        for (int i = 0; i < kBoxes; ++i) {
            AddBody(crate, 2, BoxRest(i));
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

        std::string error;
        mesh_ = detail::BuildNavMeshData(ArenaGeometry(), NavMeshSettings{}, error);
        crowd_.reset(dtAllocCrowd());
        crowd_->init(std::max(puppets, 1), 0.8f, mesh_->navMesh.get());
        crowd_->getEditableFilter(0)->setIncludeFlags(detail::kWalkFlag);
        MakeLayoutShapes();
        for (int i = 0; i < puppets; ++i) {
            AddRagdoll(i);
        }
    }

    ~RawArena() {
        world_.removeAction(player_.get());
        world_.removeCollisionObject(playerGhost_.get());
        for (auto& z : zones_) {
            world_.removeCollisionObject(z.ghost.get());
        }
        for (auto& r : ragdolls_) {
            for (auto& j : r.joints) {
                if (j) {
                    world_.removeConstraint(j.get());
                }
            }
        }
        for (auto& b : bodies_) {
            world_.removeRigidBody(b.get());
        }
    }

    void Tick() {
        if (tick_ % kTicksPerThrow == 0) {
            Throw();
        }
        Retarget();
        player_->setWalkDirection(Bt(PlayerStep(tick_)));
        crowd_->update(kStep, nullptr);
        for (RawRagdoll& r : ragdolls_) {
            Balance(r);
            FollowAgent(r);
            Drive(r);
        }
        world_.stepSimulation(kStep, 0, kStep);
        ScanContacts();
        CheckZones();
        for (RawRagdoll& r : ragdolls_) {
            DrawnPose(r);
        }
        ++tick_;
    }

    [[nodiscard]] int down() const {
        int n = 0;
        for (const RawRagdoll& r : ragdolls_) {
            n += r.parts[0]->getWorldTransform().getOrigin().y() < 0.6f ? 1 : 0;
        }
        return n;
    }

private:
    struct Zone {
        std::unique_ptr<btPairCachingGhostObject> ghost;
        std::vector<const btCollisionObject*> inside;
    };
    struct DetourCrowdDeleter {
        void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
    };

    template <typename T, typename... Args>
    btCollisionShape* Shape(Args... args) {
        shapes_.push_back(std::make_unique<T>(args...));
        return shapes_.back().get();
    }

    btRigidBody* AddBody(btCollisionShape* shape, float mass, const Vec3& at,
                         const Quat& rot = Quat(1, 0, 0, 0)) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) {
            shape->calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(Bt(rot), Bt(at)));
        body->setSleepingThresholds(0.1f, 0.1f);
        body->setDamping(0, 1 - std::pow(1 / (1 + 0.05f * kStep), 1 / kStep));
        body->setUserIndex(-1);
        world_.addRigidBody(body.get());
        bodies_.push_back(std::move(body));
        return bodies_.back().get();
    }

    // ------------------------------------------------------------ ragdolls

    void MakeLayoutShapes() {
        for (int m = 0; m < kMuscleCount; ++m) {
            const MuscleDef& d = MuscleLayout()[static_cast<size_t>(m)];
            switch (d.shape) {
                case MuscleShape::Box:
                    partShapes_[static_cast<size_t>(m)] = Shape<btBoxShape>(Bt(d.size * 0.5f));
                    break;
                case MuscleShape::Capsule:
                    partShapes_[static_cast<size_t>(m)] =
                        Shape<btCapsuleShape>(d.size.x, std::max(0.0f, d.size.y - 2 * d.size.x));
                    break;
                case MuscleShape::Sphere:
                    partShapes_[static_cast<size_t>(m)] = Shape<btSphereShape>(d.size.x);
                    break;
            }
        }
    }

    // Bone poses in the world for the rest pose under the ragdoll's root.
    void BoneTargets(const RawRagdoll& r, std::array<Vec3, kBoneCount>& pos,
                     std::array<Quat, kBoneCount>& rot) const {
        const Quat rootRot = math::AngleAxis(r.yaw, math::kUp);
        for (int i = 0; i < kBoneCount; ++i) {
            const BoneDef& b = Skeleton::Get(i);
            const size_t k = static_cast<size_t>(i);
            if (b.parent < 0) {
                rot[k] = rootRot;
                pos[k] = r.root + rootRot * b.offset;
            } else {
                rot[k] = rot[static_cast<size_t>(b.parent)];
                pos[k] = pos[static_cast<size_t>(b.parent)] + rot[k] * b.offset;
            }
        }
    }

    void AddRagdoll(int index) {
        RawRagdoll& r = ragdolls_.emplace_back();
        r.root = PuppetStart(index);
        r.pins.fill(1);
        std::array<Vec3, kBoneCount> pos;
        std::array<Quat, kBoneCount> rot;
        BoneTargets(r, pos, rot);
        for (int m = 0; m < kMuscleCount; ++m) {
            const MuscleDef& d = MuscleLayout()[static_cast<size_t>(m)];
            const size_t bone = static_cast<size_t>(BoneIndex(d.bone));
            btRigidBody* b = AddBody(partShapes_[static_cast<size_t>(m)], 70 * d.massShare,
                                     pos[bone] + rot[bone] * d.center, rot[bone]);
            b->setUserIndex(index);
            b->setSleepingThresholds(0.2f, 0.3f);
            r.parts[static_cast<size_t>(m)] = b;
            if (d.parent >= 0) {
                const MuscleDef& p = MuscleLayout()[static_cast<size_t>(d.parent)];
                Vec3 pivot(0);
                for (int k = BoneIndex(d.bone); k != BoneIndex(p.bone);
                     k = Skeleton::Get(k).parent) {
                    pivot += Skeleton::Get(k).offset;
                }
                auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(
                    *r.parts[static_cast<size_t>(d.parent)], *b,
                    btTransform(btQuaternion::getIdentity(), Bt(pivot - p.center)),
                    btTransform(btQuaternion::getIdentity(), Bt(-d.center)), RO_XZY);
                for (int axis = 3; axis < 6; ++axis) {
                    joint->setParam(BT_CONSTRAINT_STOP_ERP, 0.05f, axis);
                }
                world_.addConstraint(joint.get(), true);
                r.joints[static_cast<size_t>(m)] = std::move(joint);
                r.limp[static_cast<size_t>(m)] = -1;
            }
        }
        const Vec3 start = r.root;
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
        r.root = Vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
        const Vec3 v(ag->vel[0], 0, ag->vel[2]);
        if (glm::length(v) > 0.1f) {
            const float want = std::atan2(v.x, v.z) * math::kRad2Deg;
            const float turn = std::clamp(math::DeltaAngle(r.yaw, want), -120 * kStep, 120 * kStep);
            r.yaw += turn;
        }
    }

    void Balance(RawRagdoll& r) {
        switch (r.balance) {
            case 0:
                for (float& p : r.pins) {
                    p = std::min(1.0f, p + kStep);
                }
                if (r.hasTargets && glm::length(Rv(r.parts[0]->getWorldTransform().getOrigin()) -
                                                r.targetPos[0]) > 0.7f) {
                    LoseBalance(r);
                }
                break;
            case 1: {
                r.unpinned += kStep;
                const bool still = r.parts[0]->getLinearVelocity().length() < 0.5f;
                if (r.unpinned >= 2 && (still || r.unpinned >= 6)) {
                    r.balance = 2;  // up where the pelvis lies
                    const btVector3 p = r.parts[0]->getWorldTransform().getOrigin();
                    float to[3] = {p.x(), 0, p.z()};
                    const float ext[3] = {1, 1.8f, 1};
                    dtPolyRef ref = 0;
                    float onMesh[3];
                    mesh_->query->findNearestPoly(to, ext, &mesh_->filter, &ref, onMesh);
                    crowd_->removeAgent(r.agent);
                    dtCrowdAgentParams params = crowd_->getAgent(r.agent)->params;
                    r.agent = crowd_->addAgent(onMesh, &params);
                    r.hasTargets = false;
                }
                break;
            }
            default: {
                bool done = true;
                for (float& p : r.pins) {
                    p = std::min(1.0f, p + kStep);
                    done = done && p >= 1;
                }
                r.muscle = std::min(1.0f, r.muscle + kStep);
                if (done) {
                    r.balance = 0;
                    r.muscle = 1;
                }
                break;
            }
        }
    }

    static void LoseBalance(RawRagdoll& r) {
        ++gKnockdowns;
        r.balance = 1;
        r.unpinned = 0;
        r.pins.fill(0);
        r.muscle = 0.3f;
    }

    void Drive(RawRagdoll& r) {
        std::array<Vec3, kBoneCount> pos;
        std::array<Quat, kBoneCount> rot;
        BoneTargets(r, pos, rot);
        const btVector3 gravity = world_.getGravity();
        for (int m = 0; m < kMuscleCount; ++m) {
            const size_t k = static_cast<size_t>(m);
            const MuscleDef& d = MuscleLayout()[k];
            const size_t bone = static_cast<size_t>(BoneIndex(d.bone));
            const Vec3 p = pos[bone] + rot[bone] * d.center;
            if (r.hasTargets) {
                r.targetVel[k] = (p - r.targetPos[k]) / kStep;
                r.targetSpin[k] =
                    Rv(detail::AngularVelocity(Bt(r.targetRot[k]), Bt(rot[bone]), kStep));
                if (glm::length(r.targetVel[k]) > 20) {
                    r.targetVel[k] = r.targetSpin[k] = Vec3(0);
                }
            }
            r.targetPos[k] = p;
            r.targetRot[k] = rot[bone];
        }
        r.hasTargets = true;
        for (int m = 0; m < kMuscleCount; ++m) {
            const size_t k = static_cast<size_t>(m);
            const MuscleDef& d = MuscleLayout()[k];
            btRigidBody& b = *r.parts[k];
            const float pin = r.pins[k];
            const float muscle = r.muscle;
            if (d.parent >= 0) {
                SetLimp(r, m, pin < 0.5f && muscle < 0.5f);
            }
            if (!b.isActive()) {
                b.activate(true);
            }
            detail::Pin(b, Bt(r.targetPos[k]), Bt(r.targetRot[k]), Bt(r.targetVel[k]),
                        Bt(r.targetSpin[k]), 400, 40, pin, gravity, kStep);
            if (d.parent >= 0) {
                const size_t p = static_cast<size_t>(d.parent);
                detail::Muscle(b, *r.parts[p], Bt(glm::inverse(r.targetRot[p]) * r.targetRot[k]),
                               Bt(r.targetSpin[k] - r.targetSpin[p]), 300, 35, muscle, kStep);
            }
        }
    }

    static void SetLimp(RawRagdoll& r, int m, bool limp) {
        const size_t k = static_cast<size_t>(m);
        if (r.limp[k] == (limp ? 1 : 0)) {
            return;
        }
        r.limp[k] = limp ? 1 : 0;
        const MuscleDef& d = MuscleLayout()[k];
        btGeneric6DofSpring2Constraint& c = *r.joints[k];
        if (limp) {
            c.setAngularLowerLimitReversed(Bt(d.limitLow * math::kDeg2Rad));
            c.setAngularUpperLimitReversed(Bt(d.limitHigh * math::kDeg2Rad));
        } else {
            c.setAngularLowerLimit(btVector3(1, 1, 1));
            c.setAngularUpperLimit(btVector3(-1, -1, -1));
        }
        const btScalar friction = 0.1f / r.parts[k]->getInvMass();
        for (int axis = 3; axis < 6; ++axis) {
            c.enableMotor(axis, limp);
            c.setTargetVelocity(axis, 0);
            c.setMaxMotorForce(axis, friction);
        }
        r.parts[k]->activate(true);
    }

    // Bones from the bodies, as the puppet sets them for drawing.
    static void DrawnPose(RawRagdoll& r) {
        for (int m = 0; m < kMuscleCount; ++m) {
            const MuscleDef& d = MuscleLayout()[static_cast<size_t>(m)];
            const btTransform& t = r.parts[static_cast<size_t>(m)]->getWorldTransform();
            const size_t bone = static_cast<size_t>(BoneIndex(d.bone));
            r.boneRot[bone] = Rv(t.getRotation());
            r.bonePos[bone] = Rv(t.getOrigin()) - r.boneRot[bone] * d.center;
        }
    }

    void Throw() {
        btRigidBody* b = balls_[static_cast<size_t>(throws_ % kBalls)];
        btTransform t = b->getWorldTransform();
        t.setOrigin(Bt(ThrowOrigin(throws_)));
        b->setWorldTransform(t);
        b->setInterpolationWorldTransform(t);
        world_.updateSingleAabb(b);
        b->setLinearVelocity(Bt(ThrowDirection(throws_) * kThrowSpeed));
        b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(btVector3(0, 0, 0));
        b->activate(true);
        ++throws_;
    }

    // New contacts: thrown balls get their gravity, ragdoll parts struck by
    // a body are unpinned by the velocity change.
    void ScanContacts() {
        touching_.clear();
        const int n = dispatcher_.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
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
                    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
                    body->setGravity(world_.getGravity());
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
                for (int k = 0; k < manifolds.size(); ++k) {
                    const btPersistentManifold* mf = manifolds[k];
                    for (int p = 0; p < mf->getNumContacts(); ++p) {
                        if (mf->getContactPoint(p).getDistance() < 0) {
                            now.push_back(mf->getBody0() == z.ghost.get() ? mf->getBody1()
                                                                          : mf->getBody0());
                            break;
                        }
                    }
                }
            }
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
    RagdollFilter filter_;
    btGhostPairCallback ghostCallback_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::array<btCollisionShape*, kMuscleCount> partShapes_{};
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<Zone> zones_;
    std::vector<btRigidBody*> balls_;
    std::vector<RawRagdoll> ragdolls_;
    std::vector<Vec3> targets_;
    std::vector<int> legs_;
    std::unique_ptr<btCapsuleShape> playerShape_;
    std::unique_ptr<btPairCachingGhostObject> playerGhost_;
    std::unique_ptr<btKinematicCharacterController> player_;
    std::unique_ptr<detail::NavMeshData> mesh_;
    std::unique_ptr<dtCrowd, DetourCrowdDeleter> crowd_;
    std::vector<std::pair<const void*, const void*>> touching_, touchedBefore_;
    int tick_ = 0;
    int throws_ = 0;
    int entered_ = 0;
};

// ------------------------------------------------------------- measuring

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) {
        return 0;
    }
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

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
    SimulationTick<RawArena>(state);
}

// Both arenas, one tick of each in turn.
void LayerOverRaw(benchmark::State& state) {
    const int puppets = static_cast<int>(state.range(0));
    RawArena raw(puppets);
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
}  // namespace rv
