// Moves its object along a BezierSpline: progress is the path's t in [0, 1],
// advanced by frame time / duration on scaled time in Update (unless
// autoAdvance is off, for a walker that someone else places). Once stops at
// the end, Loop starts over, PingPong turns back at each end. With
// lookForward the object faces along the path.
#pragma once

#include "platform/scene/Component.h"
#include "platform/spline/BezierSpline.h"

#include <cstdint>

namespace rv {

enum class SplineWalkerMode : uint8_t { Once, Loop, PingPong };

class SplineWalker : public Component {
public:
    Ref<BezierSpline> spline;
    float duration = 1;  // seconds for the whole path
    bool lookForward = false;
    bool autoAdvance = true;
    SplineWalkerMode mode = SplineWalkerMode::Once;

    [[nodiscard]] float progress() const { return progress_; }
    [[nodiscard]] bool goingForward() const { return goingForward_; }
    // Places the walker at path t at once (clamped to [0, 1]).
    void SetNormalizedPosition(float t);
    // Advances by `seconds` as Update would.
    void Advance(float seconds);

    void Update() override;

private:
    void Place();

    float progress_ = 0;
    bool goingForward_ = true;
};

}  // namespace rv
