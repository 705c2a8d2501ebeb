/*
 * Passes transform moves on to the world, traces a hit on a Bullet object back to its collider,
 * and decides from two object records whether the pair may meet.
 */
#include "platform/physics/detail/PhysicsObject.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/detail/WorldImpl.h"
#include "platform/scene/GameObject.h"

namespace rv::detail {

void ColliderState::TransformMoved(Transform& moved) {
    world->ColliderMoved(*this, moved);
}

void BodyState::TransformMoved(Transform& /*moved*/) {
    world->MarkMoved(*this);
}

ColliderState* ResolveCollider(const PhysicsObject& obj, int childIndex) {
    if (obj.single) {
        return obj.single;
    }
    if (obj.kind != HomeKind::Body || !obj.body) {
        return nullptr;
    }
    const BodyState& bs = *obj.body;
    if (bs.compound && childIndex >= 0 && childIndex < bs.compound->getNumChildShapes()) {
        return static_cast<ColliderState*>(
            bs.compound->getChildShape(childIndex)->getUserPointer());
    }
    // Predictive contacts carry no child index; name the body's first collider.
    return bs.colliders.empty() ? nullptr : bs.colliders.front();
}

bool PairAllowed(const PhysicsObject& a, const PhysicsObject& b) {
    if (!a.collides || !b.collides) {
        return false;
    }
    // Two null owners do not count as the same owner.
    if (a.owner && a.owner == b.owner) {
        return false;
    }
    if ((Physics::CollisionMaskOf(a.layer) & (1u << b.layer)) == 0) {
        return false;
    }
    // A kinematic body is movable but not dynamic, so it can set off a trigger, while two
    // kinematic solids are refused below.
    if (a.trigger || b.trigger) {
        return a.movable || b.movable;
    }
    return a.dynamic || b.dynamic;
}

int LayerOf(const ColliderState& st) {
    return st.collider->gameObject()->layer();
}

}  // namespace rv::detail
