// The raw-library baseline of a bench map's match: the same scene written
// directly against Bullet and Detour, with no engine layer.
//
// The same floor, walls and blocks (static boxes), zones (static boxes with
// no contact response), balls (spheres with the ball kind's mass, friction,
// bounce, angular drag and spin limit), the player (Bullet's kinematic
// character controller on a capsule of the player's size, with its ball and
// push triggers following it) and, per enemy, the puppet's 13 parts (shapes,
// masses, joints, limits, sleeping thresholds and limit softness of
// MuscleLayout), the stable-PD pins and muscles toward a walking pose under
// the agent's root, the balance rules (a part struck by a body is unpinned by
// its velocity change over the resistance; the pelvis straying knocks the
// balance out; getting up after the delay), the near sensor around the
// character and the body trigger riding on the pelvis; a Detour crowd agent
// with the game's agent settings; and resting balls carved into the tile
// cache as obstacles, carved once still for half a second and uncarved when
// moved, all carving of a tick in one tile-cache update.
//
// Each tick: enemies decide (a target point more than 9 m from the player
// with a complete path, picked by a path search; idle a few seconds on
// arrival), walk, pick up a resting ball their sensor meets (kinematic in the
// hand), look every 0.25 s along a ray from the pelvis to the player's chest
// and throw when the player is in sight; thrown balls fly without gravity
// until their first contact; then the crowd, the drives, the step, one
// manifold scan for contacts, the trigger overlaps (tested by GJK alone, with
// the dispatcher the game's world uses), and the carving.
#pragma once

#include "WorldLoad.h"

#include <memory>

namespace rv {
struct MapDefinition;
}

namespace rv::bench {

class RawMatch {
public:
    // Builds the map's scene with all of its enemy spawns.
    explicit RawMatch(const MapDefinition& map);
    ~RawMatch();
    RawMatch(const RawMatch&) = delete;
    RawMatch& operator=(const RawMatch&) = delete;

    // One physics tick of 0.02 s.
    void Tick();

    [[nodiscard]] long throwingTicks() const;
    [[nodiscard]] long holdingTicks() const;
    [[nodiscard]] int enemies() const;
    [[nodiscard]] int enemiesDown() const;
    [[nodiscard]] WorldLoad load() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rv::bench
