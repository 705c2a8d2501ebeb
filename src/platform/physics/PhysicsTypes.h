// Plain types shared by the physics components and queries.
// Units: metres, seconds, kilograms; velocities in m/s, angular velocities in
// radians per second (world axes). Y up, Z forward, X right.
// Pointers inside these structs are valid only during the call that hands
// them out (a callback or a query's result); keep a Ref to hold on to them.
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <vector>

namespace rv {

class Collider;
class Rigidbody;
class CharacterController;
class GameObject;
class Transform;

// How AddForce / AddTorque values are read.
enum class ForceMode : uint8_t {
    Force,           // newtons, applied over the next physics step (uses mass)
    Acceleration,    // m/s², applied over the next physics step (ignores mass)
    Impulse,         // N·s, applied at once (uses mass)
    VelocityChange,  // m/s, applied at once (ignores mass)
};

enum class CollisionDetectionMode : uint8_t {
    Discrete,    // one overlap test per step; fast small bodies may pass through thin walls
    Continuous,  // the motion of each step is swept, so a fast body stops at the first surface
};

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction : uint8_t { Ignore, Collide };

// What a CharacterController::Move touched, as bits.
enum CollisionFlags : uint8_t {
    kCollisionNone = 0,
    kCollisionSides = 1,
    kCollisionAbove = 2,
    kCollisionBelow = 4,
};

// Layer masks: bit i stands for layer i.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr int kIgnoreRaycastLayer = 2;
// What queries see unless told otherwise: every layer but "ignore raycast".
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};  // half the size
    [[nodiscard]] Vec3 min() const { return center - extents; }
    [[nodiscard]] Vec3 max() const { return center + extents; }
    [[nodiscard]] Vec3 size() const { return extents * 2.0f; }
    [[nodiscard]] bool Contains(const Vec3& p) const;
};

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};        // unit, from the other collider towards this one
    float separation = 0;  // negative while the two overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// Handed to OnCollisionEnter of the components on both sides of a contact
// that has just begun. Described from the receiver's side.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // its body, or null for a static collider
    GameObject* gameObject = nullptr;  // the body's object, else the collider's
    Transform* transform = nullptr;    // gameObject's transform
    // Velocity of the other side relative to this one as the two met
    // (before the contact was resolved); its length is the impact speed.
    Vec3 relativeVelocity{0};
    std::vector<ContactPoint> contacts;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;  // the body's transform, else the collider's
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
};

// Handed to OnControllerColliderHit on the controller's object for each
// collider a Move touched.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;  // the touched collider's object
    Transform* transform = nullptr;
    Vec3 point{0};
    Vec3 normal{0};         // surface normal at the touch, pointing at the controller
    Vec3 moveDirection{0};  // unit direction of the move segment that touched
    float moveLength = 0;   // length of that segment
};

}  // namespace rv
