/*
 * Turns elapsed time into a place on the spline. Advance shifts progress_ by seconds / duration in
 * the current direction and settles an overshoot by mode; Place then writes the result to the
 * transform. With autoAdvance off, Update only places the object again, so it still follows
 * changes to the spline.
 */
#include "platform/spline/SplineWalker.h"

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace rv {

void SplineWalker::SetNormalizedPosition(float t) {
    progress_ = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    Place();
}

void SplineWalker::Advance(float seconds) {
    if (duration > 0 && std::isfinite(seconds) && std::isfinite(duration)) {
        const float step = seconds / duration;
        if (goingForward_) {
            progress_ += step;
            if (progress_ > 1) {
                switch (mode) {
                    case SplineWalkerMode::Once:
                        progress_ = 1;
                        break;
                    case SplineWalkerMode::Loop:
                        // Keeps the fraction, so 1.25 carries on from 0.25 and no time is lost at
                        // the seam.
                        progress_ -= std::floor(progress_);
                        break;
                    case SplineWalkerMode::PingPong:
                        // Reflects the overshoot: 1.3 becomes 0.7, heading back. A step beyond 2
                        // is held at 0.
                        progress_ = std::max(0.0f, 2 - progress_);
                        goingForward_ = false;
                        break;
                }
            }
        } else {
            progress_ -= step;
            if (progress_ < 0) {
                progress_ = std::min(1.0f, -progress_);
                goingForward_ = true;
            }
        }
    }
    Place();
}

void SplineWalker::Update() {
    if (autoAdvance) {
        Advance(Time::DeltaTime());
    } else {
        Place();
    }
}

void SplineWalker::Place() {
    const BezierSpline* s = spline.Get();
    if (!s) {
        return;
    }
    transform()->SetPosition(s->GetPoint(progress_));
    if (lookForward) {
        const Vec3 dir = s->GetDirection(progress_);
        if (dir != Vec3(0)) {
            transform()->SetRotation(math::LookRotation(dir));
        }
    }
}

}  // namespace rv
