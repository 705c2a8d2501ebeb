// Poses of one drawn thing at the last two physics ticks, for drawing it
// between them. The rule:
//   - a pose that has not changed since the last tick is drawn blended from
//     the tick before to the last tick by the frame's interpolation fraction
//     (smooth motion for whatever moves on the physics tick);
//   - a pose changed since the last tick (moved by frame-tick code), or one
//     with no tick history yet, is drawn as it is now;
//   - a move made outside the physics ticks is never blended: at the start
//     of each frame the history restarts from wherever frame code put it;
//   - a jump longer than kTeleportDistance in one tick is drawn as it is now,
//     so a placed or respawned object never slides across the screen.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Transform.h"

#include <cstdint>

namespace rv {

class PoseHistory {
public:
    static constexpr float kTeleportDistance = 4.0f;  // metres in one tick

    // At the start of a frame, before its ticks.
    void Rebase(const Mat4& pose);
    // After each physics tick.
    void Record(const Mat4& pose);
    // The same, given the pose's transform: nothing to do while it has not
    // moved and the history is at rest (see Transform::version).
    void Rebase(const Transform& t);
    void Record(const Transform& t);
    void Reset() {
        count_ = 0;
        version_ = 0;
    }
    [[nodiscard]] Mat4 Blend(const Mat4& now, float interpolation) const;

    // Translation, rotation and scale blended separately.
    [[nodiscard]] static Mat4 Interpolate(const Mat4& a, const Mat4& b, float t);

private:
    Mat4 previous_{1};
    Mat4 last_{1};
    // The transform version last_ was taken at (0: unknown), and whether the
    // two poses are one, so a further record of that version changes nothing.
    // After the poses, so an owner can put its own small fields on the same
    // cache line.
    uint64_t version_ = 0;
    int count_ = 0;  // ticks recorded, up to 2
    bool atRest_ = false;
};

}  // namespace rv
