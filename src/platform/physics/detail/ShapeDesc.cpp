/*
 * Does the geometry of collider shapes without using Bullet. ScaleShape applies the transform's
 * scale once and cleans up bad sizes; the other functions take its result and add only rotation or
 * position. Their answers for meshes are coarser than for the other kinds, working from vertices
 * and never from triangles.
 */
#include "platform/physics/detail/ShapeDesc.h"

#include <limits>

namespace rv::detail {
namespace {

// Drops the sign, raises zero to the minimum, and replaces NaN or infinity with 1, so the result
// is always positive and finite.
float AtLeastMin(float v) {
    return std::isfinite(v) ? std::max(std::abs(v), kMinShapeExtent) : 1.0f;
}

Vec3 AxisVector(int axis) {
    Vec3 a(0);
    a[std::clamp(axis, 0, 2)] = 1;
    return a;
}

Vec3 ClosestOnSphere(const Vec3& centre, float radius, const Vec3& p) {
    const Vec3 d = p - centre;
    const float len = glm::length(d);
    // A point inside is returned unchanged, which also avoids dividing by zero when it lies at the
    // centre.
    return len <= radius ? p : centre + d * (radius / len);
}

}  // namespace

ScaledShape ScaleShape(const ShapeDesc& desc, const Vec3& lossyScale) {
    const Vec3 s = glm::abs(lossyScale);
    ScaledShape out;
    out.kind = desc.kind;
    out.axis = std::clamp(desc.axis, 0, 2);
    switch (desc.kind) {
        case ShapeDesc::Kind::Box:
            for (int i = 0; i < 3; ++i) {
                out.halfExtents[i] = AtLeastMin(desc.size[i] * s[i] * 0.5f);
            }
            break;
        case ShapeDesc::Kind::Sphere:
            // A sphere cannot stretch, so the largest axis scale wins.
            out.radius = AtLeastMin(desc.radius * std::max({s.x, s.y, s.z}));
            break;
        case ShapeDesc::Kind::Capsule: {
            const int a = out.axis;
            // The larger scale of the two axes across the capsule. With radius 0.5, height 2 along
            // y and scale (2, 1, 1), the radius becomes 1 and halfSegment max(0, 1 - 1) = 0, which
            // leaves a sphere.
            const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
            out.radius = AtLeastMin(desc.radius * across);
            const float length = std::abs(desc.height * s[a]);
            out.halfSegment =
                std::isfinite(length) ? std::max(0.0f, length * 0.5f - out.radius) : 0;
            break;
        }
        case ShapeDesc::Kind::Mesh:
            if (desc.mesh) {
                out.vertices.reserve(desc.mesh->vertices.size());
                for (const Vec3& v : desc.mesh->vertices) {
                    // Uses the signed scale, unlike the other kinds, so a mirrored mesh stays
                    // mirrored.
                    out.vertices.push_back(v * lossyScale);
                }
                // Borrowed, not copied: the mesh must outlive the scaled shape.
                out.indices = &desc.mesh->indices;
            }
            break;
        case ShapeDesc::Kind::None:
            break;
    }
    return out;
}

Vec3 WorldExtents(const ScaledShape& s, const Quat& rotation) {
    const Mat3 r = glm::mat3_cast(rotation);
    switch (s.kind) {
        case ShapeDesc::Kind::Box: {
            Vec3 e(0);
            for (int i = 0; i < 3; ++i) {
                // Column i is the box's axis i in world space, and its absolute parts add up. A
                // unit half-extent cube turned 45 degrees about y reaches 0.707 + 0.707 = 1.414
                // along x.
                e += glm::abs(r[i]) * s.halfExtents[i];
            }
            return e;
        }
        case ShapeDesc::Kind::Sphere:
            return Vec3(s.radius);
        case ShapeDesc::Kind::Capsule:
            return glm::abs(r[s.axis]) * s.halfSegment + Vec3(s.radius);
        case ShapeDesc::Kind::Mesh: {
            if (s.vertices.empty()) {
                return Vec3(0);
            }
            // Inverted bounds, so the first vertex replaces both.
            Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            for (const Vec3& v : s.vertices) {
                const Vec3 w = r * v;
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
            // Mesh extents are about the origin, which need not be the middle.
            return glm::max(glm::abs(lo), glm::abs(hi));
        }
        case ShapeDesc::Kind::None:
            break;
    }
    return Vec3(0);
}

Vec3 ClosestPointOnShape(const ScaledShape& s, const ShapePose& pose, const Vec3& p) {
    switch (s.kind) {
        case ShapeDesc::Kind::Box: {
            // In the box's own space the answer is a clamp per axis; a point inside comes back as
            // itself.
            const Vec3 local = glm::inverse(pose.rotation) * (p - pose.position);
            const Vec3 clamped = glm::clamp(local, -s.halfExtents, s.halfExtents);
            return pose.position + pose.rotation * clamped;
        }
        case ShapeDesc::Kind::Sphere:
            return ClosestOnSphere(pose.position, s.radius, p);
        case ShapeDesc::Kind::Capsule: {
            const Vec3 axis = pose.rotation * AxisVector(s.axis);
            // Finds the nearest point on the core segment, then treats the capsule as a sphere
            // around it.
            const float t =
                std::clamp(glm::dot(p - pose.position, axis), -s.halfSegment, s.halfSegment);
            return ClosestOnSphere(pose.position + axis * t, s.radius, p);
        }
        case ShapeDesc::Kind::Mesh: {
            if (s.vertices.empty()) {
                return pose.position;
            }
            // Meshes answer with the world-aligned box around their vertices, so a point inside
            // that box is returned unchanged even if it is off the surface.
            Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            for (const Vec3& v : s.vertices) {
                const Vec3 w = pose.position + pose.rotation * v;
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
            return glm::clamp(p, lo, hi);
        }
        case ShapeDesc::Kind::None:
            break;
    }
    return pose.position;
}

// Radius of a sphere about the shape's centre that fits inside it; meshes give 0, as no such
// sphere is worked out for them.
float InnerRadius(const ScaledShape& s) {
    switch (s.kind) {
        case ShapeDesc::Kind::Box:
            return std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
        case ShapeDesc::Kind::Sphere:
        case ShapeDesc::Kind::Capsule:
            return s.radius;
        case ShapeDesc::Kind::Mesh:
        case ShapeDesc::Kind::None:
            break;
    }
    return 0;
}

}  // namespace rv::detail
