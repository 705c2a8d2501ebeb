// Engine-internal: Bullet shapes for scaled collider shapes.
#pragma once

#include "platform/physics/detail/ShapeDesc.h"

#include <btBulletDynamicsCommon.h>

#include <memory>

namespace rv::detail {

struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> triangles;  // meshes only; the shape points into it
    int droppedTriangles = 0;                   // out-of-range or zero-area triangles
};

// Null shape for a mesh with no usable triangle.
[[nodiscard]] BuiltShape BuildShape(const ScaledShape& shape);

}  // namespace rv::detail
