// A box or upright cylinder that carves a hole in the navigation mesh while
// it is enabled with carving on, so paths go around it. The hole is the
// shape grown sideways by the mesh's agent radius and reaching agentMaxClimb
// below it, so a prop resting on the floor always cuts the floor.
//
// Timing: carving happens in the navigation service's physics tick. A switch
// on or off, a destroy, a new setting, or a move of more than carvingMoveThreshold metres
// (or a turn of more than 5 degrees) since the last carve is visible to paths
// computed after the next tick.
// With carveOnlyStationary, a moving obstacle does not carve: it carves once
// it has stayed within half of carvingMoveThreshold (and half the turn) of
// one place for carvingTimeToStationary seconds (counted from when it is
// switched on, too), and its hole is filled as soon as it moves past the
// threshold from where it was carved. A slow creep so never rebuilds tiles
// over and over.
// Boxes follow the object's yaw (the mesh only carves upright boxes);
// cylinders ignore rotation. Sizes are local and follow the object's scale.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

#include <cstdint>

namespace rv {

class NavMeshService;
namespace detail {
class ObstacleCarver;
}

enum class NavMeshObstacleShape { Box, Cylinder };

// Settings go through setters so the service looks at an obstacle only when
// it moved or changed: resting obstacles cost nothing per tick.
class NavMeshObstacle : public Component, private TransformWatcher {
public:
    ~NavMeshObstacle() override;

    [[nodiscard]] NavMeshObstacleShape shape() const { return shape_; }
    void SetShape(NavMeshObstacleShape shape);
    [[nodiscard]] const Vec3& center() const { return center_; }  // local space
    void SetCenter(const Vec3& center);
    [[nodiscard]] const Vec3& size() const { return size_; }  // box
    void SetSize(const Vec3& size);
    // Cylinder; the radius is scaled by the larger of the x and z scales.
    [[nodiscard]] float radius() const { return radius_; }
    void SetRadius(float radius);
    [[nodiscard]] float height() const { return height_; }
    void SetHeight(float height);
    [[nodiscard]] bool carving() const { return carving_; }
    void SetCarving(bool on);
    [[nodiscard]] float carvingMoveThreshold() const { return carvingMoveThreshold_; }
    void SetCarvingMoveThreshold(float metres);
    [[nodiscard]] bool carveOnlyStationary() const { return carveOnlyStationary_; }
    void SetCarveOnlyStationary(bool on);
    [[nodiscard]] float carvingTimeToStationary() const { return carvingTimeToStationary_; }
    void SetCarvingTimeToStationary(float seconds);

    // The hole is in the mesh now.
    [[nodiscard]] bool isCarved() const { return carveRef_ != 0; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavMeshService;
    friend class detail::ObstacleCarver;

    void TransformMoved(Transform& moved) override;
    // Asks the service to look at it at the next tick.
    void Touch();
    void Leave();

    NavMeshObstacleShape shape_ = NavMeshObstacleShape::Box;
    Vec3 center_{0};
    Vec3 size_{1};
    float radius_ = 0.5f;
    float height_ = 1.0f;
    bool carving_ = true;
    float carvingMoveThreshold_ = 0.1f;
    bool carveOnlyStationary_ = false;
    float carvingTimeToStationary_ = 0.5f;

    NavMeshService* service_ = nullptr;
    bool queued_ = false;  // in the carver's list to look at next tick
    uint32_t carveRef_ = 0;
    // The shape as last carved, world space.
    NavMeshObstacleShape carvedShape_ = NavMeshObstacleShape::Box;
    Vec3 carvedCenter_{0};
    Vec3 carvedHalf_{0};  // box half size, or (radius, half height, radius)
    float carvedYaw_ = 0;
    // Where it has rested and for how long, for carveOnlyStationary.
    Vec3 restCenter_{0};
    float restYaw_ = 0;
    float restTime_ = 0;
    bool resting_ = false;
    bool loggedFull_ = false;
    bool loggedBadShape_ = false;
};

}  // namespace rv
