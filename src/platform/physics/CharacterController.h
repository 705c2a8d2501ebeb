// The player's character capsule: an upright capsule moved by Move() with
// collide-and-slide. It climbs steps up to `stepOffset`, walks slopes up to
// `slopeLimit` degrees and is blocked by steeper ones, keeps `skinWidth` away
// from surfaces, and reports every collider a Move touched through
// OnControllerColliderHit on its object's components (after the move).
// It is a kinematic capsule to the rest of the world: balls bounce off it and
// trigger zones report it. Colliders in its own hierarchy (a held ball, its
// pick-up triggers) are never in its way. It does not push bodies; a game
// that wants pushes applies them in OnControllerColliderHit.
// `center` is local to the transform; the capsule stays upright whatever the
// object's rotation.
#pragma once

#include "platform/physics/Collider.h"

namespace rv {

class CharacterController : public Collider {
public:
    // Moves by `motion` (world units for this call) and returns what it touched.
    uint8_t Move(const Vec3& motion);

    [[nodiscard]] bool isGrounded() const { return grounded_; }
    [[nodiscard]] uint8_t collisionFlags() const { return flags_; }
    // Velocity of the last Move (its displacement over the step it ran in).
    [[nodiscard]] const Vec3& velocity() const { return velocity_; }

    [[nodiscard]] const Vec3& center() const { return center_; }
    void SetCenter(const Vec3& center);
    [[nodiscard]] float radius() const { return radius_; }
    void SetRadius(float radius);
    [[nodiscard]] float height() const { return height_; }
    void SetHeight(float height);
    [[nodiscard]] float slopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees);
    [[nodiscard]] float stepOffset() const { return stepOffset_; }
    void SetStepOffset(float offset);
    [[nodiscard]] float skinWidth() const { return skinWidth_; }
    void SetSkinWidth(float width);

    void Describe(detail::ShapeDesc& out) const override;

private:
    friend class detail::WorldImpl;
    Vec3 center_{0};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float slopeLimit_ = 45.0f;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.08f;
    bool grounded_ = false;
    uint8_t flags_ = kCollisionNone;
    Vec3 velocity_{0};
};

}  // namespace rv
