// The tuning of a physics world, as a definition with the game's defaults.
// Units: metres, seconds, m/s and rad/s.
#pragma once

#include "platform/core/Math.h"

namespace rv {

struct PhysicsWorldDef {
    Vec3 gravity{0, -9.81f, 0};
    // Contacts closing slower than this do not bounce.
    float bounceThreshold = 2.0f;
    // Bodies slower than these for two seconds go to sleep.
    float sleepLinear = 0.1f;
    float sleepAngular = 0.1f;
    // Passes of the contact and joint solver per step.
    int solverIterations = 10;
    // Fast bodies stopped by their swept contact still bounce.
    bool speculativeRestitution = true;
};

}  // namespace rv
