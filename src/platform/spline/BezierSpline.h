// A path of cubic Bezier curves joined end to end. Control points are in the
// object's local space: curve i runs from point 3i through 3i+1 and 3i+2 to
// 3i+3, so there are 3 x curves + 1 points. t in [0, 1] covers the whole
// path, each curve an equal share of it. Query results are in world space.
//
// Each junction point has a mode that keeps the handles on either side of it
// in line (Aligned) or also of equal length (Mirrored) when points move. A
// looped spline ends where it starts.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <cstdint>
#include <vector>

namespace rv {

enum class BezierControlPointMode : uint8_t { Free, Aligned, Mirrored };

class BezierSpline : public Component {
public:
    BezierSpline();

    // A count other than 3n + 1 (n >= 1) is logged and trimmed to the last whole curve.
    void SetPoints(std::vector<Vec3> localPoints);
    [[nodiscard]] const std::vector<Vec3>& points() const { return points_; }
    [[nodiscard]] int ControlPointCount() const { return static_cast<int>(points_.size()); }
    [[nodiscard]] int CurveCount() const { return (ControlPointCount() - 1) / 3; }
    [[nodiscard]] Vec3 GetControlPoint(int index) const;
    // Moves a point; a junction drags its two handles along, a handle makes
    // the opposite handle follow the junction's mode.
    void SetControlPoint(int index, const Vec3& localPoint);
    [[nodiscard]] BezierControlPointMode GetControlPointMode(int index) const;
    void SetControlPointMode(int index, BezierControlPointMode mode);
    // Adds a curve continuing from the last point.
    void AddCurve();
    // Four points in a line along +x, one curve.
    void Reset();

    [[nodiscard]] bool loop() const { return loop_; }
    void SetLoop(bool loop);

    [[nodiscard]] Vec3 GetPoint(float t) const;
    // d(point)/dt in world units per whole-path t.
    [[nodiscard]] Vec3 GetVelocity(float t) const;
    [[nodiscard]] Vec3 GetDirection(float t) const;
    // t of the path point nearest to `worldPoint`: `accuracy` even samples of
    // the whole path (at least 8), then a refinement between the neighbours
    // of the best one.
    [[nodiscard]] float FindNearestPoint(const Vec3& worldPoint, float accuracy = 100) const;
    // Approximate path length in world units.
    [[nodiscard]] float Length(int samplesPerCurve = 32) const;

private:
    // Curve index and its own t for a whole-path t.
    [[nodiscard]] int Locate(float& t) const;
    [[nodiscard]] Vec3 LocalPoint(float t) const;
    void EnforceMode(int index);

    std::vector<Vec3> points_;
    std::vector<BezierControlPointMode> modes_;  // one per junction
    bool loop_ = false;
};

}  // namespace rv
