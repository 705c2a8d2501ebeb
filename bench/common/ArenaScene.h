// The bench arena (ArenaLayout.h) built through the engine layer: static
// boxes, trigger zones, balls with continuous detection that get their
// gravity back on their first contact, loose crates and the player's
// character controller.
//
// Objects join the scene in that order, and the order of the bodies in the
// world shapes the solver's work, so callers add their own characters
// between the crates and the player.
#pragma once

#include "ArenaLayout.h"

#include <vector>

namespace rv {
class CharacterController;
class Rigidbody;
class Scene;
}  // namespace rv

namespace rv::bench {

class ArenaScene {
public:
    struct Settings {
        float ballMass = 1;
        arena::ThrowPath throws;
    };

    // Adds the static boxes, the zones, the balls and the crates to `scene`.
    ArenaScene(Scene& scene, const Settings& settings);

    // The floor, walls and obstacles alone, for scenes that want no more.
    static void AddStaticBoxes(Scene& scene);

    void AddPlayer();

    // One tick's inputs, called in this order: the next ball thrown without
    // gravity every few ticks, the player's move, then the tick counted.
    void ThrowIfDue();
    void MovePlayer();
    void NextTick() { ++tick_; }

private:
    Scene& scene_;
    Settings settings_;
    std::vector<Rigidbody*> balls_;
    CharacterController* player_ = nullptr;
    int tick_ = 0;
    int throws_ = 0;
};

}  // namespace rv::bench
