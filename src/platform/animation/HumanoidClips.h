// The stock clips of the humanoid skeleton, built once and shared. Angles
// and offsets follow Skeleton.h and AnimationClip.h. Locomotion clips are
// written in place (the root stays over the character origin) and carry the
// speed they are made for as root velocity; whoever moves the body (the
// navigation agent, or root motion) should move it at about that speed.
//
// Events: "Step" at each foot contact of the walk and run; "ShootReal" at the
// release of the throw.
#pragma once

#include "platform/animation/AnimationClip.h"

#include <memory>

namespace rv::clips {

inline constexpr const char* kStepEvent = "Step";
inline constexpr const char* kReleaseEvent = "ShootReal";

inline constexpr float kWalkSpeed = 1.4f;  // metres per second the walk is made for
inline constexpr float kRunSpeed = 3.6f;
inline constexpr float kThrowRelease = 0.55f;  // seconds into the throw

using ClipPtr = std::shared_ptr<const AnimationClip>;

// Full body.
[[nodiscard]] ClipPtr Idle();           // breathing, weight shift; loops
[[nodiscard]] ClipPtr Walk();           // loops, two steps
[[nodiscard]] ClipPtr Run();            // loops, two strides
[[nodiscard]] ClipPtr PickUp();         // bend down to the right hand and back up
[[nodiscard]] ClipPtr Throw();          // right-handed overarm throw
[[nodiscard]] ClipPtr Dodge();          // side step to the left with a lean, and back
[[nodiscard]] ClipPtr FrontChestHit();  // struck on the chest: jerks back, steps back
[[nodiscard]] ClipPtr BackChestHit();   // struck on the back: lurches forward
[[nodiscard]] ClipPtr Dance();          // celebration; loops
[[nodiscard]] ClipPtr Fall();           // knees give, falls onto the back
[[nodiscard]] ClipPtr Dead();           // lying on the back; loops, still
[[nodiscard]] ClipPtr GetUp();          // from lying on the back to standing

// First-person hands: arm bones only, shoulders at the rig's bone objects.
[[nodiscard]] ClipPtr HandsIdle();  // loops
[[nodiscard]] ClipPtr HandsWalk();  // loops, the bob of two steps
[[nodiscard]] ClipPtr HandsShoot();
[[nodiscard]] ClipPtr HandsPush();

// The pose lying on the back that Fall ends in and GetUp starts from.
[[nodiscard]] Pose LyingPose();

}  // namespace rv::clips
