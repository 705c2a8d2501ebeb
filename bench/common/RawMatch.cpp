/*
 * Runs a whole match straight on Bullet and Detour: scenery, zones, balls, the player and ragdoll
 * enemies that pick up balls and throw them. The constructor fills the physics world and the
 * navigation mesh from the map; each Tick then decides, steers the crowd, drives the ragdolls,
 * steps the physics and reads the contacts back into enemy and ball state. Objects find their
 * owner through Bullet's user indices, and a held ball is linked both ways, by Ball::heldBy and
 * Enemy::ball, which must change together. RawMatch itself only forwards to Impl.
 */
#include "RawMatch.h"

#include "RawBullet.h"
#include "RawPuppet.h"

#include "content/MapFile.h"
#include "content/Templates.h"
#include "platform/animation/Skeleton.h"
#include "platform/navigation/NavMeshBuildInput.h"
#include "platform/navigation/detail/NavMeshData.h"
#include "platform/physics/detail/TriggerDispatcher.h"
#include "platform/ragdoll/MuscleLayout.h"
#include "progress/Balls.h"

#include <DetourCrowd.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace rv::bench {
namespace {

// Seconds in one tick, 50 ticks to the second. Timers, pin recovery, damping and the Bullet step
// are all worked out from it, so changing it changes how many ticks each delay takes.
constexpr float kStep = 0.02f;
// The game's physics settings.
constexpr float kColliderFriction = 0.6f;
constexpr float kAngularDrag = 0.05f;  // a body's default
// DampingFor turns a drag into Bullet's damping: 0.3 at 0.02 s gives 1 - (1 / 1.006)^50, about
// 0.26, and the default 0.05 gives about 0.049.
constexpr float kBallAngularDrag = 0.3f;
constexpr float kBallMaxSpin = 25;  // rad/s
// A solid pair begins at distance 0 but lasts up to this gap, so a contact that flickers around
// zero is not taken for a new blow each time.
constexpr float kHoldDistance = 0.01f;
constexpr float kTriggerHoldDistance = 0.005f;
// The puppet's defaults and the enemy template's balance.
constexpr float kMaxPartSpin = 40;
constexpr float kCollisionResistance = 12;
constexpr float kKnockOutDistance = 0.7f;
constexpr float kGetUpDelay = 1.6f;
constexpr float kUnpinnedMuscle = 0.3f;
constexpr float kUnpinNeighbours = 0.5f;
constexpr float kMaxGetUpVelocity = 0.5f;
// The enemy's behaviour.
constexpr float kWalkSpeed = 3.5f;
constexpr float kAgentRadius = 0.35f;
constexpr float kAgentHeight = 1.8f;
constexpr float kAgentAcceleration = 8;
constexpr float kAgentTurn = 120;  // degrees per second
constexpr float kFarFromPlayer = 9;
constexpr float kPickUpPlayerGap = 7;
constexpr float kPickUpMaxSpeed = 1;
constexpr float kDistanceOk = 2.5f;
constexpr float kThrowCheck = 0.25f;
constexpr float kFacingSeconds = 2;
constexpr float kThrowRelease = 0.55f;
constexpr float kBallForce = 2;
constexpr float kRotationVelo = 5;
const Vec3 kPlayerChest{0, 1, 0};
const Vec3 kSensorOffset{0, 0.6f, 0.2f};
constexpr float kSensorRadius = 1.5f;
const Vec3 kBodyTriggerCenter{0, -0.2f, 0};
const Vec3 kHandSocket{0, -0.2f, 0.06f};
constexpr float kPlayerTurn = 0.6f;
constexpr float kPlayerFov = 62;  // degrees, vertical, on a 540 x 960 screen
// Carving only still balls.
constexpr float kCarveMove = 0.1f;
constexpr float kCarveStill = 0.5f;

float Flat(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

// What an object is, in its user index; its ragdoll or ball number in the
// second; its ragdoll in the third (parts and body triggers), else -1.
enum Kind : int { kStatic, kZone, kBall, kPart, kSensor, kBodyTrigger, kPlayer, kPlayerTrigger };

bool IsTrigger(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}
// Bodies, kinematic or not, and the player's capsule; not statics moved by hand.
bool IsMovable(const btCollisionObject* o) {
    return !o->isStaticObject() || o->getUserIndex() == kPlayer;
}
bool IsDynamic(const btCollisionObject* o) {
    return !o->isStaticOrKinematicObject() && o->getUserIndex() != kPlayer;
}

// The game's pair rules: parts of one ragdoll never meet; a trigger pair
// needs a moving side, a solid pair a dynamic one.
class PairFilter : public btOverlapFilterCallback {
public:
    // Takes the place of Bullet's group and mask test and is asked when two boxes first overlap,
    // not on every tick, so an object's flags and user indices must be set before it joins the
    // world.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) {
            return false;  // a held ball
        }
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (a->getUserIndex() == kPart && b->getUserIndex() == kPart &&
            a->getUserIndex3() == b->getUserIndex3()) {
            return false;
        }
        if (IsTrigger(a) || IsTrigger(b)) {
            // A sensor is static, so it pairs with a ball or a part but not with scenery, zones or
            // another sensor.
            return IsMovable(a) || IsMovable(b);
        }
        // Scenery and the player's kinematic capsule therefore form no pair; MovePlayer finds what
        // is around the capsule with its own queries.
        return IsDynamic(a) || IsDynamic(b);
    }
};

// What the enemy's sight line meets: scenery and the player (its vision
// layers); triggers, bodies and balls do not block it.
struct SightRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return !IsTrigger(o) && (o->getUserIndex() == kStatic || o->getUserIndex() == kPlayer);
    }
};

