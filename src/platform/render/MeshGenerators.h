// Procedural meshes, so the game ships no model files. Every generator
// returns a new closed mesh (the plane excepts) with unit normals and uvs.
// Units: metres. Round shapes are built around the Y axis.
// Body parts have their pivot at the joint they hang from, so a part can be
// the child of its bone with no offset:
//   Torso      hips at the origin, grows up (+Y)
//   Head       neck at the origin, grows up
//   LimbSegment top joint at the origin, grows down (-Y), tapering
//   Hand       wrist at the origin, grows down
//   Foot       ankle at the origin, sole below it, toes towards +Z
// Meshes are meant to be shared: build each once and hand the same pointer
// to every renderer, which also lets the renderer draw them in one batch.
#pragma once

#include "platform/render/Mesh.h"

namespace rv::mesh {

// Centred on the origin.
[[nodiscard]] MeshPtr Box(const Vec3& size = Vec3(1));
[[nodiscard]] MeshPtr Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// `height` is the whole length, caps included; centred on the origin.
[[nodiscard]] MeshPtr Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24,
                              int capRings = 6);
[[nodiscard]] MeshPtr Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
// Facing +Y, centred, `subdivisions` quads along each side; one-sided.
[[nodiscard]] MeshPtr Plane(float width = 10.0f, float depth = 10.0f, int subdivisions = 1);
// Base on y = 0, tip at y = height.
[[nodiscard]] MeshPtr Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
// A box with its edges rounded by `radius` (clamped to half the smallest side).
[[nodiscard]] MeshPtr RoundedBox(const Vec3& size, float radius, int edgeSegments = 3);

[[nodiscard]] MeshPtr Torso(float width = 0.36f, float height = 0.55f, float depth = 0.22f);
[[nodiscard]] MeshPtr Head(float radius = 0.12f);
[[nodiscard]] MeshPtr LimbSegment(float length = 0.3f, float radiusTop = 0.06f,
                                  float radiusBottom = 0.045f);
[[nodiscard]] MeshPtr Hand(float length = 0.16f, float width = 0.09f, float thickness = 0.035f);
[[nodiscard]] MeshPtr Foot(float length = 0.24f, float width = 0.1f, float height = 0.08f);

}  // namespace rv::mesh
