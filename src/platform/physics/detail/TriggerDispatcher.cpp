/*
 * Sorts the broadphase pairs of a dispatch into two paths. NearCallback hands pairs without a
 * trigger, or with a shape that is not convex, to Bullet's default callback; for the rest it works
 * out one distance and appends it to overlaps_. ClosedForm is tried first and GJK takes the pairs
 * it declines. The list belongs to a single dispatch: dispatchAllCollisionPairs empties it and
 * then lets Bullet run the callback, so it must be read before the next dispatch.
 */
#include "platform/physics/detail/TriggerDispatcher.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

namespace rv::detail {
namespace {

// Goes by the collision flag alone, so any object set to give no contact response counts, whatever
// made it.
bool IsTrigger(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// Null for a missing shape and for compounds and triangle meshes, which sends their pairs down
// Bullet's own path.
const btConvexShape* Convex(const btCollisionObject* o) {
    const btCollisionShape* s = o->getCollisionShape();
    return s && s->isConvex() ? static_cast<const btConvexShape*>(s) : nullptr;
}

// A sphere or a capsule as a segment with a radius (a sphere's segment is a point).
struct Rounded {
    // World-space ends of the segment; both are the centre for a sphere.
    btVector3 p, q;
    btScalar radius;
};

bool AsRounded(const btConvexShape* s, const btTransform& t, Rounded& out) {
    switch (s->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            out = {t.getOrigin(), t.getOrigin(), static_cast<const btSphereShape*>(s)->getRadius()};
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* c = static_cast<const btCapsuleShape*>(s);
            btVector3 axis(0, 0, 0);
            // Half the distance between the cap centres, laid along the capsule's local axis and
            // turned into the world below. The caps themselves are covered by the radius.
            axis[c->getUpAxis()] = c->getHalfHeight();
            const btVector3 half = t.getBasis() * axis;
            out = {t.getOrigin() - half, t.getOrigin() + half, c->getRadius()};
            return true;
        }
        default:
            return false;
    }
}

// Squared distance between segments p1q1 and p2q2 (closest points by clamped
// parameters, as in Ericson's Real-Time Collision Detection 5.1.9).
btScalar SegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                          const btVector3& q2) {
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    constexpr btScalar kEps = btScalar(1e-12);
    btScalar s = 0, t = 0;
    if (a <= kEps && e <= kEps) {
        // Both segments are points; going on would divide by a zero length.
        return r.length2();
    }
    if (a <= kEps) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= kEps) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            // Parallel segments have no single closest pair, so s starts at 0 and t is worked out
            // from it.
            s = denom > kEps ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                // t fell off the second segment: it is pinned to the end, and s is worked out
                // again for that end point.
                t = 0;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Distance from a point to a box's surface, negative inside.
btScalar PointBoxDistance(const btVector3& point, const btBoxShape& box, const btTransform& t) {
    // In the box's frame the test is per axis. With half sizes of 1, a point at (3, 0, 0) is 2
    // outside; one at (0.5, 0, 0) gives -0.5, the way to the nearest face.
    const btVector3 local = t.invXform(point);
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btVector3 outside(btMax(btFabs(local.x()) - half.x(), btScalar(0)),
                            btMax(btFabs(local.y()) - half.y(), btScalar(0)),
                            btMax(btFabs(local.z()) - half.z(), btScalar(0)));
    if (!outside.fuzzyZero()) {
        return outside.length();
    }
    return -btMin(half.x() - btFabs(local.x()),
                  btMin(half.y() - btFabs(local.y()), half.z() - btFabs(local.z())));
}

// Exact distances for the pairs triggers mostly meet: rounded shapes with
// each other and spheres with boxes. False for any other pair.
bool ClosedForm(const btConvexShape* sa, const btTransform& ta, const btConvexShape* sb,
                const btTransform& tb, btScalar& distance) {
    Rounded a, b;
    const bool ra = AsRounded(sa, ta, a);
    const bool rb = AsRounded(sb, tb, b);
    if (ra && rb) {
        distance = btSqrt(SegmentDistance2(a.p, a.q, b.p, b.q)) - a.radius - b.radius;
        return true;
    }
    const bool sphereA = sa->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    const bool sphereB = sb->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    // AsRounded has already filled the sphere's side even though the pair as a whole is not
    // rounded, so its radius can be used here.
    if (sphereA && sb->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        distance =
            PointBoxDistance(ta.getOrigin(), *static_cast<const btBoxShape*>(sb), tb) - a.radius;
        return true;
    }
    if (sphereB && sa->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        distance =
            PointBoxDistance(tb.getOrigin(), *static_cast<const btBoxShape*>(sa), ta) - b.radius;
        return true;
    }
    return false;
}

}  // namespace

TriggerDispatcher::TriggerDispatcher(btCollisionConfiguration* config)
    : btCollisionDispatcher(config) {
    // NearCallback casts its dispatcher back to TriggerDispatcher, which holds because this
    // constructor installs it on its own object.
    setNearCallback(&TriggerDispatcher::NearCallback);
}

void TriggerDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache,
                                                  const btDispatcherInfo& info,
                                                  btDispatcher* dispatcher) {
    // The callback only appends, so results of the last dispatch have to go first.
    overlaps_.clear();
    btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
}

void TriggerDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                     const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btConvexShape* sa = Convex(a);
    const btConvexShape* sb = Convex(b);
    if (!(IsTrigger(a) || IsTrigger(b)) || !sa || !sb) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    if (pair.m_algorithm) {
        // Met before as a solid pair: its manifold would be read as contacts.
        pair.m_algorithm->~btCollisionAlgorithm();
        // The destructor was called by hand because this call only gives the memory back. With the
        // pointer null, Bullet makes a new algorithm if the pair turns solid again.
        dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
        pair.m_algorithm = nullptr;
    }
    // Bullet says no both for sleeping pairs and for pairs that must not collide; the checks below
    // tell the two apart.
    if (!dispatcher.needsCollision(a, b)) {
        if (!a->isActive() && !b->isActive() && a->checkCollideWith(b) && b->checkCollideWith(a)) {
            // Both asleep: not tested, and a pair that was inside stays inside.
            static_cast<TriggerDispatcher&>(dispatcher).overlaps_.push_back({a, b, 0});
        }
        return;
    }
    const btTransform& ta = a->getWorldTransform();
    const btTransform& tb = b->getWorldTransform();
    btScalar exact = 0;
    float distance = -1;  // the shapes' cores meet: deep inside
    if (ClosedForm(sa, ta, sb, tb, exact)) {
        distance = static_cast<float>(exact);
    } else {
        btVector3 guess = ta.getOrigin() - tb.getOrigin();
        // The guess is GJK's first search direction, and a zero vector gives it none.
        if (guess.fuzzyZero()) {
            guess.setValue(1, 0, 0);
        }
        btGjkEpaSolver2::sResults r;
        if (btGjkEpaSolver2::Distance(sa, ta, sb, tb, guess, r)) {
            // GJK measured the shapes without their margins. Cores 0.05 apart with margins of 0.04
            // each come out at -0.03, an overlap.
            distance = static_cast<float>(r.distance - sa->getMargin() - sb->getMargin());
        }
    }
    // Pairs a little apart are listed too, with a positive distance, so an entry alone does not
    // mean an overlap.
    if (distance < kReportDistance) {
        static_cast<TriggerDispatcher&>(dispatcher).overlaps_.push_back({a, b, distance});
    }
}

}  // namespace rv::detail