// What the player's capsule stands on or is pushed out of: solid scenery
// and bodies, not triggers.
bool BlocksPlayer(const btCollisionObject* o) {
    return !IsTrigger(o) && o->getUserIndex() != kPlayer && o->getUserIndex() != kPlayerTrigger;
}
struct PlayerSweep : btCollisionWorld::ClosestConvexResultCallback {
    using ClosestConvexResultCallback::ClosestConvexResultCallback;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return BlocksPlayer(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
};
struct PlayerContacts : btCollisionWorld::ContactResultCallback {
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return BlocksPlayer(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        deepest = std::min(deepest, cp.getDistance());
        return 0;
    }
    btScalar deepest = 0;
};

// A linear congruential generator with a fixed seed: the same calls in the same order give the
// same choices on each run. The low 8 bits are dropped because they repeat with short periods when
// the modulus is a power of two.
struct Random {
    uint32_t state = 11;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // From lo up to but not including hi: Range(1, 5) gives 1 to 4. hi must be greater than lo, as
    // equal bounds would divide by zero.
    int Range(int lo, int hi) {
        return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo));
    }
};

// body points to an object that objects_ owns. A ball is held when heldBy is an enemy's number,
// and then sits in the world as a kinematic body without pairs. carved is 0 while it has no
// obstacle in the tile cache; anchor and still measure how long it has rested in one place.
struct Ball {
    btRigidBody* body = nullptr;
    float mass = 1;
    int heldBy = -1;
    bool available = true;
    bool flying = false;  // thrown, no gravity until its first contact
    dtObstacleRef carved = 0;
    Vec3 anchor{0};
    float still = 0;
};

// idle leads to target once a full path is found, a ball met by the sensor leads from either to
// withBall, ThrowCheck leads to shoting, and SetIdle leads back. An idle enemy may still hold a
// ball, so the action alone does not tell whether it has one.
enum class Action { idle, target, withBall, shoting };

// The -1 indices mean none. agent is the crowd's slot and is replaced by PlaceAgent; sensor and
// bodyTrigger are owned by objects_. While balance is not 0 the action is frozen: Decide just
// counts two timers down until the enemy is up again.
struct Enemy {
    RawPuppet puppet;
    btCollisionObject* sensor = nullptr;
    btRigidBody* bodyTrigger = nullptr;
    float phase = 0;
    int agent = -1;
    int balance = 0;  // 0 balanced, 1 unpinned, 2 getting up
    float unpinned = 0;
    Action action = Action::idle;
    float idleTime = 2;
    float shotTimer = 0;
    float extraTimer = 0;
    float releaseTimer = -1;
    int target = -1;
    int ball = -1;
};

}  // namespace

// Members are destroyed in reverse order, and their declaration relies on it: world_ comes after
// the dispatcher, broadphase and solver it is built on, objects_ after the shape store its bodies
// use, and crowd_ after the mesh it walks on.
class RawMatch::Impl {
public:
    explicit Impl(const MapDefinition& map)
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        UseGameWorldSettings(world_);
        world_.getPairCache()->setOverlapFilterCallback(&filter_);

        NavMeshBuildInput geometry;
        for (const MapBox& b : map.boxes) {
            if (!b.collides) {
                continue;
            }
            const Quat rot = math::Euler(b.euler);
            AddStatic(AddShape<btBoxShape>(shapes_, ToBt(b.size * 0.5f)), b.center, rot, kStatic,
                      false);
            Mat4 m = glm::translate(Mat4(1), b.center) * glm::mat4_cast(rot);
            geometry.AddBox(m, Vec3(0), b.size,
                            b.walkable ? NavMeshArea::Walkable : NavMeshArea::NotWalkable);
        }
        for (const MapZone& z : map.zones) {
            AddStatic(AddShape<btBoxShape>(shapes_, ToBt(z.size * 0.5f)), z.center,
                      math::Identity(), kZone, true);
        }
        std::string error;
        mesh_ = detail::BuildNavMeshData(geometry, NavMeshSettings{}, error);
        crowd_.reset(dtAllocCrowd());
        crowd_->init(mesh_->settings.maxAgents, mesh_->settings.agentRadius * 2,
                     mesh_->navMesh.get());
        crowd_->getEditableFilter(0)->setIncludeFlags(detail::kWalkFlag);
        targets_ = map.targets;

        const BallDef ballDef;
        btCollisionShape* sphere = AddShape<btSphereShape>(shapes_, ballDef.radius);
        const std::vector<BallInfo>& kinds = Balls::Shared().balls;
        for (const MapBall& b : map.balls) {
            const size_t kind = static_cast<size_t>(b.specialBall);
            // A ball kind outside the shared list weighs 1; a negative kind becomes a huge size_t
            // in the cast and ends up here as well.
            const float mass = kind < kinds.size() ? kinds[kind].mass : 1.0f;
            Ball ball;
            // The second user index is the ball's place in balls_, read before the push_back
            // below; TriggerEnter and Struck use it to find the ball again, so balls_ must not be
            // reordered.
            ball.body = AddBody(sphere, mass, b.position, math::Identity(), kBall,
                                static_cast<int>(balls_.size()), -1);
            ball.body->setFriction(ballDef.friction);
            ball.body->setRestitution(ballDef.bounciness);
            ball.body->setDamping(0, DampingFor(kBallAngularDrag, kStep));
            ball.mass = mass;
            ball.anchor = b.position;
            balls_.push_back(ball);
        }
        ballRadius_ = ballDef.radius;
        obstacleRadius_ = ballDef.obstacleRadius;

