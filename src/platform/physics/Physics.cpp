/*
 * Answers ray, sphere-sweep and overlap queries against the current Bullet world and keeps the
 * 32-layer collision matrix. A query fetches a ready world, checks its input, builds a Filter and
 * lets a Bullet callback gather candidates, which are then sorted and converted for the caller.
 * Filtering happens twice: on the whole object before its shapes are tested, then on the exact
 * collider that was hit. The matrix, its version and the warning bits are globals shared by all
 * worlds.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/PhysicsObject.h"
#include "platform/physics/detail/WorldImpl.h"
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <array>

namespace rv {
namespace {

using detail::ColliderState;
using detail::ObjectOf;
using detail::PhysicsObject;

// Layer collision matrix: bit j of g_masks[i] is set when layers i and j meet.
std::array<uint32_t, 32> g_masks = [] {
    // Every mask must start with all its bits set; value initialisation alone would leave 0, and
    // no two layers would meet.
    std::array<uint32_t, 32> m{};
    m.fill(kAllLayers);
    return m;
}();
// Moves with each edit, so a holder of an older value can tell that its copy is stale.
uint32_t g_matrixVersion = 1;

// Guards both the array index and the shift: g_masks has 32 entries, and 1u << 32 is undefined.
bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

// One bit per kind, so g_warned can remember several at once: after a bad ray and a bad layer it
// holds 1 | 4 = 5.
enum BadQuery : uint32_t {
    kBadRay = 1u << 0,
    kBadRadius = 1u << 1,
    kBadLayer = 1u << 2,
};
uint32_t g_warned = 0;

void WarnQuery(BadQuery kind, const char* what) {
    if ((g_warned & kind) == 0) {
        g_warned |= kind;
        LogWarning("physics: ", what);
    }
}

// Returns null when there is no world, which callers treat as a miss. EnsureReady must come before
// the Bullet calls, so that colliders added since the last step are found too.
detail::WorldImpl* ReadyWorld() {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (!w) {
        return nullptr;
    }
    w->impl().EnsureReady();
    return &w->impl();
}

// The layer mask and trigger choice of one query. The default mask has bit 2 clear, so a collider
// on layer 2 gives mask & 4 = 0 and is skipped.
struct Filter {
    uint32_t mask = kDefaultRaycastLayers;
    bool triggers = false;

    // Cheap test on the whole object before Bullet looks at its shapes.
    [[nodiscard]] bool AcceptsObject(const btBroadphaseProxy* proxy) const {
        const PhysicsObject* obj =
            ObjectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        // An object with no PhysicsObject behind it cannot be traced to a collider, so it is
        // refused before its shapes are tested.
        if (!obj || !obj->collides) {
            return false;
        }
        if (obj->trigger && !triggers) {
            return false;
        }
        // A body's colliders may sit on other layers; they are checked one by one.
        return obj->kind == detail::HomeKind::Body || (mask & (1u << obj->layer)) != 0;
    }
    // Accepts null and refuses it, so callers may pass the result of a failed lookup straight in.
    [[nodiscard]] bool Accepts(const ColliderState* st) const {
        return st && (triggers || !st->collider->isTrigger()) &&
               (mask & (1u << detail::LayerOf(*st))) != 0;
    }
};

// Traces a Bullet hit back to a collider. For compound and mesh shapes Bullet puts the child or
// triangle index in m_triangleIndex; a plain shape comes without shape info, which becomes -1.
ColliderState* HitCollider(const btCollisionObject* o,
                           const btCollisionWorld::LocalShapeInfo* info) {
    const PhysicsObject* obj = ObjectOf(o);
    return obj ? detail::ResolveCollider(*obj, info ? info->m_triangleIndex : -1) : nullptr;
}

// A hit before conversion. The fraction runs from 0 at the start of the cast to 1 at its end;
// point and normal are in world space.
struct Found {
    ColliderState* st = nullptr;
    float fraction = 0;
    Vec3 point{0};
    Vec3 normal{0};
};

// Keeps the nearest hit of each collider.
void Keep(std::vector<Found>& hits, const Found& f) {
    // A mesh can report several triangles: fractions 0.6 and then 0.2 on the same collider leave
    // one entry at 0.2.
    for (Found& h : hits) {
        if (h.st == f.st) {
            if (f.fraction < h.fraction) {
                h = f;
            }
            return;
        }
    }
    hits.push_back(f);
}

// Collects ray hits in one of two ways. With all_ false, hits holds at most the closest one; with
// all_ true it holds one entry per collider in the order Bullet found them, so it still needs
// sorting.
class RayCallback : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(const Filter& filter, bool all, const btVector3& from, const btVector3& to)
        : filter_(filter), all_(all), from_(from), to_(to) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return RayResultCallback::needsCollision(proxy) && filter_.AcceptsObject(proxy);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        ColliderState* st = HitCollider(r.m_collisionObject, r.m_localShapeInfo);
        if (!filter_.Accepts(st)) {
            // The unchanged fraction keeps the ray at its current length, so a refused collider
            // does not hide what lies behind it.
            return m_closestHitFraction;
        }
        // A local normal is turned by the rotation part of the transform only, since a direction
        // must not be translated.
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() *
                                                r.m_hitNormalLocal;
        Found f{st, static_cast<float>(r.m_hitFraction),
                detail::ToRv(from_.lerp(to_, r.m_hitFraction)), math::Normalized(detail::ToRv(n))};
        if (all_) {
            Keep(hits, f);
            return m_closestHitFraction;  // stays 1: keep looking
        }
        // Shortening the ray to this hit makes Bullet pass over anything farther, so a later hit
        // may simply replace the stored one.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.assign(1, f);
        return r.m_hitFraction;
    }

    std::vector<Found> hits;

private:
    Filter filter_;
    bool all_;
    btVector3 from_, to_;
};

// Gathers the nearest hit of each collider along a sweep. It has no closest-only mode because
// SweepSphere must first drop the colliders overlapped at the start before it knows which hit
// comes first.
class SweepCallback : public btCollisionWorld::ConvexResultCallback {
public:
    explicit SweepCallback(const Filter& filter) : filter_(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ConvexResultCallback::needsCollision(proxy) && filter_.AcceptsObject(proxy);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        ColliderState* st = HitCollider(r.m_hitCollisionObject, r.m_localShapeInfo);
        if (filter_.Accepts(st)) {
            const btVector3 n =
                normalInWorld
                    ? r.m_hitNormalLocal
                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // Bullet hands the world hit point in m_hitPointLocal for sweeps.
            Keep(hits, {st, static_cast<float>(r.m_hitFraction), detail::ToRv(r.m_hitPointLocal),
                        math::Normalized(detail::ToRv(n))});
        }
        return m_closestHitFraction;  // stays 1: every collider on the way is wanted
    }

    std::vector<Found> hits;

private:
    Filter filter_;
};

class OverlapCallback : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCallback(const Filter& filter, const btCollisionObject* query)
        : filter_(filter), query_(query) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) && filter_.AcceptsObject(proxy);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet can report points for shapes that are merely close. A positive distance is a gap
        // and does not count; an exact touch at 0 does.
        if (cp.getDistance() > 0) {
            return 0;
        }
        // The probe can be on either side of the pair.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == query_ ? w1 : w0;
        auto* st = static_cast<ColliderState*>(other->getCollisionShape()->getUserPointer());
        if (!st) {  // a mesh triangle
            // Bullet builds triangle shapes on the fly without a user pointer, so the collider is
            // taken from the object instead.
            const PhysicsObject* obj = ObjectOf(other->getCollisionObject());
            st = obj ? obj->single : nullptr;
        }
        if (filter_.Accepts(st) && std::find(found.begin(), found.end(), st) == found.end()) {
            found.push_back(st);
        }
        return 0;
    }

    std::vector<ColliderState*> found;

private:
    Filter filter_;
    const btCollisionObject* query_;
};

// An infinite maxDistance passes because ClampDistance bounds it later, but NaN must stop here:
// std::clamp would hand it through. The length limit keeps normalize from dividing by almost zero.
bool ValidRay(const Vec3& origin, const Vec3& direction, float maxDistance) {
    if (!math::IsFinite(origin) || !math::IsFinite(direction) || glm::length(direction) < 1e-12f ||
        std::isnan(maxDistance)) {
        WarnQuery(kBadRay,
                  "query with a non-finite origin, a zero direction or a NaN distance misses");
        return false;
    }
    return true;
}

// A radius of 0 is valid; Overlaps and SweepSphere raise it to 0.0001 so that Bullet gets a real
// sphere.
bool ValidSphere(const Vec3& centre, float radius) {
    if (!math::IsFinite(centre) || !std::isfinite(radius) || radius < 0) {
        WarnQuery(kBadRadius, "sphere query with a non-finite centre or a negative radius misses");
        return false;
    }
    return true;
}

// Infinity becomes 10000 and a negative distance becomes 0, which callers handle before they cast.
float ClampDistance(float d) {
    return std::clamp(d, 0.0f, Physics::kMaxQueryDistance);
}

// Prefers the body recorded in the collider's state and asks the collider only when there is none.
RaycastHit ToHit(const Found& f, float distance) {
    RaycastHit hit;
    hit.collider = f.st->collider;
    hit.rigidbody = f.st->attached ? f.st->attached : hit.collider->attachedRigidbody();
    hit.transform = hit.rigidbody ? hit.rigidbody->transform() : hit.collider->transform();
    hit.point = f.point;
    hit.normal = f.normal;
    hit.distance = distance;
    return hit;
}

// Ties on the fraction are broken by collider id, so surfaces at equal distance do not depend on
// the order in which Bullet found them.
void SortHits(std::vector<Found>& hits) {
    std::sort(hits.begin(), hits.end(), [](const Found& a, const Found& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.st->id < b.st->id;
    });
}

std::vector<Found> CastRay(detail::WorldImpl& world, const Vec3& origin, const Vec3& dir,
                           float distance, const Filter& filter, bool all) {
    const btVector3 from = detail::ToBt(origin);
    const btVector3 to = detail::ToBt(origin + dir * distance);
    RayCallback cb(filter, all, from, to);
    world.bullet().rayTest(from, to, cb);
    SortHits(cb.hits);
    return std::move(cb.hits);
}

// Runs a contact test with a probe that lives on the stack and is never added to the world.
// Sorting by id makes the result independent of Bullet's pair order.
std::vector<ColliderState*> Overlaps(detail::WorldImpl& world, const Vec3& centre, float radius,
                                     const Filter& filter) {
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), detail::ToBt(centre)));
    OverlapCallback cb(filter, &probe);
    world.bullet().contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(),
              [](const ColliderState* a, const ColliderState* b) { return a->id < b->id; });
    return std::move(cb.found);
}

// Sphere sweep hits in order, the colliders overlapping at the start first
// (or left out, when `withOverlaps` is false).
std::vector<RaycastHit> SweepSphere(const Vec3& origin, float radius, const Vec3& direction,
                                    float maxDistance, uint32_t mask,
                                    QueryTriggerInteraction triggers, bool withOverlaps) {
    std::vector<RaycastHit> out;
    detail::WorldImpl* world = ReadyWorld();
    if (!world || !ValidRay(origin, direction, maxDistance) || !ValidSphere(origin, radius)) {
        return out;
    }
    const Filter filter{mask, triggers == QueryTriggerInteraction::Collide};
    const Vec3 dir = glm::normalize(direction);
    const float distance = ClampDistance(maxDistance);
    // This list serves twice: as the leading results when withOverlaps is set, and as the set of
    // colliders to leave out of the sweep hits.
    const std::vector<ColliderState*> overlapping = Overlaps(*world, origin, radius, filter);
    if (withOverlaps) {
        for (ColliderState* st : overlapping) {
            out.push_back(ToHit({st, 0, st->collider->ClosestPoint(origin), -dir}, 0));
        }
    }
    if (distance <= 0) {
        return out;
    }
    btSphereShape sphere(std::max(radius, 1e-4f));
    const btTransform from(btQuaternion::getIdentity(), detail::ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), detail::ToBt(origin + dir * distance));
    SweepCallback cb(filter);
    world->bullet().convexSweepTest(&sphere, from, to, cb, 0);
    SortHits(cb.hits);
    for (const Found& f : cb.hits) {
        // Without this test a collider overlapped at the start could be listed twice, or be
        // returned by SphereCast as its first hit.
        if (std::find(overlapping.begin(), overlapping.end(), f.st) == overlapping.end()) {
            out.push_back(ToHit(f, f.fraction * distance));
        }
    }
    return out;
}

}  // namespace

// Writes hit only on success; after a miss the caller's value is unchanged. The world is looked up
// first, so bad input without a world misses with no warning.
bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggerInteraction triggers) {
    detail::WorldImpl* world = ReadyWorld();
    if (!world || !ValidRay(origin, direction, maxDistance)) {
        return false;
    }
    const Vec3 dir = glm::normalize(direction);
    const float distance = ClampDistance(maxDistance);
    if (distance <= 0) {
        return false;
    }
    const Filter filter{layerMask, triggers == QueryTriggerInteraction::Collide};
    const std::vector<Found> hits = CastRay(*world, origin, dir, distance, filter, false);
    if (hits.empty()) {
        return false;
    }
    hit = ToHit(hits.front(), hits.front().fraction * distance);
    return true;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                      uint32_t layerMask, QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    return Raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
}

bool Physics::Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, uint32_t layerMask,
                       QueryTriggerInteraction triggers) {
    const Vec3 d = end - start;
    const float length = glm::length(d);
    // Written this way round so that a NaN length is refused along with zero, before the division.
    if (!(length > 0)) {
        return false;
    }
    return Raycast(start, d / length, hit, length, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction,
                                            float maxDistance, uint32_t layerMask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    detail::WorldImpl* world = ReadyWorld();
    if (!world || !ValidRay(origin, direction, maxDistance)) {
        return out;
    }
    const Vec3 dir = glm::normalize(direction);
    const float distance = ClampDistance(maxDistance);
    if (distance <= 0) {
        return out;
    }
    const Filter filter{layerMask, triggers == QueryTriggerInteraction::Collide};
    // Keep has merged hits by collider, so a ray that crosses one mesh twice reports only the
    // nearer crossing.
    for (const Found& f : CastRay(*world, origin, dir, distance, filter, true)) {
        out.push_back(ToHit(f, f.fraction * distance));
    }
    return out;
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    const std::vector<RaycastHit> hits =
        SweepSphere(origin, radius, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) {
        return false;
    }
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vec3& origin, float radius,
                                               const Vec3& direction, float maxDistance,
                                               uint32_t layerMask,
                                               QueryTriggerInteraction triggers) {
    return SweepSphere(origin, radius, direction, maxDistance, layerMask, triggers, true);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    detail::WorldImpl* world = ReadyWorld();
    if (!world || !ValidSphere(center, radius)) {
        return out;
    }
    const Filter filter{layerMask, triggers == QueryTriggerInteraction::Collide};
    for (ColliderState* st : Overlaps(*world, center, radius, filter)) {
        out.push_back(st->collider);
    }
    return out;
}

// --------------------------------------------------------------- layer matrix

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        WarnQuery(kBadLayer, "layer collision change with a layer outside 0-31 ignored");
        return;
    }
    // Both rows change together to keep the matrix symmetric. Ignoring layers 3 and 5 clears bit 5
    // (32) in g_masks[3] and bit 3 (8) in g_masks[5].
    const uint32_t a = 1u << layerA, b = 1u << layerB;
    if (ignore) {
        g_masks[layerA] &= ~b;
        g_masks[layerB] &= ~a;
    } else {
        g_masks[layerA] |= b;
        g_masks[layerB] |= a;
    }
    ++g_matrixVersion;
}

// Reading one row is enough because edits keep the matrix symmetric. An invalid layer gives false
// without a warning.
bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        return false;
    }
    return (g_masks[layerA] & (1u << layerB)) == 0;
}

void Physics::ResetLayerCollisions() {
    g_masks.fill(kAllLayers);
    ++g_matrixVersion;
}

// An invalid layer gets 0, a mask that meets no layer.
uint32_t Physics::CollisionMaskOf(int layer) {
    return ValidLayer(layer) ? g_masks[layer] : 0;
}

uint32_t Physics::LayerMatrixVersion() {
    return g_matrixVersion;
}

// -------------------------------------------------------------------- world

Vec3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->gravity() : Vec3(0, -9.81f, 0);
}

// Gravity is stored in the world, so without one the value is dropped, not kept for a world
// created later.
void Physics::SetGravity(const Vec3& g) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->SetGravity(g);
    }
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->SyncTransforms();
    }
}

}  // namespace rv
