// Ready-made controllers over the stock clips. Each call builds a fresh
// controller; build one per kind and share it between characters.
//
// Enemy: base-layer states Idle, Walk, Run, PickUp, Throw, Dodge,
//   FrontChest, BackChest, Dance, Dead (falls, then lies still).
//   Triggers Run, Stop, Ball, Shot, Dance, Reset, Dodge, FrontChest,
//   BackChest; bools Won, Dead; floats RunSpeed (multiplies the run,
//   default 1), NavVelo (agent speed: walks between 0.2 and 1.5 m/s without a
//   Run trigger), FallBlend (read by game code, 0 here).
// Player body: states Idle, Fall, Dead, GetUp; triggers Die, Revive. The
//   player disables this animator while knocked out, so it should set
//   keepStateOnDisable to revive from where it lies.
// Hands: a blend of HandsIdle and HandsWalk on float Velocity (walk from 3
//   units per second), and triggers Shoot and Push.
#pragma once

#include "platform/animation/AnimatorController.h"

#include <memory>

namespace rv::controllers {

[[nodiscard]] std::shared_ptr<AnimatorController> Enemy();
[[nodiscard]] std::shared_ptr<AnimatorController> PlayerBody();
[[nodiscard]] std::shared_ptr<AnimatorController> Hands();

}  // namespace rv::controllers
