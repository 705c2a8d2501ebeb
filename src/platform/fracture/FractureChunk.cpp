/*
 * Links one piece to the Fracturable above it and turns hard contacts into impacts on the whole
 * object. A contact passes the filters in OnCollisionEnter(), goes to the owner's Impact(), and
 * comes back through Free() for each piece that breaks off. The intact state moves one way:
 * nothing here makes a free piece intact again.
 */
#include "platform/fracture/FractureChunk.h"

#include "platform/fracture/Fracturable.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace rv {

Fracturable* FractureChunk::owner() const {
    return gameObject()->GetComponentInParent<Fracturable>();
}

Rigidbody* FractureChunk::body() const {
    return GetComponent<Rigidbody>();
}

int FractureChunk::Impact(const Vec3& point, float force, float radius, bool alsoFreeChunks) {
    Fracturable* o = owner();
    return o ? o->Impact(point, force, radius, alsoFreeChunks) : 0;
}

bool FractureChunk::Free() {
    if (free_) {
        return false;
    }
    free_ = true;
    if (Rigidbody* rb = body()) {
        rb->SetIsKinematic(false);
        rb->WakeUp();
    }
    return true;
}

void FractureChunk::OnCollisionEnter(const Collision& collision) {
    Fracturable* o = owner();
    // The negated comparison also rejects a NaN breakSpeed.
    if (!o || free_ || !(o->breakSpeed > 0) || !collision.rigidbody ||
        collision.rigidbody->isKinematic()) {
        return;
    }
    // Flying pieces of the same thing do not break what is left of it.
    if (const auto* other = collision.rigidbody->GetComponent<FractureChunk>();
        other && other->owner() == o) {
        return;
    }
    // Seen from this kinematic piece, the other body's velocity as it came.
    const Vec3 incoming = collision.relativeVelocity;
    // The full relative speed counts, so a glancing hit breaks as easily as a straight one.
    if (glm::length(incoming) < o->breakSpeed) {
        return;
    }
    const Vec3 point =
        collision.contacts.empty() ? transform()->position() : collision.contacts.front().point;
    // Impact() may run the break message's operation, which could destroy the body, so it is
    // looked up again afterwards.
    Ref<Rigidbody> breaker = collision.rigidbody;
    o->Impact(point, o->breakForce, o->breakRadius, false);
    if (Rigidbody* rb = breaker.Get()) {
        // Replaces whatever velocity the contact left: 10 m/s at a passThrough of 0.7 goes on at
        // 7.
        rb->SetVelocity(incoming * math::Clamp01(o->passThrough));
    }
}

}  // namespace rv
