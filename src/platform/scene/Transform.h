// Position, rotation and scale of a scene object, local to its parent.
// Units: world units (metres); angles in degrees where euler angles appear.
// World values are cached and recomputed when this transform or a parent moves.
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace rv {

class GameObject;
class Transform;

class TransformWatcher {
public:
    virtual void TransformMoved(Transform& moved) = 0;

    TransformWatcher(const TransformWatcher&) = delete;
    TransformWatcher& operator=(const TransformWatcher&) = delete;

protected:
    TransformWatcher() = default;
    ~TransformWatcher() = default;

private:
    friend class Transform;
    TransformWatcher* nextWatcher_ = nullptr;
};

// Cache-line aligned: what reading the world matrix touches fills two lines.
class alignas(64) Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] GameObject* gameObject() const { return owner_; }

    // World space.
    [[nodiscard]] Vec3 position() const;
    void SetPosition(const Vec3& world);
    [[nodiscard]] Quat rotation() const;
    void SetRotation(const Quat& world);
    void SetPositionAndRotation(const Vec3& position, const Quat& rotation);
    [[nodiscard]] Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }
    // Product of the scales up the hierarchy (exact when rotations keep axes aligned).
    [[nodiscard]] Vec3 lossyScale() const;

    // Parent space.
    [[nodiscard]] const Vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& v);
    [[nodiscard]] const Quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    [[nodiscard]] Vec3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }
    [[nodiscard]] const Vec3& localScale() const { return localScale_; }
    void SetLocalScale(const Vec3& v);

    [[nodiscard]] Vec3 forward() const { return rotation() * math::kForward; }
    [[nodiscard]] Vec3 right() const { return rotation() * math::kRight; }
    [[nodiscard]] Vec3 up() const { return rotation() * math::kUp; }

    [[nodiscard]] const Mat4& localToWorldMatrix() const;
    // Changes whenever the world pose or scale may have changed since it was
    // last read (a move of this transform or of a parent, a new parent), so
    // per-tick work can skip what stayed put. Never 0.
    [[nodiscard]] uint64_t version() const;
    [[nodiscard]] const Mat4& worldToLocalMatrix() const;
    // Changes whenever any transform gains, loses or changes its parent, so
    // caches over many transforms can tell that nothing was re-parented.
    [[nodiscard]] static uint64_t hierarchyVersion();
    // Changes whenever any transform's local scale takes a new value or any
    // transform is re-parented: while it stays, no lossy scale changed.
    [[nodiscard]] static uint64_t scaleVersion();

    // Watchers are told of every move that finds this transform clean (its
    // own, a parent's, a new parent), so per-tick work can visit only what
    // moved; moves before its next read are not told again. A watcher stays
    // on one transform until it is unwatched, which must happen before
    // either goes.
    void Watch(TransformWatcher* watcher);
    void Unwatch(TransformWatcher* watcher);

    [[nodiscard]] Vec3 TransformPoint(const Vec3& local) const;
    [[nodiscard]] Vec3 InverseTransformPoint(const Vec3& world) const;
    // Directions ignore scale; vectors include it.
    [[nodiscard]] Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    [[nodiscard]] Vec3 InverseTransformDirection(const Vec3& world) const;
    [[nodiscard]] Vec3 TransformVector(const Vec3& local) const;
    [[nodiscard]] Vec3 InverseTransformVector(const Vec3& world) const;

    // Turns so that forward points at `target`, keeping up as close to `worldUp` as possible.
    void LookAt(const Vec3& target, const Vec3& worldUp = math::kUp);
    // Rotates by `degrees` about `axis` through `point`, moving the position too.
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void Translate(const Vec3& delta, bool worldSpace = false);

    [[nodiscard]] Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world pose is kept. May change
    // whether the object is active in the hierarchy.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    [[nodiscard]] const std::vector<Transform*>& children() const { return children_; }
    [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
    [[nodiscard]] Transform* GetChild(int i) const;
    [[nodiscard]] Transform* Find(std::string_view childName) const;
    [[nodiscard]] Transform* root();
    [[nodiscard]] bool IsChildOf(const Transform* other) const;

private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    void Detach();
    static void HierarchyChanged();

    // Laid out by use: what reading the world matrix touches comes first
    // and together (flags, version, parent, matrix, then the local pose it
    // is made from: 128 bytes), the rest after.
    //
    // World caches, each computed on first use after a move. A dirty matrix
    // or rotation means every child's is dirty too, and the inverse is never
    // clean while the matrix is dirty.
    mutable bool dirty_ = true;
    mutable bool inverseDirty_ = true;
    mutable bool rotationDirty_ = true;
    uint64_t version_ = 1;
    Transform* parent_ = nullptr;
    mutable Mat4 world_{1};
    Quat localRotation_ = math::Identity();
    Vec3 localPosition_{0};
    Vec3 localScale_{1};
    GameObject* owner_;
    std::vector<Transform*> children_;
    TransformWatcher* watchers_ = nullptr;  // told when a move finds this clean
    mutable Quat worldRotation_ = math::Identity();
    mutable Mat4 inverse_{1};
};

}  // namespace rv
