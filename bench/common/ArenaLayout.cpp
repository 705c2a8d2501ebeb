/*
 * Gives the arena as fixed tables and pure functions of an index or tick, so equal arguments
 * always place a ball, throw or step identically. The tables are built on first use and returned
 * by reference.
 */
#include "ArenaLayout.h"

#include <cmath>

namespace rv::bench::arena {

const std::vector<Box>& StaticBoxes() {
    static const std::vector<Box> boxes = {
        {{0, -0.5f, 0}, {40, 1, 40}},                                     // floor
        {{0, 1.5f, 20}, {40, 3, 0.5f}}, {{0, 1.5f, -20}, {40, 3, 0.5f}},  // walls
        {{20, 1.5f, 0}, {0.5f, 3, 40}}, {{-20, 1.5f, 0}, {0.5f, 3, 40}},
        {{-10, 1, -6}, {2, 2, 2}},      {{10, 1, -6}, {2, 2, 2}},  // obstacles
        {{-10, 1, 6}, {2, 2, 2}},       {{10, 1, 6}, {2, 2, 2}},
        {{0, 1, 12}, {4, 2, 1}},        {{0, 1, -12}, {4, 2, 1}},
    };
    return boxes;
}

const std::vector<Box>& Zones() {
    static const std::vector<Box> zones = {
        {{-16, 1, -16}, {4, 2, 4}},
        {{16, 1, -16}, {4, 2, 4}},
        {{-16, 1, 16}, {4, 2, 4}},
        {{16, 1, 16}, {4, 2, 4}},
    };
    return zones;
}

// Ball 7 is row 1, column 1, so it rests at x -4.5, z -1.5.
Vec3 BallRest(int i) {
    const int row = i / 6, column = i % 6;  // six balls to a row
    return {-7.5f + static_cast<float>(column) * 3.0f, kBallRadius,
            -3 + static_cast<float>(row) * 1.5f};
}

Vec3 CrateRest(int i) {
    return {-12 + static_cast<float>(i) * 2.6f, 0.4f, 15};
}

// Six launch points, 6 m apart from x -15 to 15, used in turn: throw 8 leaves from x -3.
Vec3 ThrowOrigin(int n, const ThrowPath& path) {
    return {-15.0f + static_cast<float>(n % 6) * 6.0f, path.height, -18};
}

Vec3 ThrowDirection(int n, const ThrowPath& path) {
    const float a = static_cast<float>(n) * 0.7f;
    return glm::normalize(Vec3(0.5f * std::sin(a), path.rise, 1));
}

// The heading turns 0.02 rad a tick, which closes a circle of 5 m radius in about 314 ticks.
Vec3 PlayerStep(int tick) {
    const float a = static_cast<float>(tick) * 0.02f;
    return {0.1f * std::cos(a), 0, 0.1f * std::sin(a)};
}

}  // namespace rv::bench::arena
