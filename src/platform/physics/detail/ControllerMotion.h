// Engine-internal: collide-and-slide for CharacterController::Move.
// A move is split into an optional lift by the step offset, a sideways slide
// (walkable slopes are climbed, steeper ones act as walls), and a drop by the
// lift plus any downward motion. If the lifted attempt lands on ground too
// steep to stand on, the move is redone without the lift. Every sweep keeps
// the skin width from what it hits.
#pragma once

#include "platform/physics/PhysicsTypes.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace rv::detail {

struct ColliderState;

struct ControllerTouch {
    ColliderState* collider = nullptr;
    Vec3 point{0};
    Vec3 normal{0};
    Vec3 direction{0};
    float length = 0;
};

struct ControllerSettings {
    float slopeLimitCos = 0.7071f;  // cos of the slope limit
    float stepOffset = 0.3f;
    float skinWidth = 0.08f;
};

class ControllerMotion {
public:
    // Sweeps and contact tests go to `world`, the world `self` is in.
    ControllerMotion(btCollisionWorld& world, ColliderState& self,
                     const ControllerSettings& settings);

    // Moves the capsule centre from `start` by `motion`; returns the end and
    // fills `flags` and `touches`.
    Vec3 Move(const Vec3& start, const Vec3& motion, uint8_t& flags,
              std::vector<ControllerTouch>& touches);
    // Pushes the capsule at `centre` out of static and kinematic geometry.
    Vec3 Depenetrate(const Vec3& centre);

private:
    struct Hit {
        bool hit = false;
        float distance = 0;  // how far the centre may travel, skin kept
        Vec3 normal{0};
        Vec3 point{0};
        ColliderState* collider = nullptr;
    };
    struct Attempt {
        Vec3 end{0};
        uint8_t flags = 0;
        bool steepLanding = false;
        std::vector<ControllerTouch> touches;
    };

    Attempt Try(const Vec3& start, const Vec3& side, float up, float lift);
    float Lift(Vec3& p, float amount, Attempt& a, bool report);
    void Slide(Vec3& p, const Vec3& motion, Attempt& a);
    void Drop(Vec3& p, float amount, Attempt& a, bool lifted);
    Hit Sweep(const Vec3& from, const Vec3& delta) const;
    [[nodiscard]] bool Walkable(const Vec3& normal) const;
    void Touch(Attempt& a, const Hit& h, const Vec3& dir, float length) const;

    btCollisionWorld& world_;
    ColliderState& self_;
    ControllerSettings settings_;
};

}  // namespace rv::detail
