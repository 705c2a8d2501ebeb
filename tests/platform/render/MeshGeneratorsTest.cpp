/*
 * Checks the generated meshes by geometry instead of stored data. Shapes() lists each generator
 * with what is expected of it, and the parameterised tests run on every entry: valid arrays,
 * outward faces with agreeing normals, and no gaps in closed shapes. Separate tests check where
 * body parts sit relative to their joints and how Mesh judges its own arrays. A new generator gets
 * the shared checks by being added to that list.
 */
#include "platform/render/MeshGenerators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace rv {
namespace {

struct Shape {
    std::string name;
    std::function<MeshPtr()> make;
    bool closed;
    float volume;  // expected enclosed volume, 0 to skip
};

// GoogleTest finds this overload by argument type and prints the shape's name in failure messages
// instead of its raw bytes.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}

std::vector<Shape> Shapes() {
    // The capsule's second argument is its total height: with radius 0.5 and height 2, a cylinder
    // of length 1 remains between two half spheres, giving 0.785 + 0.524 = 1.309.
    const float pi = math::kPi;
    return {
        {"box",
         [] {
             return mesh::Box({1, 2, 3});
         },
         true, 6.0f},
        {"sphere", [] { return mesh::Sphere(0.5f, 32, 24); }, true, 4.0f / 3.0f * pi * 0.125f},
        {"capsule", [] { return mesh::Capsule(0.5f, 2.0f, 32, 12); }, true,
         pi * 0.25f * 1.0f + 4.0f / 3.0f * pi * 0.125f},
        {"round capsule", [] { return mesh::Capsule(0.5f, 1.0f); }, true, 0},
        {"cylinder", [] { return mesh::Cylinder(0.5f, 2.0f, 48); }, true, pi * 0.25f * 2.0f},
        {"cone", [] { return mesh::Cone(0.5f, 1.0f, 48); }, true, pi * 0.25f / 3.0f},
        {"plane", [] { return mesh::Plane(4, 2, 3); }, false, 0},
        // Core cube a = 0.6, faces a*a*r, edges quarter cylinders, corners a sphere.
        {"rounded box",
         [] {
             // The core edge is 1 - 2 * 0.2 = 0.6. The twelve quarter cylinders make three whole
             // ones and the eight corners one sphere: 0.216 + 0.432 + 0.226 + 0.034 = 0.908.
             return mesh::RoundedBox({1, 1, 1}, 0.2f, 3);
         },
         true, 0.216f + 6 * 0.36f * 0.2f + 3 * pi * 0.04f * 0.6f + 4.0f / 3.0f * pi * 0.008f},
        {"torso", [] { return mesh::Torso(); }, true, 0},
        {"head", [] { return mesh::Head(); }, true, 0},
        {"limb", [] { return mesh::LimbSegment(); }, true, 0},
        {"hand", [] { return mesh::Hand(); }, true, 0},
        {"foot", [] { return mesh::Foot(); }, true, 0},
    };
}

// Positions closer than this are the same point.
std::tuple<long, long, long> Key(const Vec3& p) {
    // Vertices doubled along a seam, with their own normals or texture coordinates, get equal
    // keys, so the edge test sees them as joined.
    return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

// Adds up the signed tetrahedra between the origin and each triangle. On a closed mesh the parts
// outside cancel, leaving the enclosed volume, positive when cross(b - a, c - a) points outwards.
// It means nothing for an open mesh.
float SignedVolume(const Mesh& m) {
    double v = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3& a = m.positions[m.indices[i]];
        const Vec3& b = m.positions[m.indices[i + 1]];
        const Vec3& c = m.positions[m.indices[i + 2]];
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

class MeshGenerators : public ::testing::TestWithParam<Shape> {};

TEST_P(MeshGenerators, AreWellFormed) {
    const MeshPtr m = GetParam().make();
    // Asserted first, since the later loops make sense only with consistent arrays.
    ASSERT_TRUE(m->Validate());
    ASSERT_GT(m->triangleCount(), 0u);
    for (uint32_t i : m->indices) {
        ASSERT_LT(i, m->positions.size());
    }
    for (const Vec3& n : m->normals) {
        ASSERT_NEAR(glm::length(n), 1.0f, 1e-3f);
    }
    for (const Vec2& uv : m->uvs) {
        ASSERT_TRUE(uv.x >= -1e-5f && uv.x <= 1 + 1e-5f && uv.y >= -1e-5f && uv.y <= 1 + 1e-5f);
    }
    const BoundingSphere& b = m->bounds();
    for (const Vec3& p : m->positions) {
        ASSERT_LE(glm::distance(p, b.center), b.radius + 1e-4f);
    }
}

TEST_P(MeshGenerators, WindClockwiseFromOutsideWithMatchingNormals) {
    const MeshPtr m = GetParam().make();
    for (size_t i = 0; i < m->indices.size(); i += 3) {
        const uint32_t a = m->indices[i], b = m->indices[i + 1], c = m->indices[i + 2];
        const Vec3 face =
            glm::cross(m->positions[b] - m->positions[a], m->positions[c] - m->positions[a]);
        // The cross product's length is twice the triangle's area; near zero the face has no
        // usable direction for the next check.
        ASSERT_GT(glm::length(face), 1e-9f) << "degenerate triangle " << i / 3;
        // Single vertex normals may lean away from the face on smooth shapes, so their sum is
        // compared instead.
        const Vec3 vertexNormals = m->normals[a] + m->normals[b] + m->normals[c];
        ASSERT_GT(glm::dot(face, vertexNormals), 0.0f) << "triangle " << i / 3;
    }
    if (GetParam().closed) {
        // A mesh turned inside out along with its normals would pass the check for each triangle;
        // only the sign of the volume reveals it.
        EXPECT_GT(SignedVolume(*m), 0.0f) << "faces point inwards";
    }
    if (GetParam().volume > 0) {
        // Flat facets cut inside a curved surface, so the volume falls a little short: about 0.3%
        // for a cylinder of 48 sides. The 3% margin allows for that.
        EXPECT_NEAR(SignedVolume(*m), GetParam().volume, GetParam().volume * 0.03f);
    }
}

TEST_P(MeshGenerators, ClosedShapesHaveNoOpenEdges) {
    if (!GetParam().closed) {
        GTEST_SKIP() << "open by design";
    }
    const MeshPtr m = GetParam().make();
    // Each directed edge must be met once by the opposite edge of a neighbour.
    std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
    for (size_t i = 0; i < m->indices.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            const auto from = Key(m->positions[m->indices[i + k]]);
            const auto to = Key(m->positions[m->indices[i + (k + 1) % 3]]);
            ++edges[{from, to}];
        }
    }
    // A count of one each way means exactly two triangles share the edge and wind consistently; a
    // flipped neighbour would use the same direction twice.
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        ASSERT_EQ(count, 1) << "edge used twice in one direction";
        ASSERT_TRUE(back != edges.end() && back->second == 1) << "open edge";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MeshGenerators, ::testing::ValuesIn(Shapes()),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             std::string n = info.param.name;
                             // Test names may not contain spaces, so "rounded box" becomes
                             // "roundedbox". Names must remain distinct after this.
                             std::erase(n, ' ');
                             return n;
                         });

TEST(BodyParts, HangFromTheirJoints) {
    const MeshPtr torso = mesh::Torso(0.36f, 0.55f, 0.22f);
    EXPECT_NEAR(torso->boundsMin().y, 0.0f, 1e-4f);
    EXPECT_NEAR(torso->boundsMax().y, 0.55f, 1e-4f);
    const MeshPtr head = mesh::Head(0.12f);
    EXPECT_NEAR(head->boundsMin().y, 0.0f, 1e-4f);
    const MeshPtr limb = mesh::LimbSegment(0.3f, 0.06f, 0.045f);
    EXPECT_NEAR(limb->boundsMax().y, 0.06f, 1e-4f);
    // The joint is at the origin with a rounded end of radius 0.06 above it; the lower end reaches
    // 0.3 + 0.045 = 0.345 below.
    EXPECT_NEAR(limb->boundsMin().y, -0.345f, 1e-4f);
    const MeshPtr hand = mesh::Hand(0.16f);
    EXPECT_NEAR(hand->boundsMax().y, 0.0f, 1e-4f);
    EXPECT_NEAR(hand->boundsMin().y, -0.16f, 1e-4f);
    const MeshPtr foot = mesh::Foot(0.24f, 0.1f, 0.08f);
    EXPECT_NEAR(foot->boundsMax().y, 0.0f, 1e-4f);
    EXPECT_GT(foot->boundsMax().z, -foot->boundsMin().z) << "toes point forward";
}

TEST(MeshData, ValidateRejectsBrokenArrays) {
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    m.uvs = {{0, 0}, {1, 0}, {0, 1}};
    // This order makes the face normal (0, 0, -1), matching the vertex normals above.
    m.indices = {0, 2, 1};
    EXPECT_TRUE(m.Validate());
    m.indices = {0, 2, 3};
    EXPECT_FALSE(m.Validate()) << "index past the vertices";
    m.indices = {0, 2};
    EXPECT_FALSE(m.Validate()) << "not whole triangles";
    // Restores the good indices, so the missing texture coordinate is the only thing wrong.
    m.indices = {0, 2, 1};
    m.uvs.pop_back();
    EXPECT_FALSE(m.Validate()) << "arrays of different lengths";
}

TEST(MeshData, DrawableIsCheckedAgainAfterEachTouch) {
    Mesh m;
    EXPECT_FALSE(m.Drawable()) << "no triangles";
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    m.uvs = {{0, 0}, {1, 0}, {0, 1}};
    m.indices = {0, 2, 3};
    // Every edit of the arrays is followed by Touch() before Drawable() is asked again; changes to
    // the public arrays do not announce themselves.
    m.Touch();
    EXPECT_FALSE(m.Drawable()) << "index past the vertices";
    m.indices = {0, 2, 1};
    m.Touch();
    EXPECT_TRUE(m.Drawable());
    m.indices.clear();
    m.Touch();
    EXPECT_FALSE(m.Drawable());
}

}  // namespace
}  // namespace rv
