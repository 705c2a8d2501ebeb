#include "platform/physics/detail/TriggerDispatcher.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

namespace rv::detail {
namespace {

bool IsTrigger(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

const btConvexShape* Convex(const btCollisionObject* o) {
    const btCollisionShape* s = o->getCollisionShape();
    return s && s->isConvex() ? static_cast<const btConvexShape*>(s) : nullptr;
}

}  // namespace

TriggerDispatcher::TriggerDispatcher(btCollisionConfiguration* config)
    : btCollisionDispatcher(config) {
    setNearCallback(&TriggerDispatcher::NearCallback);
}

void TriggerDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache,
                                                  const btDispatcherInfo& info,
                                                  btDispatcher* dispatcher) {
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
        dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
        pair.m_algorithm = nullptr;
    }
    if (!dispatcher.needsCollision(a, b)) {
        return;
    }
    const btTransform& ta = a->getWorldTransform();
    const btTransform& tb = b->getWorldTransform();
    btVector3 guess = ta.getOrigin() - tb.getOrigin();
    if (guess.fuzzyZero()) {
        guess.setValue(1, 0, 0);
    }
    btGjkEpaSolver2::sResults r;
    float distance = -1;  // the shapes' cores meet: deep inside
    if (btGjkEpaSolver2::Distance(sa, ta, sb, tb, guess, r)) {
        distance = static_cast<float>(r.distance - sa->getMargin() - sb->getMargin());
    }
    if (distance < kReportDistance) {
        static_cast<TriggerDispatcher&>(dispatcher).overlaps_.push_back({a, b, distance});
    }
}

}  // namespace rv::detail
