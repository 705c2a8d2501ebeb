// The large bench arena shared by the physics, simulation and enemy
// benchmarks: a 40 x 40 floor with four walls and six obstacles, four
// trigger zones in the corners, 30 balls in rows near the centre, 10 loose
// crates along one wall, a ball thrown every 0.1 s from the back wall, and
// the player's walk in a slow circle.
//
// Units: metres and ticks of 0.02 s; Y up, Z forward.
#pragma once

#include "platform/core/Math.h"

#include <vector>

namespace rv::bench::arena {

constexpr float kStep = 0.02f;
constexpr int kBalls = 30;
constexpr int kCrates = 10;
constexpr float kCrateSize = 0.8f;
constexpr float kCrateMass = 2;
constexpr int kTicksPerThrow = 5;
constexpr float kThrowSpeed = 25;
constexpr float kBallRadius = 0.2f;

struct Box {
    Vec3 centre;
    Vec3 size;
};

[[nodiscard]] const std::vector<Box>& StaticBoxes();  // floor, walls, obstacles
[[nodiscard]] const std::vector<Box>& Zones();

[[nodiscard]] Vec3 BallRest(int i);
[[nodiscard]] Vec3 CrateRest(int i);

// Where throws leave the back wall: at `height`, rising by `rise` for each
// metre forward. The benchmarks were measured with different paths, so each
// keeps its own.
struct ThrowPath {
    float height = 1.5f;
    float rise = 0.05f;
};
[[nodiscard]] Vec3 ThrowOrigin(int n, const ThrowPath& path);
[[nodiscard]] Vec3 ThrowDirection(int n, const ThrowPath& path);  // unit length

// The player's walk on the given tick, 0.1 m a tick.
[[nodiscard]] Vec3 PlayerStep(int tick);

}  // namespace rv::bench::arena
