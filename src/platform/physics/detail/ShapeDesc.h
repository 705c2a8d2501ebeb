// Engine-internal: what a collider component asks the world to build, and the
// shape maths shared by bounds, closest points and the Bullet shapes. No
// Bullet types here; game code has no reason to include it.
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rv::detail {

struct MeshData {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

struct ShapeDesc {
    enum class Kind : uint8_t { None, Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::None;
    Vec3 center{0};
    Vec3 size{1};
    float radius = 0.5f;
    float height = 2.0f;
    int axis = 1;          // capsule axis: 0 X, 1 Y, 2 Z
    bool upright = false;  // ignores the transform's rotation
    const MeshData* mesh = nullptr;
    uint32_t meshVersion = 0;
    friend bool operator==(const ShapeDesc&, const ShapeDesc&) = default;
};

// Smallest half extent or radius a shape is built with; smaller values
// (zero sizes, zero scales) are raised to it.
inline constexpr float kMinShapeExtent = 1.0e-3f;

// A shape in world units: the transform's scale applied, sizes made positive.
struct ScaledShape {
    ShapeDesc::Kind kind = ShapeDesc::Kind::None;
    Vec3 halfExtents{0};    // box
    float radius = 0;       // sphere, capsule
    float halfSegment = 0;  // capsule: half the distance between the two cap centres
    int axis = 1;
    std::vector<Vec3> vertices;  // mesh, scaled, in the collider's frame
    const std::vector<uint32_t>* indices = nullptr;
};

[[nodiscard]] ScaledShape ScaleShape(const ShapeDesc& desc, const Vec3& lossyScale);
// The shape's own frame: origin at the scaled centre, axes of the rotation.
struct ShapePose {
    Vec3 position{0};
    Quat rotation = math::Identity();
};
// Half size of the shape's world box for the pose.
[[nodiscard]] Vec3 WorldExtents(const ScaledShape& s, const Quat& rotation);
// Closest point of the solid shape to p (p itself when inside).
[[nodiscard]] Vec3 ClosestPointOnShape(const ScaledShape& s, const ShapePose& pose, const Vec3& p);
// Radius of the largest sphere around the shape's centre that fits inside it.
[[nodiscard]] float InnerRadius(const ScaledShape& s);

}  // namespace rv::detail
