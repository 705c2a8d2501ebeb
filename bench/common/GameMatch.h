// The whole game on a bench map, headless: the map scene as the game builds
// it (match controller, player with its cameras, interface and panels,
// pools, enemies, balls), with the game's services in the game's order
// (interface, navigation, physics, rendering, audio), in play.
//
// The match cannot end while measured: every enemy gets an energy no ball
// drains, and the player is kept at full energy and turned slowly on the
// spot, so the enemies it faces keep throwing at it.
#pragma once

#include "TickClock.h"
#include "WorldLoad.h"
#include "content/MapFile.h"

#include <memory>
#include <string>

namespace rv {
class Scene;
class FrameLoop;
class Raravedu;
class RaraveduIA;
class PlayerRaravedu;
}  // namespace rv

namespace rv::bench {

// The thread CPU time of one physics tick in its three parts, in microseconds.
struct TickPhases {
    double logic = 0;  // starts, every FixedUpdate, sequences waiting for the tick
    double crowd = 0;  // the navigation service's step: crowd and carving
    double world = 0;  // the physics world's step: drives, Bullet, callbacks, write-back
};

class GameMatch {
public:
    GameMatch();
    ~GameMatch();
    GameMatch(const GameMatch&) = delete;
    GameMatch& operator=(const GameMatch&) = delete;

    // Builds the map with `enemies` enemies (see SetEnemyCount) and starts
    // the match; false with `error` set when the map cannot be used.
    bool Open(const std::string& file, int enemies, std::string& error);
    // One frame of 0.02 s (one physics tick).
    void Frame(double& physicsMicros, double& frameMicros);
    void Frame();
    // The thread CPU time of the last timed frame's physics tick, in microseconds.
    [[nodiscard]] double physicsCpuMicros() const;
    // Puts CPU marks between the physics tick's parts (after Open; they
    // lengthen the tick a little, so comparisons with the raw tick leave
    // them out); phases() then splits the last timed frame's tick.
    void MarkPhases();
    [[nodiscard]] TickPhases phases() const;

    // Over the frames run so far: enemy-ticks spent throwing or holding a
    // ball, balls thrown by enemies, enemies on the floor now.
    [[nodiscard]] long throwingTicks() const { return throwing_; }
    [[nodiscard]] long holdingTicks() const { return holding_; }
    [[nodiscard]] int enemies() const;
    [[nodiscard]] int enemiesDown() const;
    // The Bullet world's load now: overlapping pairs, manifolds with contact
    // points, collision objects.
    [[nodiscard]] WorldLoad load() const;

private:
    struct Parts;
    void BeforeFrame();

    std::unique_ptr<Parts> p_;
    long throwing_ = 0;
    long holding_ = 0;
};

}  // namespace rv::bench
