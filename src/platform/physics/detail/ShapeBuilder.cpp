/*
 * Turns an already scaled shape into the matching Bullet shape. BuildShape picks by kind and
 * leaves capsules and meshes to helpers. A mesh is filtered triangle by triangle, and its result
 * carries the triangle storage too, which has to live as long as the shape.
 */
#include "platform/physics/detail/ShapeBuilder.h"

#include "platform/physics/detail/BulletMath.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

namespace rv::detail {
namespace {

// Bullet keeps a collision margin inside boxes; thin boxes need a thinner one.
constexpr float kDefaultMargin = 0.04f;

std::unique_ptr<btCollisionShape> MakeCapsule(const ScaledShape& s) {
    // Bullet's capsule height leaves out the round caps: halfSegment 0.5 and radius 0.5 give
    // height 1, and 2 from tip to tip.
    const btScalar height = 2 * s.halfSegment;
    switch (s.axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(s.radius, height);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(s.radius, height);
        default:
            return std::make_unique<btCapsuleShape>(s.radius, height);
    }
}

BuiltShape MakeMesh(const ScaledShape& s) {
    BuiltShape out;
    if (!s.indices) {
        return out;
    }
    auto mesh = std::make_unique<btTriangleMesh>(true, false);
    const auto& idx = *s.indices;
    const size_t n = s.vertices.size();
    int kept = 0;
    // Stops before an incomplete triple: 7 indices give two triangles, and the leftover is counted
    // once below.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= n || idx[i + 1] >= n || idx[i + 2] >= n) {
            ++out.droppedTriangles;
            continue;
        }
        const Vec3 a = s.vertices[idx[i]], b = s.vertices[idx[i + 1]], c = s.vertices[idx[i + 2]];
        // The cross product's length is twice the triangle's area.
        const float area2 = glm::length(glm::cross(b - a, c - a));
        if (!(area2 > 1e-12f)) {  // also false for NaN
            ++out.droppedTriangles;
            continue;
        }
        mesh->addTriangle(ToBt(a), ToBt(b), ToBt(c));
        ++kept;
    }
    if (idx.size() % 3 != 0) {
        ++out.droppedTriangles;
    }
    if (kept == 0) {
        return out;
    }
    out.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    // Moving the pointer leaves the mesh at its address, so the shape's reference to it stays
    // valid.
    out.triangles = std::move(mesh);
    return out;
}

}  // namespace

BuiltShape BuildShape(const ScaledShape& s) {
    BuiltShape out;
    switch (s.kind) {
        case ShapeDesc::Kind::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
            const float thinnest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
            // A box with a half extent of 0.02 gets a margin of 0.01 instead of 0.04.
            box->setMargin(std::min(kDefaultMargin, thinnest * 0.5f));
            out.shape = std::move(box);
            break;
        }
        case ShapeDesc::Kind::Sphere:
            out.shape = std::make_unique<btSphereShape>(s.radius);
            break;
        case ShapeDesc::Kind::Capsule:
            out.shape = MakeCapsule(s);
            break;
        case ShapeDesc::Kind::Mesh:
            out = MakeMesh(s);
            break;
        case ShapeDesc::Kind::None:
            break;
    }
    return out;
}

}  // namespace rv::detail
