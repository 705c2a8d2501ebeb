/*
 * Connects collider components to the physics world and answers geometric questions about them.
 * Enabling registers the collider with the current world; later changes go to the world recorded
 * in state_, and while that is null the setters only store their values. bounds and ClosestPoint
 * ask the subclass for its shape through Describe, then apply the transform's present scale and
 * pose, so they need no simulation step first.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Log.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsObject.h"
#include "platform/physics/detail/ShapeDesc.h"
#include "platform/physics/detail/WorldImpl.h"
#include "platform/scene/GameObject.h"

#include <limits>

namespace rv {
namespace {
// Subclasses number their bits from 2 because all share warned_. Friction and bounciness share one
// bit, so a warning about either silences the other.
constexpr uint32_t kWarnMaterial = 1u << 0;
constexpr uint32_t kWarnTriggerController = 1u << 1;

// d.center is local and unscaled; TransformPoint applies the object's scale, rotation and position
// to it.
detail::ShapePose PoseOf(const Collider& c, const detail::ShapeDesc& d) {
    const Transform* t = c.transform();
    return {t->TransformPoint(d.center), d.upright ? math::Identity() : t->rotation()};
}
}  // namespace

Collider::~Collider() {
    if (state_) {
        state_->world->RemoveCollider(*this, true);
    }
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->impl().AddCollider(*this);
    }
}

void Collider::OnDisable() {
    if (state_) {
        state_->world->RemoveCollider(*this, false);
    }
}

void Collider::OnDestroy() {
    if (state_) {
        // The collider's own world comes first, as it need not be the current one. Without a state
        // the current world is still told.
        state_->world->ColliderDestroyed(*this);
    } else if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->impl().ColliderDestroyed(*this);
    }
}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) {
        return;
    }
    if (trigger && dynamic_cast<CharacterController*>(this)) {
        WarnOnce(kWarnTriggerController, "a character controller cannot be a trigger");
        return;
    }
    // Set before the world is told, so that TriggerChanged can read the new value.
    isTrigger_ = trigger;
    if (state_) {
        state_->world->TriggerChanged(*this);
    }
}

// Searched on each call, so the answer follows changes of parent.
Rigidbody* Collider::attachedRigidbody() const {
    return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

Bounds Collider::bounds() const {
    detail::ShapeDesc d;
    Describe(d);
    const detail::ScaledShape s = detail::ScaleShape(d, transform()->lossyScale());
    const detail::ShapePose pose = PoseOf(*this, d);
    if (s.kind == detail::ShapeDesc::Kind::Mesh && !s.vertices.empty()) {
        // Starting from opposite extremes lets the first vertex replace both corners. The lower
        // limit is -max() because min() is the smallest positive normal float.
        Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (const Vec3& v : s.vertices) {
            const Vec3 w = pose.position + pose.rotation * v;
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        // Bounds takes a centre and half sizes: x from 2 to 6 gives centre 4 and extent 2.
        return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    }
    return {pose.position, detail::WorldExtents(s, pose.rotation)};
}

Vec3 Collider::ClosestPoint(const Vec3& point) const {
    detail::ShapeDesc d;
    Describe(d);
    const detail::ScaledShape s = detail::ScaleShape(d, transform()->lossyScale());
    return detail::ClosestPointOnShape(s, PoseOf(*this, d), point);
}

void Collider::SetFriction(float friction) {
    if (!std::isfinite(friction)) {
        WarnOnce(kWarnMaterial, "friction and bounciness must be finite; kept");
        return;
    }
    friction_ = std::clamp(friction, 0.0f, 1.0f);
    ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
    if (!std::isfinite(bounciness)) {
        WarnOnce(kWarnMaterial, "friction and bounciness must be finite; kept");
        return;
    }
    bounciness_ = std::clamp(bounciness, 0.0f, 1.0f);
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (state_) {
        state_->world->ShapeChanged(*this);
    }
}

void Collider::WarnOnce(uint32_t bit, const char* what) const {
    if (warned_ & bit) {
        return;
    }
    // warned_ is mutable so that const methods can warn too. The bit is never cleared here, so a
    // repeat stays silent even after good values.
    warned_ |= bit;
    LogWarning("physics: collider on '", gameObject() ? gameObject()->name() : std::string("?"),
               "': ", what);
}

}  // namespace rv
