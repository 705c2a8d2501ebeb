/*
 * Keeps a tree of local poses and works out world matrices and rotations only when they are read.
 * A setter that changes a local value calls MarkDirty, which flags the caches here and below,
 * gives new versions and tells watchers; the next read recomputes up the parent chain as far as
 * the first clean cache. World-space setters convert through the parent and end in the local
 * setters. The version counters are shared by all transforms and are plain integers, so use from
 * several threads needs outside locking.
 */
#include "platform/scene/Transform.h"

#include "platform/scene/GameObject.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

namespace rv {
namespace {
// Versions are drawn from one counter, so a transform never gets back a
// number it had before, even when destroyed and made again at one address.
uint64_t g_lastVersion = 1;
uint64_t g_hierarchyVersion = 1;
uint64_t g_scaleVersion = 1;
}  // namespace

void Transform::Watch(TransformWatcher* watcher) {
    watcher->nextWatcher_ = watchers_;
    watchers_ = watcher;
}

// Walks the links rather than the watchers, so removing the first one needs no special case. A
// watcher that isn't on the list is left as it is.
void Transform::Unwatch(TransformWatcher* watcher) {
    for (TransformWatcher** w = &watchers_; *w; w = &(*w)->nextWatcher_) {
        if (*w == watcher) {
            *w = watcher->nextWatcher_;
            watcher->nextWatcher_ = nullptr;
            return;
        }
    }
}

uint64_t Transform::hierarchyVersion() {
    return g_hierarchyVersion;
}

uint64_t Transform::scaleVersion() {
    return g_scaleVersion;
}

void Transform::HierarchyChanged() {
    ++g_hierarchyVersion;
    ++g_scaleVersion;  // a new parent brings new scales above
}

const Mat4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        // Translation * rotation * scale, written out: the same numbers as
        // the three matrix products, without their multiplications by 0 and 1.
        Mat4 local = glm::mat4_cast(localRotation_);
        local[0] *= localScale_.x;
        local[1] *= localScale_.y;
        local[2] *= localScale_.z;
        local[3] = Vec4(localPosition_, 1);
        // The recursion cleans each dirty ancestor on the way, so a clean matrix here means clean
        // ones above, which MarkDirty's early return relies on.
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

const Mat4& Transform::worldToLocalMatrix() const {
    if (inverseDirty_) {
        inverse_ = glm::inverse(localToWorldMatrix());
        inverseDirty_ = false;
    }
    return inverse_;
}

uint64_t Transform::version() const {
    // A clean transform is marked, and so renumbered, by the next move of it
    // or of a parent; a dirty one might not be.
    (void)localToWorldMatrix();
    return version_;
}

void Transform::MarkDirty() {
    // Both flags must be set to stop here: reading only rotation() cleans one of them, here and
    // above, and a later move must still reach it.
    if (dirty_ && rotationDirty_) {
        return;  // children of a dirty transform are dirty already
    }
    dirty_ = inverseDirty_ = rotationDirty_ = true;
    version_ = ++g_lastVersion;
    for (TransformWatcher* w = watchers_; w;) {
        TransformWatcher* next = w->nextWatcher_;  // it may unwatch itself
        w->TransformMoved(*this);
        w = next;
    }
    for (Transform* c : children_) {
        c->MarkDirty();
    }
}

Vec3 Transform::position() const {
    return Vec3(localToWorldMatrix()[3]);
}

void Transform::SetPosition(const Vec3& world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
    if (rotationDirty_) {
        worldRotation_ =
            parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
        rotationDirty_ = false;
    }
    return worldRotation_;
}

void Transform::SetRotation(const Quat& world) {
    SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
    SetPosition(p);
    SetRotation(r);
}

Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetLocalPosition(const Vec3& v) {
    // Setting the pose it has is no move: the hierarchy below stays clean and
    // keeps its versions, so per-tick work can skip it.
    if (v == localPosition_) {
        return;
    }
    localPosition_ = v;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
    // Compared after normalising, since the stored value is normalised too; a raw, scaled input
    // would look like a move.
    const Quat normalized = glm::normalize(q);
    if (normalized == localRotation_) {
        return;
    }
    localRotation_ = normalized;
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& v) {
    if (v == localScale_) {
        return;
    }
    ++g_scaleVersion;
    localScale_ = v;
    MarkDirty();
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(localToWorldMatrix() * Vec4(local, 1));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(worldToLocalMatrix() * Vec4(world, 1));
}

Vec3 Transform::InverseTransformDirection(const Vec3& world) const {
    return glm::inverse(rotation()) * world;
}

Vec3 Transform::TransformVector(const Vec3& local) const {
    return Vec3(localToWorldMatrix() * Vec4(local, 0));
}

Vec3 Transform::InverseTransformVector(const Vec3& world) const {
    return Vec3(worldToLocalMatrix() * Vec4(world, 0));
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (glm::length(dir) > 1e-6f) {
        SetRotation(math::LookRotation(dir, worldUp));
    }
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const Quat q = math::AngleAxis(degrees, axis);
    // Turns the offset from the point: (1, 0, 0) turned 180 degrees about y gives (-1, 0, 0).
    // Moving doesn't alter rotation(), so the next line still reads the old one.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
    const Quat q = math::Euler(eulerDegrees);
    // World turns multiply on the left and local ones on the right, so q acts about the parentless
    // world axes or the object's own.
    if (worldSpace) {
        SetRotation(q * rotation());
    } else {
        SetLocalRotation(localRotation_ * q);
    }
}

void Transform::Translate(const Vec3& delta, bool worldSpace) {
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

// Only unlinks; the cached pose isn't marked here, so a caller that goes on using the transform
// must do that, as SetParent does at its end.
void Transform::Detach() {
    if (parent_) {
        std::erase(parent_->children_, this);
        parent_ = nullptr;
        HierarchyChanged();
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // Parenting to itself or to a descendant would close a ring, and the walks up the parents
    // would never end.
    if (newParent == parent_ || newParent == this || (newParent && newParent->IsChildOf(this))) {
        return;
    }
    const bool wasActive = owner_->activeInHierarchy();
    // The world pose and scale must be read before unlinking, while the old parent still counts.
    const Vec3 p = position();
    const Quat r = rotation();
    const Vec3 s = lossyScale();
    Detach();
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
    }
    HierarchyChanged();
    if (worldPositionStays) {
        SetPosition(p);
        SetRotation(r);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // Divides out the parent's scale: world 2 under a parent of 4 becomes 0.5 local. A zero
        // parent axis can't be divided out, so the world value is used as it is.
        SetLocalScale(Vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y,
                           ps.z != 0 ? s.z / ps.z : s.z));
    }
    dirty_ = false;  // force the walk below to reach every child
    MarkDirty();
    owner_->HierarchyChanged(wasActive);
}

Transform* Transform::GetChild(int i) const {
    return i >= 0 && i < childCount() ? children_[static_cast<size_t>(i)] : nullptr;
}

// Looks at direct children only; the first match wins, and null means none.
Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_) {
        if (c->owner_->name() == childName) {
            return c;
        }
    }
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) {
        t = t->parent_;
    }
    return t;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == other) {
            return true;
        }
    }
    return false;
}

}  // namespace rv