        AddPlayer(map.playerPosition, map.playerYaw);
        MakeTriggerShapes();
        for (const EnemyDef& e : map.enemies) {
            AddEnemy(e.position, e.yaw);
        }
    }

    // Joints go first because they refer to the bodies they join. The objects are taken out here,
    // while world_ still exists, since objects_ is destroyed before it.
    ~Impl() {
        for (Enemy& e : enemies_) {
            e.puppet.RemoveJoints(world_);
        }
        for (auto& o : objects_) {
            world_.removeCollisionObject(o.get());
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The order matters. Decisions come before the crowd update so that new destinations count in
    // the same tick, and the agents' new places then set the ragdolls' targets before the physics
    // step. Held balls and sensors are placed from the pose before the step, so they trail the
    // bodies by one tick. Contacts are read after the step, and pick-ups or falls found there show
    // in the next tick's decisions.
    void Tick() {
        MovePlayer();
        for (size_t i = 0; i < enemies_.size(); ++i) {
            Decide(static_cast<int>(i));
        }
        crowd_->update(kStep, nullptr);
        for (Enemy& e : enemies_) {
            Balance(e);
            FollowAgent(e);
            Drive(e);
            FollowSensors(e);
        }
        CarryHeldBalls();
        ClampSpins();
        world_.stepSimulation(kStep, 0, kStep);
        ClampSpins();
        ScanContacts();
        Carve();
        for (const Enemy& e : enemies_) {
            throwing_ += e.action == Action::shoting ? 1 : 0;
            holding_ += e.ball >= 0 ? 1 : 0;
        }
    }

    [[nodiscard]] WorldLoad load() const { return WorldLoad::Of(world_); }
    [[nodiscard]] long throwing() const { return throwing_; }
    [[nodiscard]] long holding() const { return holding_; }
    [[nodiscard]] int enemies() const { return static_cast<int>(enemies_.size()); }
    [[nodiscard]] int down() const {
        int n = 0;
        for (const Enemy& e : enemies_) {
            // The pelvis counts as down below 0.6 m of world height, not height over the floor
            // beneath, so the figure suits maps whose floor is near 0.
            n += e.puppet.parts[0]->getWorldTransform().getOrigin().y() < 0.6f ? 1 : 0;
        }
        return n;
    }

private:
    struct CrowdDeleter {
        void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
    };

    btCollisionObject* AddStatic(btCollisionShape* shape, const Vec3& at, const Quat& rot, int kind,
                                 bool trigger, int index = -1) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(ToBt(rot), ToBt(at)));
        body->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        body->forceActivationState(ISLAND_SLEEPING);
        body->setFriction(kColliderFriction);
        body->setUserIndex(kind);
        body->setUserIndex2(index);
        body->setUserIndex3(-1);
        // All group and mask bits are set, so the group test in PairFilter passes and the kinds
        // decide; only a held ball goes in with 0.
        world_.addRigidBody(body.get(), -1, -1);
        objects_.push_back(std::move(body));
        return objects_.back().get();
    }

    btRigidBody* AddKinematic(btCollisionShape* shape, const Vec3& at, int kind, bool trigger,
                              int index = -1) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(at)));
        body->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        body->setUserIndex(kind);
        body->setUserIndex2(index);
        body->setUserIndex3(-1);
        world_.addRigidBody(body.get(), -1, -1);
        body->forceActivationState(DISABLE_DEACTIVATION);
        objects_.push_back(std::move(body));
        return static_cast<btRigidBody*>(objects_.back().get());
    }

    // Kind and numbers are set before the body joins the world: pairs are
    // filtered as they form.
    btRigidBody* AddBody(btCollisionShape* shape, float mass, const Vec3& at, const Quat& rot,
                         int kind, int index, int group) {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(ToBt(rot), ToBt(at)));
        body->setInterpolationWorldTransform(body->getWorldTransform());
        UseGameSleepThresholds(*body);
        body->setFriction(kColliderFriction);
        body->setDamping(0, DampingFor(kAngularDrag, kStep));
        body->setUserIndex(kind);
        body->setUserIndex2(index);
        body->setUserIndex3(group);
        world_.addRigidBody(body.get(), -1, -1);
        objects_.push_back(std::move(body));
        return static_cast<btRigidBody*>(objects_.back().get());
    }

    // ------------------------------------------------------------ the player

    void AddPlayer(const Vec3& at, float yaw) {
        const PlayerDef def;
        // playerAt_ is the point at the feet; the capsule's centre is placed playerHalf_ above it.
        playerAt_ = at;
        playerYaw_ = yaw;
        playerHalf_ = def.height * 0.5f;
        // Bullet's capsule height is the length between the two sphere centres, so both radii come
        // off: 1.8 m tall with radius 0.3 would be 1.2.
        playerShape_ = std::make_unique<btCapsuleShape>(def.radius, def.height - 2 * def.radius);
        player_ = AddKinematic(playerShape_.get(), at + Vec3(0, playerHalf_, 0), kPlayer, false);
        pickup_ = AddKinematic(AddShape<btSphereShape>(shapes_, def.pickupRadius), at,
                               kPlayerTrigger, true);
        push_ = AddKinematic(AddShape<btBoxShape>(shapes_, ToBt(def.pushTriggerSize * 0.5f)), at,
                             kPlayerTrigger, true);
        pushForward_ = def.pushTriggerForward;
    }

    // The player's capsule as a character controller moves it: pushed out of
    // what it overlaps, then swept down by its fall and put on the ground.
    void MovePlayer() {
        PlayerContacts contacts;
        world_.contactTest(player_, contacts);
        const btVector3 from = ToBt(playerAt_ + Vec3(0, playerHalf_, 0));
        const btVector3 to = from + btVector3(0, -0.12f, 0);
        PlayerSweep sweep(from, to);
        world_.convexSweepTest(playerShape_.get(), btTransform(btQuaternion::getIdentity(), from),
                               btTransform(btQuaternion::getIdentity(), to), sweep, 0);
        // Solid ground, a ball or a ragdoll part within 0.12 m below holds the player at the
        // present height; with nothing there it drops the full 0.12 m, which is 6 m/s at 50 ticks
        // a second.
        if (!sweep.hasHit()) {
            playerAt_.y -= 0.12f;
        }
        playerYaw_ += kPlayerTurn;
        const Quat turn = math::AngleAxis(playerYaw_, math::kUp);
        player_->setWorldTransform(
            btTransform(ToBt(turn), ToBt(playerAt_ + Vec3(0, playerHalf_, 0))));
        SetPose(*pickup_, playerAt_ + Vec3(0, 0.8f, 0), turn);
        SetPose(*push_, playerAt_ + turn * Vec3(0, 1.0f, pushForward_), turn);
    }

    void SetPose(btCollisionObject& o, const Vec3& at, const Quat& rot) {
        const btTransform t(ToBt(rot), ToBt(at));
        o.setWorldTransform(t);
        // Kinematic objects stay awake, so the step refreshes their boxes; a sensor is static and
        // asleep, and without this its pairs could keep to the old place.
        if (!o.isKinematicObject()) {
            world_.updateSingleAabb(&o);  // a static object moved by hand
        }
    }

    // The player's camera sees the enemy (the face visibility the throw needs).
    [[nodiscard]] bool InPlayerView(const Vec3& p) const {
        const Vec3 eye = playerAt_ + Vec3(0, 1.6f, 0);
        const Vec3 to = glm::normalize(p - eye);
        const Vec3 forward = math::AngleAxis(playerYaw_, math::kUp) * Vec3(0, 0, 1);
        // Half the horizontal view on the upright screen: tan 31 degrees is about 0.60, times 540
        // / 960 gives 0.338, and its arc tangent is about 18.7 degrees to either side.
        const float halfWide = std::atan(std::tan(kPlayerFov * 0.5f * math::kDeg2Rad) * 540 / 960);
        // Compares on the ground plane, so height plays no part. Multiplying the cosine by the
        // flat length saves normalising again, and a point behind gives a negative dot and fails.
        return glm::dot(Vec3(to.x, 0, to.z), forward) >
               std::cos(halfWide) * glm::length(Vec2(to.x, to.z));
    }

    // ------------------------------------------------------------- ragdolls

    void MakeTriggerShapes() {
        sensorShape_ = AddShape<btSphereShape>(shapes_, kSensorRadius);
        bodyTriggerShape_ = AddShape<btCapsuleShape>(shapes_, 0.3f, 0.9f);
    }

    // The walking pose: legs and arms swing with the agent's speed.
    [[nodiscard]] Quat LocalTurn(const Enemy& e, int bone) const {
        // s runs from 0 at rest to 1 at walking speed and scales the swing, so a standing enemy
        // holds the rest pose whatever its phase. The two sides get opposite signs, and a knee
        // bends in one half of the stride only: with s = 0.5 and swing = -1 the left upper leg
        // turns -15 degrees and the left lower leg 20, while the right lower leg stays straight.
        const float s = std::clamp(speed(e) / kWalkSpeed, 0.0f, 1.0f);
        const float swing = std::sin(e.phase);
        switch (static_cast<Bone>(bone)) {
            case Bone::LeftUpperLeg:
                return math::Euler({30 * s * swing, 0, 0});
            case Bone::RightUpperLeg:
                return math::Euler({-30 * s * swing, 0, 0});
            case Bone::LeftLowerLeg:
                return math::Euler({40 * s * std::max(0.0f, -swing), 0, 0});
            case Bone::RightLowerLeg:
                return math::Euler({40 * s * std::max(0.0f, swing), 0, 0});
            case Bone::LeftUpperArm:
                return math::Euler({-20 * s * swing, 0, 8});
            case Bone::RightUpperArm:
                return e.ball >= 0 ? math::Euler({-70, 0, -10})
                                   : math::Euler({20 * s * swing, 0, -8});
            case Bone::Spine:
                return math::Euler({4 * s, 3 * s * swing, 0});
            default:
                return math::Identity();
        }
    }

    [[nodiscard]] float speed(const Enemy& e) const {
        // AddEnemy asks for the pose before its agent exists; getAgent gives null for -1 and the
        // speed counts as 0.
        const dtCrowdAgent* ag = crowd_->getAgent(e.agent);
        return ag ? glm::length(Vec2(ag->vel[0], ag->vel[2])) : 0;
    }

    [[nodiscard]] RawPuppet::Turns Turns(const Enemy& e) const {
        RawPuppet::Turns turns;
        for (int i = 0; i < kBoneCount; ++i) {
            turns[static_cast<size_t>(i)] = LocalTurn(e, i);
        }
        return turns;
    }

    void AddEnemy(const Vec3& at, float yaw) {
        // The number the new enemy will have in enemies_. It goes into its parts' third user index
        // and its sensor's second one; the reference e is good until the next enemy is added.
        const int index = static_cast<int>(enemies_.size());
        Enemy& e = enemies_.emplace_back();
        e.puppet.root = at;
        e.puppet.yaw = yaw;
        e.idleTime = static_cast<float>(random_.Range(1, 5));
        const RawPuppet::Turns turns = Turns(e);
        // Kind and numbers are set before each part joins the world.
        e.puppet.Build(
            partShapes_, &turns,
            [&](int m, btCollisionShape* shape, float mass, const Vec3& place, const Quat& rot) {
                return AddBody(shape, mass, place, rot, kPart, m, index);
            },
            world_);
        partsClamp_.insert(partsClamp_.end(), e.puppet.parts.begin(), e.puppet.parts.end());
        RawPuppet::BonePositions pos;
        RawPuppet::BoneRotations rot;
        e.puppet.Pose(&turns, pos, rot);
        const Quat rootRot = math::AngleAxis(yaw, math::kUp);
        e.sensor =
            AddStatic(sensorShape_, at + rootRot * kSensorOffset, rootRot, kSensor, true, index);
        e.bodyTrigger = AddKinematic(bodyTriggerShape_, pos[0], kBodyTrigger, true, index);
        PlaceAgent(e, at);
    }

    void PlaceAgent(Enemy& e, const Vec3& at) {
        const float ext[3] = {1, 1.8f, 1};
        dtPolyRef ref = 0;
        float onMesh[3] = {at.x, at.y, at.z};
        mesh_->query->findNearestPoly(&at[0], ext, &mesh_->filter, &ref, onMesh);
        if (e.agent >= 0) {
            crowd_->removeAgent(e.agent);
        }
        dtCrowdAgentParams params{};
        params.radius = kAgentRadius;
        params.height = kAgentHeight;
        params.maxAcceleration = kAgentAcceleration;
        params.maxSpeed = kWalkSpeed;
        // Neighbours are looked for within 0.35 * 12 = 4.2 m and the path is straightened up to
        // 0.35 * 30 = 10.5 m ahead. Fields not set here are 0, which selects the crowd's filter 0
        // set up in the constructor.
        params.collisionQueryRange = kAgentRadius * 12;
        params.pathOptimizationRange = kAgentRadius * 30;
        params.separationWeight = 0;
        params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                             DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE;
        e.agent = crowd_->addAgent(onMesh, &params);
    }

    // ------------------------------------------------------------- deciding

    void Decide(int index) {
        Enemy& e = enemies_[static_cast<size_t>(index)];
        e.shotTimer -= kStep;
        e.extraTimer -= kStep;
        // A fallen or rising enemy decides nothing, though its throw and facing timers go on
        // running.
        if (e.balance != 0) {
            return;
        }
        switch (e.action) {
            case Action::idle:
                Face(e, kStep);
                ThrowCheck(index);
                e.idleTime -= kStep;
                if (e.idleTime <= 0) {
                    // Drawn before GoTarget, which may give up; the enemy then waits another 1 to
                    // 4 s before it tries again.
                    e.idleTime = static_cast<float>(random_.Range(1, 5));
                    GoTarget(e);
                }
                break;
            case Action::target:
                if (e.target >= 0 &&
                    Flat(e.puppet.root, targets_[static_cast<size_t>(e.target)]) <= kDistanceOk) {
                    SetIdle(e);
                }
                break;
            case Action::withBall:
                Face(e, kRotationVelo * kStep);
                if (e.extraTimer <= 0) {
                    // SetIdle leaves the ball in the hand. ThrowCheck comes after it, so a clear
                    // throw in this same tick overrides idle.
                    SetIdle(e);
                }
                ThrowCheck(index);
                break;
            case Action::shoting:
                Face(e, kRotationVelo * kStep);
                if (e.releaseTimer > 0) {
                    // From 0.55 s down in steps of 0.02 the ball leaves on the 28th tick; the
                    // enemy goes on facing the player until extraTimer's 2 s are over.
                    e.releaseTimer -= kStep;
                    if (e.releaseTimer <= 0) {
                        Release(e);
                    }
                }
                if (e.extraTimer <= 0) {
                    SetIdle(e);
                }
                break;
        }
    }

    void SetIdle(Enemy& e) {
        e.idleTime = static_cast<float>(random_.Range(2, 5));
        e.action = Action::idle;
        crowd_->resetMoveTarget(e.agent);
    }

    void Face(Enemy& e, float fraction) {
        const Vec3 rel = playerAt_ - e.puppet.root;
        if (Flat(playerAt_, e.puppet.root) < 1e-4f) {
            return;
        }
        const float want = std::atan2(rel.x, rel.z) * math::kRad2Deg;
        // Closes a share of the remaining angle, so the turn slows as it nears: from 90 degrees
        // off, a fraction of 0.1 turns 9, then 8.1. The cap at 1 prevents overshooting.
        e.puppet.yaw += math::DeltaAngle(e.puppet.yaw, want) * std::min(1.0f, fraction);
    }

    // A random target point far from the player with a complete path.
    void GoTarget(Enemy& e) {
        if (targets_.empty()) {
            return;
        }
        const int pick = random_.Range(0, static_cast<int>(targets_.size()));
        const Vec3& to = targets_[static_cast<size_t>(pick)];
        if (glm::distance(to, playerAt_) <= kFarFromPlayer) {
            return;  // tried again on the next idle timeout
        }
        const dtCrowdAgent* ag = crowd_->getAgent(e.agent);
        const float ext[3] = {1, 1.8f, 1};
        dtPolyRef endRef = 0;
        float end[3];
        mesh_->query->findNearestPoly(&to[0], ext, &mesh_->filter, &endRef, end);
        const dtPolyRef startRef = ag->corridor.getFirstPoly();
        if (!endRef || !startRef) {
            return;
        }
        int count = 0;
        mesh_->query->findPath(startRef, endRef, ag->npos, end, &mesh_->filter, path_.data(),
                               &count, static_cast<int>(path_.size()));
        // findPath still returns a path to the closest polygon it reached when the end is out of
        // reach or the 256 entries run out, so the last entry has to be the end itself.
        if (count == 0 || path_[static_cast<size_t>(count - 1)] != endRef) {
            return;  // not complete
        }
        crowd_->requestMoveTarget(e.agent, endRef, end);
        e.target = pick;
        e.action = Action::target;
    }

    void ThrowCheck(int index) {
        Enemy& e = enemies_[static_cast<size_t>(index)];
        if (e.ball < 0 || e.shotTimer > 0) {
            return;
        }
        // Set before the tests, so a blocked throw waits a quarter second too and an enemy casts
        // at most one ray in that time.
        e.shotTimer = kThrowCheck;
        const btVector3 from = e.puppet.parts[0]->getWorldTransform().getOrigin();
        const btVector3 to = ToBt(playerAt_ + kPlayerChest);
        SightRay ray(from, to);
        world_.rayTest(from, to, ray);
        const bool clear = ray.hasHit() && ray.m_collisionObject->getUserIndex() == kPlayer;
        if (clear && InPlayerView(ToRv(e.puppet.parts[2]->getWorldTransform().getOrigin()))) {
            e.action = Action::shoting;
            e.extraTimer = kFacingSeconds;
            e.releaseTimer = kThrowRelease;
        }
    }

    void Release(Enemy& e) {
        if (e.ball < 0) {
            return;
        }
        Ball& b = balls_[static_cast<size_t>(e.ball)];
        // Both links are cleared before the ball goes free, or CarryHeldBalls would pull it back
        // to the hand.
        e.ball = -1;
        b.heldBy = -1;
        b.available = true;
        b.flying = true;
        btRigidBody& body = *b.body;
        const btVector3 from = body.getWorldTransform().getOrigin();
        SetKinematic(b, false);
        body.setCcdMotionThreshold(ballRadius_ * 0.5f);
        body.setCcdSweptSphereRadius(ballRadius_ * 0.9f);
        // This has to follow SetKinematic, which adds the ball to the world again and can give it
        // the world's gravity in doing so. The flag marks the ball as exempt from that gravity
        // until Struck restores it.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
        // Speed grows with distance: 8 m away gives 16 m/s, and without gravity an unhindered ball
        // reaches the aimed point in half a second from any range.
        body.setLinearVelocity((ToBt(playerAt_ + kPlayerChest) - from) * kBallForce);
        body.activate(true);
        Uncarve(b);
    }

    void PickUp(Enemy& e, int enemyIndex, int ballIndex) {
        Ball& b = balls_[static_cast<size_t>(ballIndex)];
        b.available = false;
        b.heldBy = enemyIndex;
        b.flying = false;
        e.ball = ballIndex;
        SetKinematic(b, true);
        b.body->setCcdMotionThreshold(0);
        Uncarve(b);
        crowd_->resetMoveTarget(e.agent);
        e.extraTimer = kFacingSeconds;
        e.action = Action::withBall;
    }

    void SetKinematic(Ball& ball, bool kinematic) {
        btRigidBody& body = *ball.body;
        // Bullet sorts bodies and stores their groups as they join, so a change of type needs a
        // removal and a fresh add.
        world_.removeRigidBody(&body);
        if (kinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setCollisionFlags(body.getCollisionFlags() |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            const btScalar mass = ball.mass;
            btVector3 inertia(0, 0, 0);
            body.getCollisionShape()->calculateLocalInertia(mass, inertia);
            body.setMassProps(mass, inertia);
            body.setCollisionFlags(body.getCollisionFlags() &
                                   ~btCollisionObject::CF_KINEMATIC_OBJECT);
        }
        body.updateInertiaTensor();
        // A held ball's collider is off: it meets nothing until thrown or dropped.
        const int filter = kinematic ? 0 : -1;
        world_.addRigidBody(&body, filter, filter);
        body.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    }

    void CarryHeldBalls() {
        for (Ball& b : balls_) {
            if (b.heldBy < 0) {
                continue;
            }
            const btTransform& hand = enemies_[static_cast<size_t>(b.heldBy)]
                                          .puppet.parts[static_cast<size_t>(handPart())]
                                          ->getWorldTransform();
            btTransform t = hand;
            t.setOrigin(hand * ToBt(kHandSocket));
            b.body->setWorldTransform(t);
        }
    }

    // Parts and muscles share one numbering, so the muscle's index finds the hand's body. A layout
    // without a right hand would give part 0.
    [[nodiscard]] static int handPart() {
        for (int m = 0; m < kMuscleCount; ++m) {
            if (MuscleLayout()[static_cast<size_t>(m)].bone == Bone::RightHand) {
                return m;
            }
        }
        return 0;
    }

    // ------------------------------------------------------------- walking

    // The agent carries the root and turns it to face its way.
    void FollowAgent(Enemy& e) {
        const dtCrowdAgent* ag = crowd_->getAgent(e.agent);
        e.puppet.root = Vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
        const Vec3 v(ag->vel[0], 0, ag->vel[2]);
        const float s = glm::length(v);
        if (s > 0.05f) {
            const float want = std::atan2(v.x, v.z) * math::kRad2Deg;
            const float turn = std::clamp(math::DeltaAngle(e.puppet.yaw, want), -kAgentTurn * kStep,
                                          kAgentTurn * kStep);
            e.puppet.yaw += turn;
        }
        // Cycles per second go from 0.05 standing to 1.65 at 3.5 m/s, so the stride quickens with
        // the walk.
        e.phase += kStep * 2 * math::kPi * (0.05f + 1.6f * s / kWalkSpeed);
    }

    void FollowSensors(Enemy& e) {
        const Quat rootRot = math::AngleAxis(e.puppet.yaw, math::kUp);
        // The sensor goes with the root that the agent moves, the body trigger with the pelvis as
        // the physics has it, so the two part when the enemy falls.
        SetPose(*e.sensor, e.puppet.root + rootRot * kSensorOffset, rootRot);
        const btTransform& pelvis = e.puppet.parts[0]->getWorldTransform();
        btTransform t = pelvis;
        t.setOrigin(pelvis * ToBt(kBodyTriggerCenter));
        e.bodyTrigger->setWorldTransform(t);
    }

    // ------------------------------------------------------------- balance

    void Balance(Enemy& e) {
        switch (e.balance) {
            case 0:
                for (float& p : e.puppet.pins) {
                    p = std::min(1.0f, p + kStep);
                }
                // A pelvis more than 0.7 m from where the pose wants it knocks the enemy down.
                // hasTargets is cleared when the enemy is placed anew, so targets from the old
                // place are not compared.
                if (e.puppet.hasTargets &&
                    glm::length(ToRv(e.puppet.parts[0]->getWorldTransform().getOrigin()) -
                                e.puppet.targetPos[0]) > kKnockOutDistance) {
                    LoseBalance(e);
                }
                break;
            case 1: {
                e.unpinned += kStep;
                const bool still =
                    e.puppet.parts[0]->getLinearVelocity().length() < kMaxGetUpVelocity;
                // The enemy gets up after 1.6 s if the pelvis is slower than 0.5 m/s, and after
                // 4.8 s at whatever speed, so one that keeps being pushed does not lie there for
                // good.
                if (e.unpinned >= kGetUpDelay && (still || e.unpinned >= 3 * kGetUpDelay)) {
                    e.balance = 2;  // up where the pelvis lies
                    const btVector3 p = e.puppet.parts[0]->getWorldTransform().getOrigin();
                    PlaceAgent(e, Vec3(p.x(), 0, p.z()));
                    e.puppet.pins.fill(0);
                    e.puppet.muscle = kUnpinnedMuscle;
                    e.puppet.hasTargets = false;
                }
                break;
            }
            default: {
                bool done = true;
                for (float& p : e.puppet.pins) {
                    p = std::min(1.0f, p + kStep);
                    // Pins need about a second from 0 and decide the end of this stage; the muscle
                    // starts at 0.3 and is full sooner, after about 0.7 s.
                    done = done && p >= 1;
                }
                e.puppet.muscle = std::min(1.0f, e.puppet.muscle + kStep);
                if (done) {
                    e.balance = 0;
                    e.puppet.muscle = 1;
                    SetIdle(e);
                }
                break;
            }
        }
    }

    void LoseBalance(Enemy& e) {
        e.balance = 1;
        e.unpinned = 0;
        e.puppet.pins.fill(0);
        e.puppet.muscle = kUnpinnedMuscle;
        crowd_->resetMoveTarget(e.agent);
        if (e.ball >= 0) {  // the ball drops
            Ball& b = balls_[static_cast<size_t>(e.ball)];
            b.heldBy = -1;
            b.available = true;
            SetKinematic(b, false);
            e.ball = -1;
        }
    }

    void Unpin(Enemy& e, int muscle, float amount) {
        if (e.balance == 1 || !(amount > 0)) {
            return;
        }
        if (e.balance == 2) {
            // While the enemy is getting up its pins are still climbing, so small blows are
            // ignored and one of 1 or more knocks it down again.
            if (amount >= 1) {
                LoseBalance(e);
            }
            return;
        }
        auto loosen = [&](int i, float by) {
            if (i >= 0) {
                float& pin = e.puppet.pins[static_cast<size_t>(i)];
                pin = std::max(0.0f, pin - by);
            }
        };
        loosen(muscle, amount);
        // The blow spreads to direct neighbours at half strength: 0.6 on full pins leaves 0.4 on
        // the struck muscle and 0.7 on its parent and children.
        loosen(MuscleLayout()[static_cast<size_t>(muscle)].parent, amount * kUnpinNeighbours);
        for (int i = 0; i < kMuscleCount; ++i) {
            if (MuscleLayout()[static_cast<size_t>(i)].parent == muscle) {
                loosen(i, amount * kUnpinNeighbours);
            }
        }
        if (e.puppet.pins[static_cast<size_t>(muscle)] <= 0) {
            LoseBalance(e);
        }
    }

    void Drive(Enemy& e) {
        const RawPuppet::Turns turns = Turns(e);
        e.puppet.Drive(&turns, world_.getGravity());
    }

    static void ClampSpin(btRigidBody& b, float most) {
        const btVector3 w = b.getAngularVelocity();
        // Scales the vector and so keeps the axis: 50 rad/s against a limit of 40 is multiplied by
        // 0.8. A spin of 0 does not reach the division.
        if (w.length2() > most * most) {
            b.setAngularVelocity(w * (most / w.length()));
        }
    }

    // The spin limits of the parts and the balls, before and after the step.
    void ClampSpins() {
        for (btRigidBody* p : partsClamp_) {
            ClampSpin(*p, kMaxPartSpin);
        }
        for (Ball& b : balls_) {
            if (b.heldBy < 0) {
                ClampSpin(*b.body, kBallMaxSpin);
            }
        }
    }

    // ------------------------------------------------------------- contacts

    // New solid contacts: a thrown ball gets its gravity, a part struck by a
    // body is unpinned; new trigger overlaps: a sensor meeting a resting ball.
    void ScanContacts() {
        touching_.clear();
        for (const detail::TriggerDispatcher::Overlap& o : dispatcher_.overlaps()) {
            const bool begins = o.distance < 0;
            const bool holds = o.distance < kTriggerHoldDistance;
            if (Touch(o.a, o.b, begins, holds)) {
                TriggerEnter(o.a, o.b);
                TriggerEnter(o.b, o.a);
            }
        }
        const int n = dispatcher_.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) {
                continue;
            }
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            const bool trigger = IsTrigger(a) || IsTrigger(b);
            bool begins = false, holds = false;
            for (int p = 0; p < points; ++p) {
                const btManifoldPoint& pt = m->getContactPoint(p);
                const float d = pt.getDistance();
                if (trigger) {
                    begins = begins || d < 0;
                    holds = holds || d < kTriggerHoldDistance;
                } else {
                    // A contact point can carry an impulse while its distance is still above 0,
                    // because Bullet keeps points slightly before they meet; such a push counts as
                    // contact too.
                    const bool pushed = pt.getAppliedImpulse() > 0;
                    begins = begins || d <= 0 || pushed;
                    holds = holds || d <= kHoldDistance || pushed;
                }
            }
            if (!Touch(a, b, begins, holds)) {
                continue;
            }
            if (trigger) {
                TriggerEnter(a, b);
                TriggerEnter(b, a);
            } else {
                Struck(a, b, *m);
                Struck(b, a, *m);
            }
        }
        // The list has to be sorted for the next tick's binary search. After the swap before_
        // holds this tick's pairs, and touching_ keeps the old storage to be cleared and filled
        // again.
        std::sort(touching_.begin(), touching_.end());
        touching_.swap(before_);
    }

    // Keeps a pair that holds, starts one that begins; true for a new pair.
    bool Touch(const btCollisionObject* a, const btCollisionObject* b, bool begins, bool holds) {
        // The lower address goes first, so a pair has the same key whichever way round Bullet
        // reports it; std::less gives an order for unrelated pointers where a plain < need not.
        const std::pair<const void*, const void*> key =
            std::less<>()(static_cast<const void*>(a), static_cast<const void*>(b))
                ? std::pair<const void*, const void*>(a, b)
                : std::pair<const void*, const void*>(b, a);
        const bool before = std::binary_search(before_.begin(), before_.end(), key);
        // A known pair lapses when it no longer holds, a new one waits until it begins: a trigger
        // gap of 0.004 keeps a pair going but does not start one.
        if (before ? !holds : !begins) {
            return false;
        }
        touching_.push_back(key);
        return !before;
    }

    void TriggerEnter(const btCollisionObject* self, const btCollisionObject* other) {
        if (self->getUserIndex() != kSensor || other->getUserIndex() != kBall) {
            return;
        }
        const int ei = self->getUserIndex2();
        const int bi = other->getUserIndex2();
        Enemy& e = enemies_[static_cast<size_t>(ei)];
        const Ball& b = balls_[static_cast<size_t>(bi)];
        // This runs only when a pair is new, so a ball turned down here is not offered again until
        // it leaves the sensor and comes back.
        if (e.ball >= 0 || e.balance != 0 ||
            (e.action != Action::idle && e.action != Action::target)) {
            return;
        }
        const Vec3 pelvis = ToRv(e.puppet.parts[0]->getWorldTransform().getOrigin());
        if (glm::distance(pelvis, playerAt_) > kPickUpPlayerGap && b.available && b.heldBy < 0 &&
            b.body->getLinearVelocity().length() <= kPickUpMaxSpeed) {
            PickUp(e, ei, bi);
        }
    }

    void Struck(const btCollisionObject* self, const btCollisionObject* other,
                const btPersistentManifold& m) {
        if (self->getUserIndex() == kBall) {
            Ball& b = balls_[static_cast<size_t>(self->getUserIndex2())];
            if (b.flying) {
                b.flying = false;
                RestoreGravity(*const_cast<btRigidBody*>(btRigidBody::upcast(self)), world_);
            }
            return;
        }
        if (self->getUserIndex() != kPart) {
            return;
        }
        const auto* part = btRigidBody::upcast(self);
        const auto* body = btRigidBody::upcast(other);
        // Blows from scenery, the player and ragdoll parts are ignored, so of the objects built
        // here just balls unpin a muscle. Asking for a dynamic body also keeps its inverse mass
        // below from being 0.
        if (!body || !IsDynamic(other) || other->getUserIndex() == kPart) {
            return;
        }
        Enemy& e = enemies_[static_cast<size_t>(self->getUserIndex3())];
        const btVector3 rel = body->getLinearVelocity() - part->getLinearVelocity();
        const btScalar closing = std::abs(rel.dot(m.getContactPoint(0).m_normalWorldOnB));
        const btScalar mo = 1 / body->getInvMass();
        const btScalar mp = 1 / part->getInvMass();
        // The closing speed is weighted by the ball's share of the two masses: 18 m/s from a 1 kg
        // ball on a 3 kg part gives 18 * 1 / 4 / 12 = 0.375 of a pin.
        Unpin(e, self->getUserIndex2(), closing * mo / (mo + mp) / kCollisionResistance);
    }

    // ------------------------------------------------------------- carving

    // Free balls carve once still; moving or held ones do not. All of a
    // tick's changes go to the tile cache in one update.
    void Carve() {
        bool changed = false;
        for (Ball& b : balls_) {
            const Vec3 at = ToRv(b.body->getWorldTransform().getOrigin());
            if (b.heldBy >= 0 || b.flying) {
                // Uncarve stands first because || would skip the call once changed is true,
                // leaving the obstacle behind.
                changed = Uncarve(b) || changed;
                b.anchor = at;
                b.still = 0;
                continue;
            }
            // Measured from the anchor and not from the last tick, so slow rolling adds up and
            // past 0.1 m starts the wait again.
            if (glm::distance(at, b.anchor) > kCarveMove) {
                changed = Uncarve(b) || changed;
                b.anchor = at;
                b.still = 0;
                continue;
            }
            b.still += kStep;
            if (!b.carved && b.still >= kCarveStill) {
                const float r = mesh_->settings.agentRadius;
                // The cylinder starts a climb height below the ball, so it reaches down past the
                // surface the ball rests on, and is wider by the agent radius because paths are
                // followed by the agent's centre.
                const float bottom = at.y - ballRadius_ - mesh_->settings.agentMaxClimb;
                const float base[3] = {at.x, bottom, at.z};
                mesh_->tileCache->addObstacle(base, obstacleRadius_ + r,
                                              at.y + ballRadius_ - bottom, &b.carved);
                changed = true;
            }
        }
        if (!changed) {
            return;
        }
        // One update rebuilds at most one tile, so it is repeated until the cache reports that it
        // is done; the count of 1000 bounds the loop.
        bool upToDate = false;
        for (int i = 0; i < 1000 && !upToDate; ++i) {
            mesh_->tileCache->update(0, mesh_->navMesh.get(), &upToDate);
        }
    }

    // Only queues the removal; the mesh changes when the tile cache is next updated. True tells
    // Carve that such an update is needed.
    bool Uncarve(Ball& b) {
        if (!b.carved) {
            return false;
        }
        mesh_->tileCache->removeObstacle(b.carved);
        b.carved = 0;
        return true;
    }

    btDefaultCollisionConfiguration config_;
    // Bullet's dispatcher with the GJK-only overlap test for trigger pairs,
    // as the game's world has.
    detail::TriggerDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    PairFilter filter_;
    ShapeStore shapes_;
    RawPuppet::Shapes partShapes_;
    // Owns every body and trigger; the raw pointers in enemies_, balls_, partsClamp_ and the
    // player's fields all point to objects held here.
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    btCollisionShape* sensorShape_ = nullptr;
    btCollisionShape* bodyTriggerShape_ = nullptr;
    std::vector<btRigidBody*> partsClamp_;
    std::vector<Enemy> enemies_;
    std::vector<Ball> balls_;
    std::vector<Vec3> targets_;
    float ballRadius_ = 0.22f;
    float obstacleRadius_ = 0.3f;
    std::unique_ptr<btCapsuleShape> playerShape_;
    btRigidBody* player_ = nullptr;
    float playerHalf_ = 0.9f;
    btRigidBody* pickup_ = nullptr;
    btRigidBody* push_ = nullptr;
    float pushForward_ = 0.75f;
    Vec3 playerAt_{0};
    float playerYaw_ = 0;
    std::unique_ptr<detail::NavMeshData> mesh_;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
    std::array<dtPolyRef, 256> path_{};
    std::vector<std::pair<const void*, const void*>> touching_, before_;
    Random random_;
    long throwing_ = 0;
    long holding_ = 0;
};

RawMatch::RawMatch(const MapDefinition& map) : impl_(std::make_unique<Impl>(map)) {}

// Defined here, where Impl is complete, because destroying the owning pointer needs its full type.
RawMatch::~RawMatch() = default;

void RawMatch::Tick() {
    impl_->Tick();
}

long RawMatch::throwingTicks() const {
    return impl_->throwing();
}

long RawMatch::holdingTicks() const {
    return impl_->holding();
}

int RawMatch::enemies() const {
    return impl_->enemies();
}

WorldLoad RawMatch::load() const {
    return impl_->load();
}

int RawMatch::enemiesDown() const {
    return impl_->down();
}

}  // namespace rv::bench
