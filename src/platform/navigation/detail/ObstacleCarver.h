// Internal to the navigation module: keeps the tile cache's obstacles in line
// with the NavMeshObstacle components. Work is split in two so the crowd can
// look at its routes between deciding and rebuilding.
#pragma once

#include "platform/navigation/detail/NavMeshData.h"

#include <vector>

namespace rv {
class NavMeshObstacle;
}

namespace rv::detail {

class ObstacleCarver {
public:
    explicit ObstacleCarver(NavMeshData& data) : data_(data) {}

    // Its hole goes at the next Commit.
    void Release(NavMeshObstacle& obstacle);
    // Works out which holes to cut, move or fill, `dt` seconds after the
    // last call; true when Commit has work.
    bool Collect(const std::vector<NavMeshObstacle*>& obstacles, float dt);
    // Carves and rebuilds until the mesh is fully up to date: holes filled
    // and cut in the same batches, so a tile touched by both is rebuilt once.
    void Commit();

private:
    // World-space shape to carve.
    struct Shape {
        bool box = true;
        Vec3 center{0};
        Vec3 half{0};
        float yaw = 0;  // degrees
    };

    // The shape to carve now; false when it cannot carve.
    bool Desired(NavMeshObstacle& obstacle, Shape& out) const;
    // Desired worked out from the transform and fields, logging a bad shape once.
    bool Describe(NavMeshObstacle& obstacle, Shape& out) const;
    [[nodiscard]] bool Moved(const NavMeshObstacle& obstacle, const Shape& shape) const;
    // For carveOnlyStationary: whether it has rested long enough to carve.
    [[nodiscard]] bool Stationary(NavMeshObstacle& obstacle, const Shape& shape, float dt) const;
    // False when the tile cache has no room; logged once unless `quiet`.
    bool Carve(NavMeshObstacle& obstacle, const Shape& shape, bool quiet);
    void UpdateUntilDone();

    NavMeshData& data_;
    std::vector<dtObstacleRef> removals_;
    std::vector<std::pair<NavMeshObstacle*, Shape>> additions_;
};

}  // namespace rv::detail
