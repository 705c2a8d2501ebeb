/*
 * Moves a character's capsule through the world by convex sweeps, and separately pushes it out of
 * geometry it overlaps. Move runs Try, which passes one running position through Lift, Slide and
 * Drop; these ask Sweep how far the centre may go and note flags and touches in a shared Attempt.
 * The touches of an attempt that is redone are dropped with it. Move only computes positions and
 * leaves the Bullet object where it is, while Depenetrate writes the body's transform as it goes.
 * Both sweeps and contact tests filter twice: by object in needsCollision, then by collider in
 * addSingleResult.
 */
#include "platform/physics/detail/ControllerMotion.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/PhysicsObject.h"
#include "platform/scene/GameObject.h"

namespace rv::detail {
namespace {

// Slide and Drop may each change direction this often; motion still left after the last sweep is
// given up.
constexpr int kSlideIterations = 4;
constexpr int kDepenetrateIterations = 4;
// Shorter moves are not swept, which also keeps direction vectors from being divided by a length
// near zero.
constexpr float kMinMove = 1e-5f;
// Penetration shallower than this is left to the skin width.
constexpr float kPenetrationSlop = 1e-4f;

// Whether the controller meets this collider at all: not itself, not a
// trigger, not something it carries, and allowed by the layer matrix.
bool Blocks(const ColliderState& self, const ColliderState& other, uint32_t selfMask) {
    if (&other == &self || other.collider->isTrigger()) {
        return false;
    }
    // One bit per layer: a collider on layer 3 is tested against 1u << 3, which is 8.
    if ((selfMask & (1u << LayerOf(other))) == 0) {
        return false;
    }
    return !other.collider->transform()->IsChildOf(self.collider->transform());
}

// The coarse half of the filter, answered from the object's record before any shape is tested.
// Which collider of a body is hit is known only afterwards, so Blocks has to decide the rest.
bool ObjectMayBlock(const PhysicsObject* obj, const ColliderState& self) {
    return obj && obj != &self.obj && !obj->trigger && obj->collides &&
           obj->owner != self.controller;
}

class SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
public:
    // `from` and `to` must differ, since their difference is normalised; Sweep returns early for
    // tiny moves.
    SweepCallback(const ColliderState& self, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to),
          self_(self),
          dir_((to - from).normalized()),
          mask_(Physics::CollisionMaskOf(LayerOf(self))) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ClosestConvexResultCallback::needsCollision(proxy) &&
               ObjectMayBlock(ObjectOf(static_cast<btCollisionObject*>(proxy->m_clientObject)),
                              self_);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const PhysicsObject* obj = ObjectOf(r.m_hitCollisionObject);
        // For a compound shape Bullet puts the child index into m_triangleIndex. For a mesh it is
        // a real triangle index, which ResolveCollider ignores because the object has a single
        // collider.
        ColliderState* st =
            obj ? ResolveCollider(*obj,
                                  r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1)
                : nullptr;
        // A refused hit never reaches the base class, so the closest fraction stays as it was and
        // a blocker farther along can still be found.
        if (!st || !Blocks(self_, *st, mask_)) {
            return 1;
        }
        // dir_ is in world space, so a normal given in the object's space is rotated first.
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                          : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                r.m_hitNormalLocal;
        // Surfaces we slide along or move away from do not stop us.
        if (n.dot(dir_) > -1e-4f) {
            return 1;
        }
        // The base class overwrites its record with the result it is given; setting `hit` here
        // keeps collider, normal and fraction from the same surface.
        hit = st;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }

    ColliderState* hit = nullptr;

private:
    const ColliderState& self_;
    btVector3 dir_;
    uint32_t mask_;
};

class PenetrationCallback : public btCollisionWorld::ContactResultCallback {
public:
    explicit PenetrationCallback(const ColliderState& self)
        : self_(self), mask_(Physics::CollisionMaskOf(LayerOf(self))) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsObject* obj = ObjectOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        // Moving bodies get out of the way themselves; only scenery pushes back.
        return ContactResultCallback::needsCollision(proxy) && ObjectMayBlock(obj, self_) &&
               !obj->dynamic;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet may report the capsule on either side of the contact. The normal on B points
        // towards A, so it is negated when the capsule is B and then always points out of the
        // obstacle.
        const bool selfIs0 = w0->getCollisionObject() == self_.object.get();
        const btCollisionObjectWrapper* other = selfIs0 ? w1 : w0;
        auto* st = static_cast<ColliderState*>(other->getCollisionShape()->getUserPointer());
        if (!st) {  // a mesh triangle: the object's own collider
            const PhysicsObject* obj = ObjectOf(other->getCollisionObject());
            st = obj ? obj->single : nullptr;
        }
        if (!st || !Blocks(self_, *st, mask_)) {
            return 0;
        }
        // Distance is negative while overlapping, so the smallest is the deepest: after -0.02, a
        // contact at -0.05 replaces it.
        const btScalar d = cp.getDistance();
        if (d < depth) {
            depth = d;
            normal = selfIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0;
    }

