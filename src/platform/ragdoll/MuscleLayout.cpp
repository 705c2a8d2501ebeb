#include "platform/ragdoll/MuscleLayout.h"

namespace rv {
namespace {

using B = Bone;
using S = MuscleShape;

// Limp joint limits, roughly a person's: elbows and knees bend one way, the
// shoulders and hips reach far forward. The left side mirrors the right on Z.
const std::array<MuscleDef, kMuscleCount> kLayout = {{
    // The pelvis part covers the belly too (Hips and Spine bones).
    {B::Hips, -1, S::Box, {0, 0.08f, 0}, {0.32f, 0.32f, 0.22f}, 0.272f, {0, 0, 0}, {0, 0, 0}},
    {B::Chest,
     0,
     S::Box,
     {0, 0.13f, 0},
     {0.36f, 0.30f, 0.22f},
     0.156f,
     {-30, -40, -35},
     {60, 40, 35}},
    {B::Head,
     1,
     S::Sphere,
     {0, 0.09f, 0.02f},
     {0.11f, 0, 0},
     0.080f,
     {-50, -70, -40},
     {60, 70, 40}},
    {B::LeftUpperArm,
     1,
     S::Capsule,
     {0, -0.15f, 0},
     {0.055f, 0.30f, 0},
     0.027f,
     {-160, -70, -88},
     {60, 70, 30}},
    {B::LeftLowerArm,
     3,
     S::Capsule,
     {0, -0.13f, 0},
     {0.045f, 0.26f, 0},
     0.016f,
     {-150, -80, -10},
     {5, 80, 10}},
    {B::LeftHand,
     4,
     S::Capsule,
     {0, -0.09f, 0},
     {0.045f, 0.18f, 0},
     0.006f,
     {-70, -10, -30},
     {70, 10, 30}},
    {B::RightUpperArm,
     1,
     S::Capsule,
     {0, -0.15f, 0},
     {0.055f, 0.30f, 0},
     0.027f,
     {-160, -70, -30},
     {60, 70, 88}},
    {B::RightLowerArm,
     6,
     S::Capsule,
     {0, -0.13f, 0},
     {0.045f, 0.26f, 0},
     0.016f,
     {-150, -80, -10},
     {5, 80, 10}},
    {B::RightHand,
     7,
     S::Capsule,
     {0, -0.09f, 0},
     {0.045f, 0.18f, 0},
     0.006f,
     {-70, -10, -30},
     {70, 10, 30}},
    {B::LeftUpperLeg,
     0,
     S::Capsule,
     {0, -0.215f, 0},
     {0.085f, 0.43f, 0},
     0.140f,
     {-110, -40, -50},
     {35, 40, 15}},
    // The lower leg part reaches down over the foot to the sole.
    {B::LeftLowerLeg,
     9,
     S::Capsule,
     {0, -0.235f, 0},
     {0.065f, 0.47f, 0},
     0.057f,
     {-3, -10, -5},
     {150, 10, 5}},
    {B::RightUpperLeg,
     0,
     S::Capsule,
     {0, -0.215f, 0},
     {0.085f, 0.43f, 0},
     0.140f,
     {-110, -40, -15},
     {35, 40, 50}},
    {B::RightLowerLeg,
     11,
     S::Capsule,
     {0, -0.235f, 0},
     {0.065f, 0.47f, 0},
     0.057f,
     {-3, -10, -5},
     {150, 10, 5}},
}};

}  // namespace

const std::array<MuscleDef, kMuscleCount>& MuscleLayout() {
    return kLayout;
}

int MuscleIndexOf(Bone bone) {
    for (int i = 0; i < kMuscleCount; ++i) {
        if (kLayout[i].bone == bone) {
            return i;
        }
    }
    return -1;
}

}  // namespace rv
