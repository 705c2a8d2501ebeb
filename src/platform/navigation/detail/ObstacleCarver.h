// Internal to the navigation module: keeps the tile cache's obstacles in line
// with the NavMeshObstacle components. Only obstacles that moved, changed or
// are waiting out their rest are looked at each tick. Work is split in two so
// the crowd can look at its routes between deciding and rebuilding.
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
    ~ObstacleCarver();
    ObstacleCarver(const ObstacleCarver&) = delete;
    ObstacleCarver& operator=(const ObstacleCarver&) = delete;

    // Looked at by the next Collect.
    void Queue(NavMeshObstacle& obstacle);
    // Its hole goes at the next Commit, and it is no longer looked at.
    void Forget(NavMeshObstacle& obstacle);
    // Works out which holes to cut, move or fill, `dt` seconds after the
    // last call; true when Commit has work.
    bool Collect(float dt);
    // The mesh tiles (by index) the next Commit rebuilds, or a few more.
    [[nodiscard]] const std::vector<unsigned int>& ChangingTiles() const { return changing_; }
    // Carves and rebuilds until the mesh is fully up to date: holes filled
    // and cut in shared batches, so a tile touched by several is rebuilt once.
    void Commit();

private:
    // World-space shape to carve.
    struct Shape {
        bool box = true;
        Vec3 center{0};
        Vec3 half{0};
        float yaw = 0;  // degrees
    };
    struct Addition {
        NavMeshObstacle* obstacle;
        Shape shape;
        size_t firstTile;  // in additionTiles_
        int tileCount;
    };

    void Release(NavMeshObstacle& obstacle);
    // One queued obstacle; true when it must be looked at next tick too.
    bool Visit(NavMeshObstacle& obstacle, float dt);
    // The shape to carve from the transform and settings, logging a bad shape once.
    bool Describe(NavMeshObstacle& obstacle, Shape& out) const;
    [[nodiscard]] bool Moved(const NavMeshObstacle& obstacle, const Shape& shape) const;
    // For carveOnlyStationary: whether it has rested long enough to carve.
    [[nodiscard]] bool Stationary(NavMeshObstacle& obstacle, const Shape& shape, float dt) const;
    // The tile-cache tiles a carve of `shape` touches, to the end of additionTiles_.
    int AddTouchedTiles(const Shape& shape);
    void PlanChangingTiles();
    // Whether a request touching these tiles fits in the batch; if so they join it.
    bool JoinBatch(const dtCompressedTileRef* tiles, int count, int requests);
    // False when the tile cache has no room; logged once unless `quiet`.
    bool Carve(NavMeshObstacle& obstacle, const Shape& shape, bool quiet);
    void UpdateUntilDone();

    NavMeshData& data_;
    std::vector<NavMeshObstacle*> queue_;
    std::vector<dtObstacleRef> removals_;
    std::vector<Addition> additions_;
    std::vector<dtCompressedTileRef> additionTiles_;
    std::vector<dtCompressedTileRef> batch_;
    std::vector<unsigned int> changing_;
};

}  // namespace rv::detail