    // Starting at the slop means shallower contacts are never recorded; an unchanged value tells
    // Depenetrate that nothing is left to resolve.
    btScalar depth = -kPenetrationSlop;
    btVector3 normal{0, 0, 0};

private:
    const ColliderState& self_;
    uint32_t mask_;
};

}  // namespace

ControllerMotion::ControllerMotion(btCollisionWorld& world, ColliderState& self,
                                   const ControllerSettings& settings)
    : world_(world), self_(self), settings_(settings) {}

// The y of a unit normal is the cosine of the slope. With a limit of 0.7071 (45 degrees), a 40
// degree slope (0.766) passes and a 50 degree one (0.643) does not; the tolerance admits slopes
// right at the limit.
bool ControllerMotion::Walkable(const Vec3& normal) const {
    return normal.y >= settings_.slopeLimitCos - 1e-4f;
}

ControllerMotion::Hit ControllerMotion::Sweep(const Vec3& from, const Vec3& delta) const {
    Hit h;
    const float len = glm::length(delta);
    // Reported as no hit, so Lift applies such a tiny amount unswept.
    if (len < kMinMove) {
        return h;
    }
    const Vec3 dir = delta / len;
    // Looking one skin width past the move finds surfaces that the end position would come too
    // close to.
    const float castLength = len + settings_.skinWidth;
    const btVector3 a = ToBt(from);
    const btVector3 b = ToBt(from + dir * castLength);
    SweepCallback cb(self_, a, b);
    // The rotation stays identity, so the capsule is swept unrotated.
    btTransform ta = btTransform::getIdentity();
    btTransform tb = btTransform::getIdentity();
    ta.setOrigin(a);
    tb.setOrigin(b);
    world_.convexSweepTest(static_cast<const btConvexShape*>(self_.shape.get()), ta, tb, cb, 0);
    if (!cb.hasHit() || !cb.hit) {
        return h;
    }
    h.hit = true;
    h.normal = math::Normalized(ToRv(cb.m_hitNormalWorld));
    // Stop where the gap along the surface normal is the skin width.
    const float facing = std::max(-glm::dot(dir, h.normal), 0.1f);
    // With len 1 and skin 0.08 the cast is 1.08 long; a head-on hit at fraction 0.5 gives 0.54 -
    // 0.08 = 0.46. At facing 0.5 the setback doubles to 0.16, and the floor of 0.1 caps it at ten
    // skin widths. Clamping at 0 keeps a capsule already inside the skin from moving backwards.
    h.distance =
        std::clamp(cb.m_closestHitFraction * castLength - settings_.skinWidth / facing, 0.0f, len);
    h.point = ToRv(cb.m_hitPointWorld);
    h.collider = cb.hit;
    return h;
}

void ControllerMotion::Touch(Attempt& a, const Hit& h, const Vec3& dir, float length) const {
    a.touches.push_back({h.collider, h.point, h.normal, dir, length});
}

// Returns the height really gained, which Try hands to Drop to take back. The step lift passes
// report = false, so a low ceiling met while stepping sets no flag and leaves no touch.
float ControllerMotion::Lift(Vec3& p, float amount, Attempt& a, bool report) {
    if (amount <= 0) {
        return 0;
    }
    const Hit h = Sweep(p, Vec3(0, amount, 0));
    const float moved = h.hit ? h.distance : amount;
    p.y += moved;
    if (h.hit && report) {
        a.flags |= kCollisionAbove;
        Touch(a, h, math::kUp, amount);
    }
    return moved;
}

