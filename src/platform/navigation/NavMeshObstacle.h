// A box or upright cylinder that carves a hole in the navigation mesh while
// it is enabled with `carving` on, so paths go around it. The hole is the
// shape grown sideways by the mesh's agent radius and reaching agentMaxClimb
// below it, so a prop resting on the floor always cuts the floor.
//
// Timing: carving happens in the navigation service's physics tick. A switch
// on or off, a destroy, or a move of more than carvingMoveThreshold metres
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

#include <cstdint>

namespace rv {

class NavMeshService;
namespace detail {
class ObstacleCarver;
}

enum class NavMeshObstacleShape { Box, Cylinder };

class NavMeshObstacle : public Component {
public:
    NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
    Vec3 center{0};       // local space
    Vec3 size{1};         // box
    float radius = 0.5f;  // cylinder (scaled by the larger of the x and z scales)
    float height = 1.0f;  // cylinder
    bool carving = true;
    float carvingMoveThreshold = 0.1f;
    bool carveOnlyStationary = false;
    float carvingTimeToStationary = 0.5f;  // seconds

    ~NavMeshObstacle() override;

    // The hole is in the mesh now.
    [[nodiscard]] bool isCarved() const { return carveRef_ != 0; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavMeshService;
    friend class detail::ObstacleCarver;

    void Leave();

    NavMeshService* service_ = nullptr;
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
    // The world-space shape as last worked out, and what it came from: while
    // the transform and the fields stay, it is the same.
    uint64_t desiredVersion_ = 0;
    NavMeshObstacleShape desiredFrom_ = NavMeshObstacleShape::Box;
    Vec3 desiredFromCenter_{0};
    Vec3 desiredFromSize_{0};
    float desiredFromRadius_ = 0;
    float desiredFromHeight_ = 0;
    Vec3 desiredCenter_{0};
    Vec3 desiredHalf_{0};
    float desiredYaw_ = 0;
    bool desiredOk_ = false;
    bool loggedFull_ = false;
    bool loggedBadShape_ = false;
};

}  // namespace rv
