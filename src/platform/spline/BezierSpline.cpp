/*
 * Holds a path of joined cubic curves in local space and evaluates it in world space when there is
 * a transform. Neighbouring curves share a point, so n curves use 3n + 1 points and n + 1 modes;
 * edits must keep both counts in step, and a looped path also keeps its first and last points
 * equal. Changes to single points or modes go through EnforceMode, which matches the handles
 * around a junction. Reads go through Locate, which turns t over the whole path into a curve and a
 * t within it.
 */
#include "platform/spline/BezierSpline.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/spline/Bezier.h"

#include <algorithm>
#include <cmath>

namespace rv {

BezierSpline::BezierSpline() {
    Reset();
}

void BezierSpline::Reset() {
    points_ = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    modes_ = {BezierControlPointMode::Free, BezierControlPointMode::Free};
    loop_ = false;
}

void BezierSpline::SetPoints(std::vector<Vec3> localPoints) {
    std::erase_if(localPoints, [](const Vec3& p) { return !math::IsFinite(p); });
    if (localPoints.size() < 4) {
        LogWarning("spline on '", gameObject() ? gameObject()->name() : std::string("?"),
                   "': ", localPoints.size(), " usable points, need at least 4; kept the old path");
        return;
    }
    // Integer division rounds down to whole curves: 9 points give 8 / 3 * 3 + 1 = 7.
    const size_t whole = (localPoints.size() - 1) / 3 * 3 + 1;
    if (whole != localPoints.size()) {
        LogWarning("spline on '", gameObject() ? gameObject()->name() : std::string("?"),
                   "': ", localPoints.size(), " points is not 3n+1, using the first ", whole);
        localPoints.resize(whole);
    }
    points_ = std::move(localPoints);
    modes_.assign((points_.size() - 1) / 3 + 1, BezierControlPointMode::Free);
    if (loop_) {
        points_.back() = points_.front();
    }
}

Vec3 BezierSpline::GetControlPoint(int index) const {
    if (index < 0 || index >= ControlPointCount()) {
        return Vec3(0);
    }
    return points_[index];
}

void BezierSpline::SetControlPoint(int index, const Vec3& point) {
    const int count = ControlPointCount();
    if (index < 0 || index >= count || !math::IsFinite(point)) {
        return;
    }
    // Indices 0, 3, 6 and so on are junctions the path passes through; the others are handles.
    if (index % 3 == 0) {
        // A junction carries its handles with it.
        const Vec3 delta = point - points_[index];
        if (loop_ && (index == 0 || index == count - 1)) {
            points_[1] += delta;
            points_[count - 2] += delta;
            points_[0] = point;
            points_[count - 1] = point;
        } else {
            if (index > 0) {
                points_[index - 1] += delta;
            }
            if (index + 1 < count) {
                points_[index + 1] += delta;
            }
        }
    }
    points_[index] = point;
    EnforceMode(index);
}

BezierControlPointMode BezierSpline::GetControlPointMode(int index) const {
    // A junction shares its mode with the handles beside it: indices 2, 3 and 4 all give 1.
    const int m = (index + 1) / 3;
    return m >= 0 && m < static_cast<int>(modes_.size()) ? modes_[m] : BezierControlPointMode::Free;
}

void BezierSpline::SetControlPointMode(int index, BezierControlPointMode mode) {
    const int m = (index + 1) / 3;
    if (m < 0 || m >= static_cast<int>(modes_.size())) {
        return;
    }
    modes_[m] = mode;
    if (loop_) {
        if (m == 0) {
            modes_.back() = mode;
        } else if (m == static_cast<int>(modes_.size()) - 1) {
            modes_.front() = mode;
        }
    }
    EnforceMode(index);
}

// Recomputes the handle opposite the one at index, so an edited handle stays put; for a junction,
// the handle before it stays. Index 4 belongs to junction 3, so 4 is fixed and 2 is moved. Open
// ends have one handle and nothing to match. The caller must have checked the index.
void BezierSpline::EnforceMode(int index) {
    const int m = (index + 1) / 3;
    const BezierControlPointMode mode = modes_[m];
    const int last = static_cast<int>(modes_.size()) - 1;
    if (mode == BezierControlPointMode::Free || (!loop_ && (m == 0 || m == last))) {
        return;
    }
    const int count = ControlPointCount();
    const int middle = m * 3;
    int fixed, enforced;
    if (index <= middle) {
        fixed = middle - 1;
        enforced = middle + 1;
    } else {
        fixed = middle + 1;
        enforced = middle - 1;
    }
    // Wrap across the join of a looped spline.
    auto wrap = [count](int i) {
        if (i < 0) {
            return count - 2;
        }
        if (i >= count) {
            return 1;
        }
        return i;
    };
    // With 7 points, -1 becomes 5 and 7 becomes 1, the handles on either side of the join.
    fixed = wrap(fixed);
    enforced = wrap(enforced);
    const Vec3 centre = points_[middle];
    Vec3 tangent = centre - points_[fixed];
    // Aligned takes only the direction and keeps the moved handle's own distance from the
    // junction.
    if (mode == BezierControlPointMode::Aligned) {
        tangent = math::Normalized(tangent) * glm::distance(centre, points_[enforced]);
    }
    points_[enforced] = centre + tangent;
}

void BezierSpline::AddCurve() {
    const Vec3 last = points_.back();
    const Vec3 step = math::Normalized(last - points_[points_.size() - 2]);
    // A last handle lying on the end point gives no direction, so a fixed axis is used.
    const Vec3 d = step == Vec3(0) ? math::kRight : step;
    points_.push_back(last + d);
    points_.push_back(last + 2.0f * d);
    points_.push_back(last + 3.0f * d);
    modes_.push_back(modes_.back());
    // The old end is now an inner junction: 4 points became 7, so it is index 3. Its earlier
    // handle stays and the new one is adjusted.
    EnforceMode(ControlPointCount() - 4);
    if (loop_) {
        points_.back() = points_.front();
        modes_.back() = modes_.front();
        EnforceMode(0);
    }
}

void BezierSpline::SetLoop(bool loop) {
    loop_ = loop;
    if (loop_) {
        modes_.back() = modes_.front();
        // Setting the first point to its own value shifts no handle, but copies it to the last
        // point and applies the mode at the join.
        SetControlPoint(0, points_[0]);
    }
}

int BezierSpline::Locate(float& t) const {
    const int curves = CurveCount();
    if (!std::isfinite(t)) {
        t = 0;
    }
    if (loop_) {
        t -= std::floor(t);
    } else {
        t = std::clamp(t, 0.0f, 1.0f);
    }
    // Reached at the end of an open path, and in a loop when a tiny negative t rounds up to 1
    // after the wrap.
    if (t >= 1.0f) {
        t = 1.0f;
        return curves - 1;
    }
    // With 3 curves, t = 0.5 becomes 1.5: curve 1, at 0.5 along it.
    t *= static_cast<float>(curves);
    const int i = std::min(static_cast<int>(t), curves - 1);
    t -= static_cast<float>(i);
    return i;
}

Vec3 BezierSpline::LocalPoint(float t) const {
    const int i = Locate(t) * 3;
    return bezier::Point(points_[i], points_[i + 1], points_[i + 2], points_[i + 3], t);
}

Vec3 BezierSpline::GetPoint(float t) const {
    const Vec3 local = LocalPoint(t);
    return transform() ? transform()->TransformPoint(local) : local;
}

// Each curve takes 1 / CurveCount() of the whole t, so the chain rule multiplies its derivative by
// the count. TransformVector leaves out the object's position.
Vec3 BezierSpline::GetVelocity(float t) const {
    const int i = Locate(t) * 3;
    const Vec3 local =
        bezier::Derivative(points_[i], points_[i + 1], points_[i + 2], points_[i + 3], t) *
        static_cast<float>(CurveCount());
    return transform() ? transform()->TransformVector(local) : local;
}

Vec3 BezierSpline::GetDirection(float t) const {
    return math::Normalized(GetVelocity(t));
}

float BezierSpline::FindNearestPoint(const Vec3& worldPoint, float accuracy) const {
    if (!math::IsFinite(worldPoint)) {
        return 0;
    }
    const int samples =
        std::clamp(std::isfinite(accuracy) ? static_cast<int>(accuracy) : 100, 8, 100000);
    const Mat4 toWorld = transform() ? transform()->localToWorldMatrix() : Mat4(1);
    auto distance2 = [&](float t) {
        const Vec3 p = Vec3(toWorld * Vec4(LocalPoint(t), 1));
        const Vec3 d = p - worldPoint;
        return glm::dot(d, d);
    };
    float best = 0;
    float bestD = distance2(0);
    for (int i = 1; i <= samples; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(samples);
        const float d = distance2(t);
        if (d < bestD) {
            bestD = d;
            best = t;
        }
    }
    // Golden-section search between the neighbouring samples.
    const float step = 1.0f / static_cast<float>(samples);
    float lo = std::max(0.0f, best - step);
    float hi = std::min(1.0f, best + step);
    // With this ratio one old probe lands where the smaller range needs one, so each round costs a
    // single new evaluation.
    constexpr float kGolden = 0.61803399f;
    float x1 = hi - kGolden * (hi - lo);
    float x2 = lo + kGolden * (hi - lo);
    float d1 = distance2(x1);
    float d2 = distance2(x2);
    for (int i = 0; i < 30 && hi - lo > 1e-7f; ++i) {
        if (d1 < d2) {
            hi = x2;
            x2 = x1;
            d2 = d1;
            x1 = hi - kGolden * (hi - lo);
            d1 = distance2(x1);
        } else {
            lo = x1;
            x1 = x2;
            d1 = d2;
            x2 = lo + kGolden * (hi - lo);
            d2 = distance2(x2);
        }
    }
    const float refined = (lo + hi) / 2;
    // The range can hold more than one dip and the search may settle in the worse one, so the best
    // sample is kept if it is closer.
    return distance2(refined) <= bestD ? refined : best;
}

// Sums straight chords between world points, so the object's scale counts and bends come out
// slightly short; more samples get closer.
float BezierSpline::Length(int samplesPerCurve) const {
    const int n = std::max(1, samplesPerCurve) * CurveCount();
    float length = 0;
    Vec3 previous = GetPoint(0);
    for (int i = 1; i <= n; ++i) {
        const Vec3 p = GetPoint(static_cast<float>(i) / static_cast<float>(n));
        length += glm::distance(previous, p);
        previous = p;
    }
    return length;
}

}  // namespace rv