void ControllerMotion::Slide(Vec3& p, const Vec3& motion, Attempt& a) {
    Vec3 remaining = motion;
    for (int i = 0; i < kSlideIterations && glm::length(remaining) > kMinMove; ++i) {
        const float len = glm::length(remaining);
        const Vec3 dir = remaining / len;
        const Hit h = Sweep(p, remaining);
        if (!h.hit) {
            p += remaining;
            return;
        }
        p += dir * h.distance;
        a.flags |= kCollisionSides;
        Touch(a, h, dir, len);
        // A walkable slope keeps its full normal, so the projection below turns the remaining
        // motion uphill.
        Vec3 n = h.normal;
        if (!Walkable(n)) {
            // Too steep to climb: slide along it as along a wall.
            n.y = 0;
            // A surface facing straight down has no sideways part to slide along.
            if (glm::length(n) < 1e-4f) {
                return;
            }
            n = glm::normalize(n);
        }
        // Removes the part going into the surface: a rest of (0.6, 0, 0) against normal (-0.707,
        // 0, 0.707) becomes (0.3, 0, 0.3).
        Vec3 rest = dir * (len - h.distance);
        rest -= n * glm::dot(rest, n);
        if (glm::dot(rest, motion) <= 0) {
            return;  // never turn back against the requested motion
        }
        remaining = rest;
    }
}

void ControllerMotion::Drop(Vec3& p, float amount, Attempt& a, bool lifted) {
    Vec3 remaining(0, -amount, 0);
    for (int i = 0; i < kSlideIterations && glm::length(remaining) > kMinMove; ++i) {
        const float len = glm::length(remaining);
        const Vec3 dir = remaining / len;
        const Hit h = Sweep(p, remaining);
        if (!h.hit) {
            p += remaining;
            return;
        }
        p += dir * h.distance;
        Touch(a, h, dir, len);
        // Landing discards the rest of the fall, so a character does not creep down a slope it can
        // stand on.
        if (Walkable(h.normal)) {
            a.flags |= kCollisionBelow;
            return;
        }
        // Ground too steep to stand on: slide down it.
        a.flags |= kCollisionSides;
        if (lifted) {
            a.steepLanding = true;
        }
        // The full normal is used here: (0, -1, 0) on a 60 degree slope with normal (0.866, 0.5,
        // 0) becomes (0.433, -0.75, 0).
        Vec3 rest = dir * (len - h.distance);
        rest -= h.normal * glm::dot(rest, h.normal);
        if (rest.y >= 0) {
            return;
        }
        remaining = rest;
    }
}

ControllerMotion::Attempt ControllerMotion::Try(const Vec3& start, const Vec3& side, float up,
                                                float lift) {
    Attempt a;
    Vec3 p = start;
    const float lifted = Lift(p, lift, a, false);
    if (up > 0) {
        Lift(p, up, a, true);
    }
    Slide(p, side, a);
    // Undoes the lift gained plus any downward motion: a lift of 0.3 with `up` at -0.1 drops 0.4.
    // If a ceiling stopped the lift at 0.1, the drop is only 0.2.
    Drop(p, lifted + std::max(0.0f, -up), a, lifted > 0);
    a.end = p;
    return a;
}

Vec3 ControllerMotion::Move(const Vec3& start, const Vec3& motion, uint8_t& flags,
                            std::vector<ControllerTouch>& touches) {
    if (!math::IsFinite(motion)) {
        flags = kCollisionNone;
        return start;
    }
    const Vec3 side(motion.x, 0, motion.z);
    // No step lift while rising or standing still, so the lift never combines with upward motion
    // in Try.
    const bool canStep = settings_.stepOffset > 0 && glm::length(side) > kMinMove && motion.y <= 0;
    Attempt a = Try(start, side, motion.y, canStep ? settings_.stepOffset : 0);
    if (canStep && a.steepLanding) {
        // The lift carried us onto a slope we may not climb: walk without it.
        a = Try(start, side, motion.y, 0);
    }
    flags = a.flags;
    touches = std::move(a.touches);
    return a.end;
}

// The contact test reads the body's own transform, so that must already be at `centre` on entry.
Vec3 ControllerMotion::Depenetrate(const Vec3& centre) {
    auto* body = static_cast<btRigidBody*>(self_.object.get());
    Vec3 c = centre;
    for (int i = 0; i < kDepenetrateIterations; ++i) {
        PenetrationCallback cb(self_);
        world_.contactTest(body, cb);
        if (cb.depth >= -kPenetrationSlop) {
            break;
        }
        // Moves out along the deepest contact only, slightly past touching: a depth of -0.05 moves
        // 0.0501. Other overlaps are left to the next round, which tests from the new place.
        c += ToRv(cb.normal) * (-cb.depth + kPenetrationSlop);
        btTransform tr = body->getWorldTransform();
        tr.setOrigin(ToBt(c));
        body->setWorldTransform(tr);
        // Keeps the broad phase's box in line with the transform just written.
        world_.updateSingleAabb(body);
    }
    return c;
}

}  // namespace rv::detail
