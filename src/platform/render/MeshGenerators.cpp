/*
 * Builds meshes from a few shared pieces: Lathe spins a profile of rings around Y, AddFace lays a
 * flat grid and AddDisc closes a round end. The generators supply the ring profiles, grid lines or
 * side walls, and Hand and Foot shift a finished box to its joint. Each generator ends in Finish,
 * whose Touch computes the bounds, so it has to run after the last vertex has moved.
 */
#include "platform/render/MeshGenerators.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rv::mesh {
namespace {

constexpr float kTau = 2.0f * math::kPi;

// One ring of a surface of revolution: height and the two half-axes of its
// elliptic cross-section (zero for a pole).
struct Ring {
    float y;
    float rx;
    float rz;
};

// Grows the three vertex arrays together, because Mesh::Validate rejects a mesh whose arrays
// differ in length.
uint32_t AddVertex(Mesh& m, const Vec3& p, const Vec3& n, const Vec2& uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.positions.size() - 1);
}

void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

MeshPtr Finish(MeshPtr m, const char* name) {
    m->name = name;
    m->Touch();
    return m;
}

// Surface of revolution around Y from rings listed bottom to top. The first
// and last ring may be poles. Normals are smoothed across the uv seam.
MeshPtr Lathe(const std::vector<Ring>& rings, int segments) {
    auto m = std::make_shared<Mesh>();
    // Fewer than three sides would enclose no space.
    segments = std::max(segments, 3);
    const size_t n = rings.size();
    std::vector<int> rowStart(n);  // first vertex of each ring; a pole has one
    // Needs at least one ring, since the first and last are read here.
    const float yMin = rings.front().y;
    // The floor keeps v finite when all rings lie at one height.
    const float ySpan = std::max(rings.back().y - yMin, 1e-6f);
    for (size_t i = 0; i < n; ++i) {
        const Ring& r = rings[i];
        const float v = (r.y - yMin) / ySpan;
        rowStart[i] = static_cast<int>(m->positions.size());
        // A ring of no width becomes a single vertex, with u in the middle of the texture.
        if (r.rx <= 0 && r.rz <= 0) {
            AddVertex(*m, {0, r.y, 0}, {0, i == 0 ? -1.0f : 1.0f, 0}, {0.5f, v});
            continue;
        }
        // Runs to segments inclusive: the first point is repeated with u = 1, so the last quad
        // does not squeeze the whole texture backwards. 24 segments make 25 vertices.
        for (int j = 0; j <= segments; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(segments);
            const float a = u * kTau;
            AddVertex(*m, {r.rx * std::cos(a), r.y, r.rz * std::sin(a)}, Vec3(0), {u, v});
        }
    }
    auto isPole = [&](size_t i) { return rings[i].rx <= 0 && rings[i].rz <= 0; };
    for (size_t i = 0; i + 1 < n; ++i) {
        const uint32_t lo = static_cast<uint32_t>(rowStart[i]);
        const uint32_t hi = static_cast<uint32_t>(rowStart[i + 1]);
        // The repeated seam vertex means j + 1 needs no wrapping. Next to a pole each segment
        // gives one triangle, elsewhere two.
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            if (isPole(i)) {
                AddTriangle(*m, hi + j, hi + j + 1, lo);
            } else if (isPole(i + 1)) {
                AddTriangle(*m, hi, lo + j + 1, lo + j);
            } else {
                // Seen from outside: upper-left, upper-right, lower-right, lower-left.
                AddTriangle(*m, hi + j, hi + j + 1, lo + j + 1);
                AddTriangle(*m, hi + j, lo + j + 1, lo + j);
            }
        }
    }
    // Replaces every normal set above, the poles' included, which is why ring vertices can start
    // with a zero one. The triangles must exist by now, since the normals are summed from them.
    m->ComputeSmoothNormals();
    return m;
}

// Quarter-circle rings of a hemisphere cap, listed bottom to top.
void AppendCap(std::vector<Ring>& rings, float centerY, float radius, int steps, bool upward) {
    for (int k = 0; k <= steps; ++k) {
        // A bottom cap runs from its pole up to its equator, a top cap from
        // its equator up to its pole.
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        // With four steps, k = 1 of a bottom cap gives t = 0.25 and phi = -67.5 degrees: a ring of
        // 0.38 radius, 0.92 radius below the centre.
        const float phi = upward ? t * (math::kPi / 2) : (t - 1.0f) * (math::kPi / 2);
        // The pole is set to exactly zero so that Lathe's pole test does not hang on how cos(pi /
        // 2) rounds.
        const float r =
            (upward && k == steps) || (!upward && k == 0) ? 0.0f : radius * std::cos(phi);
        rings.push_back({centerY + radius * std::sin(phi), r, r});
    }
}

// Grid coordinates across one side of a face, from -half to half.
std::vector<float> EvenSteps(float half, int cells) {
    std::vector<float> out;
    for (int i = 0; i <= cells; ++i) {
        // half = 2 with four cells gives -2, -1, 0, 1, 2. The count must be at least 1, as it is
        // the divisor.
        out.push_back((static_cast<float>(i) / static_cast<float>(cells) * 2 - 1) * half);
    }
    return out;
}

// Lines packed into the outer `band` at each end, one cell across the middle.
std::vector<float> BandSteps(float half, float band, int bandCells) {
    if (band <= 0) {
        return {-half, half};
    }
    std::vector<float> out;
    // Where the upper band starts. half = 1, band = 0.25 and two cells give -1, -0.875, -0.75,
    // 0.75, 0.875, 1.
    const float core = half - band;
    for (int i = 0; i <= bandCells; ++i) {
        out.push_back(-half + band * static_cast<float>(i) / static_cast<float>(bandCells));
    }
    // The bands meet in the middle, so both would hold the line at 0; dropping one avoids a column
    // of cells with no width.
    if (core <= 1e-6f) {
        out.pop_back();
    }
    for (int i = 0; i <= bandCells; ++i) {
        out.push_back(core + band * static_cast<float>(i) / static_cast<float>(bandCells));
    }
    return out;
}

// One flat face: `n` outward, `v` its up as seen from outside; u = n x v is
// the viewer's right in our left-handed frame. `us`/`vs` are the grid lines.
void AddFace(Mesh& m, const Vec3& center, const Vec3& n, const Vec3& v,
             const std::vector<float>& us, const std::vector<float>& vs) {
    const Vec3 u = glm::cross(n, v);
    // Offsets the indices, so a face can be added to a mesh that already has vertices.
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    const float uSpan = us.back() - us.front(), vSpan = vs.back() - vs.front();
    for (float fv : vs) {
        for (float fu : us) {
            AddVertex(m, center + u * fu + v * fv, n,
                      {(fu - us.front()) / uSpan, (fv - vs.front()) / vSpan});
        }
    }
    // Vertices are stored row by row: the right neighbour is one further on, the one above is a
    // whole row further.
    const uint32_t side = static_cast<uint32_t>(us.size());
    for (uint32_t y = 0; y + 1 < vs.size(); ++y) {
        for (uint32_t x = 0; x + 1 < side; ++x) {
            const uint32_t bl = base + y * side + x;
            const uint32_t br = bl + 1;
            const uint32_t tl = bl + side;
            const uint32_t tr = tl + 1;
            // u runs right and v up, so cross(tr - tl, br - tl) = v x u, which works out to +n as
            // the winding rule asks.
            AddTriangle(m, tl, tr, br);
            AddTriangle(m, tl, br, bl);
        }
    }
}

// `lines[k]` are the grid lines along axis k (x, y, z).
void AddBoxFaces(Mesh& m, const Vec3& half, const std::array<std::vector<float>, 3>& lines) {
    const Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    // Each face has its own vertices, which keeps the box's edges hard. The line lists must match
    // the face's axes: for n = X and v = Y, u = X x Y lies along Z, hence lines[2]. Where u runs
    // along a negative axis the result is the same, because the lists are symmetric about zero.
    AddFace(m, Z * half.z, Z, Y, lines[0], lines[1]);
    AddFace(m, -Z * half.z, -Z, Y, lines[0], lines[1]);
    AddFace(m, X * half.x, X, Y, lines[2], lines[1]);
    AddFace(m, -X * half.x, -X, Y, lines[2], lines[1]);
    AddFace(m, Y * half.y, Y, Z, lines[0], lines[2]);
    AddFace(m, -Y * half.y, -Y, -Z, lines[0], lines[2]);
}

// A ring of side vertices with their own normals (hard edge to the caps).
void AddDisc(Mesh& m, float y, float radius, int segments, bool facingUp) {
    const Vec3 n{0, facingUp ? 1.0f : -1.0f, 0};
    const uint32_t center = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(m.positions.size());
    for (int j = 0; j <= segments; ++j) {
        const float a = static_cast<float>(j) / static_cast<float>(segments) * kTau;
        const float c = std::cos(a), s = std::sin(a);
        // Maps the disc to the circle inscribed in the texture; angle 0 lands on (1, 0.5).
        AddVertex(m, {radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
        // Angle grows towards the viewer's left when seen from above.
        if (facingUp) {
            // Points at 0 and 90 degrees are +X and +Z, and Z x X = +Y, so facing up takes the
            // later point first.
            AddTriangle(m, center, first + j + 1, first + j);
        } else {
            AddTriangle(m, center, first + j, first + j + 1);
        }
    }
}

}  // namespace

MeshPtr Box(const Vec3& size) {
    auto m = std::make_shared<Mesh>();
    // A negative size gives the same box instead of one turned inside out.
    const Vec3 half = glm::abs(size) * 0.5f;
    AddBoxFaces(*m, half, {EvenSteps(half.x, 1), EvenSteps(half.y, 1), EvenSteps(half.z, 1)});
    return Finish(m, "Box");
}

MeshPtr Sphere(float radius, int segments, int rings) {
    // Leaves at least two full rings between the poles.
    rings = std::max(rings, 3);
    std::vector<Ring> list;
    for (int k = 0; k <= rings; ++k) {
        // Even steps of latitude from pole to pole: with 16 rings each is 11.25 degrees and k = 8
        // is the equator.
        const float phi = (static_cast<float>(k) / static_cast<float>(rings) - 0.5f) * math::kPi;
        const float r = (k == 0 || k == rings) ? 0.0f : radius * std::cos(phi);
        list.push_back({radius * std::sin(phi), r, r});
    }
    // The defaults give 15 rings of 25 vertices plus two poles, so 377 vertices and 720 triangles.
    return Finish(Lathe(list, segments), "Sphere");
}

MeshPtr Capsule(float radius, float height, int segments, int capRings) {
    capRings = std::max(capRings, 2);
    radius = std::max(radius, 1e-3f);
    // Half the straight part: radius 0.5 and height 2 give 0.5, so the caps are centred at y =
    // -0.5 and 0.5 and end at -1 and 1. A height under twice the radius clamps to 0 and leaves a
    // sphere.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    std::vector<Ring> list;
    AppendCap(list, -half, radius, capRings, false);
    if (half <= 0) {
        list.pop_back();  // the two equators meet: keep one
    }
    AppendCap(list, half, radius, capRings, true);
    return Finish(Lathe(list, segments), "Capsule");
}

MeshPtr Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    auto m = std::make_shared<Mesh>();
    const float h = height * 0.5f;
    const uint32_t lo = static_cast<uint32_t>(m->positions.size());
    for (int row = 0; row < 2; ++row) {
        for (int j = 0; j <= segments; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(segments);
            const float a = u * kTau;
            // The wall's normals are set directly, because smoothing by position would blend them
            // with the caps at the rim.
            const Vec3 n{std::cos(a), 0, std::sin(a)};
            AddVertex(*m, {radius * n.x, row == 0 ? -h : h, radius * n.z}, n,
                      {u, static_cast<float>(row)});
        }
    }
    // The lower row holds segments + 1 vertices, so with 24 segments the upper one starts at 25.
    const uint32_t hi = lo + static_cast<uint32_t>(segments) + 1;
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
        AddTriangle(*m, hi + j, hi + j + 1, lo + j + 1);
        AddTriangle(*m, hi + j, lo + j + 1, lo + j);
    }
    AddDisc(*m, h, radius, segments, true);
    AddDisc(*m, -h, radius, segments, false);
    return Finish(m, "Cylinder");
}

MeshPtr Plane(float width, float depth, int subdivisions) {
    auto m = std::make_shared<Mesh>();
    const int cells = std::max(subdivisions, 1);
    // u = Y x Z is +X, so width spans X and depth spans Z.
    AddFace(*m, Vec3(0), {0, 1, 0}, {0, 0, 1}, EvenSteps(width * 0.5f, cells),
            EvenSteps(depth * 0.5f, cells));
    return Finish(m, "Plane");
}

MeshPtr Cone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    auto m = std::make_shared<Mesh>();
    // Tilts the side normals square to the slant: that runs (radius, -height), and its dot product
    // with (1, radius / height) is 0. The floor avoids dividing by zero.
    const float slope = radius / std::max(height, 1e-6f);
    for (int j = 0; j < segments; ++j) {
        // One tip vertex per side keeps each side's normal its own.
        const float u0 = static_cast<float>(j) / static_cast<float>(segments);
        const float u1 = static_cast<float>(j + 1) / static_cast<float>(segments);
        const float a0 = u0 * kTau, a1 = u1 * kTau, am = (a0 + a1) * 0.5f;
        auto sideNormal = [&](float a) {
            return glm::normalize(Vec3(std::cos(a), slope, std::sin(a)));
        };
        const uint32_t tip = AddVertex(*m, {0, height, 0}, sideNormal(am), {(u0 + u1) * 0.5f, 1});
        const uint32_t b0 = AddVertex(*m, {radius * std::cos(a0), 0, radius * std::sin(a0)},
                                      sideNormal(a0), {u0, 0});
        const uint32_t b1 = AddVertex(*m, {radius * std::cos(a1), 0, radius * std::sin(a1)},
                                      sideNormal(a1), {u1, 0});
        AddTriangle(*m, tip, b1, b0);
    }
    AddDisc(*m, 0, radius, segments, false);
    return Finish(m, "Cone");
}

MeshPtr RoundedBox(const Vec3& size, float radius, int edgeSegments) {
    const Vec3 half = glm::abs(size) * 0.5f;
    // Capping at half the smallest side keeps the core box from going negative, so the clamp below
    // has its bounds in order.
    radius = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    const int cells = std::max(edgeSegments, 1);
    auto m = std::make_shared<Mesh>();
    // Only the bands along the edges bend, so the grid lines go there and each flat middle is one
    // cell.
    AddBoxFaces(*m, half,
                {BandSteps(half.x, radius, cells), BandSteps(half.y, radius, cells),
                 BandSteps(half.z, radius, cells)});
    if (radius <= 0) {
        return Finish(m, "RoundedBox");
    }
    // Pull every vertex onto the rounded surface around the shrunken core box.
    const Vec3 core = half - Vec3(radius);
    for (size_t i = 0; i < m->positions.size(); ++i) {
        Vec3& p = m->positions[i];
        // With half = 1 and radius = 0.25, the corner (1, 1, 1) has inner point 0.75 on each axis
        // and moves to about 0.894. Results depend on the position alone, so vertices that two
        // faces share by position still coincide and get equal normals.
        const Vec3 inner = glm::clamp(p, -core, core);
        const Vec3 n = math::Normalized(p - inner);
        if (n != Vec3(0)) {
            p = inner + n * radius;
            m->normals[i] = n;
        }
    }
    return Finish(m, "RoundedBox");
}

MeshPtr Torso(float width, float height, float depth) {
    // Hips, waist, chest and shoulders as fractions of the height and half-width.
    struct Row {
        float t, w, d;
    };
    // Rows must rise from bottom to top for Lathe, and the zero widths at both ends are the poles
    // that close the mesh.
    const Row rows[] = {{0.0f, 0, 0},         {0.03f, 0.7f, 0.75f}, {0.12f, 0.88f, 0.95f},
                        {0.3f, 0.8f, 0.85f},  {0.5f, 0.84f, 0.92f}, {0.72f, 0.97f, 1.0f},
                        {0.86f, 1.0f, 0.92f}, {0.95f, 0.8f, 0.7f},  {1.0f, 0, 0}};
    std::vector<Ring> list;
    for (const Row& r : rows) {
        // The row at t = 0.86 with default sizes lies at y = 0.473 with a half-width of 0.18.
        list.push_back({r.t * height, r.w * width * 0.5f, r.d * depth * 0.5f});
    }
    return Finish(Lathe(list, 20), "Torso");
}

MeshPtr Head(float radius) {
    std::vector<Ring> list;
    const int rings = 12;
    for (int k = 0; k <= rings; ++k) {
        const float phi = (static_cast<float>(k) / static_cast<float>(rings) - 0.5f) * math::kPi;
        const float c = (k == 0 || k == rings) ? 0.0f : std::cos(phi);
        // Slightly taller than wide, a little narrower at the jaw.
        const float jaw = phi < 0 ? 0.9f + 0.1f * (1.0f + std::sin(phi)) : 1.0f;
        // 1 + sin(phi) runs from 0 to 2, which puts the neck pole at the origin and the crown at
        // 2.3 radii. The jaw factor climbs from 0.9 to 1 at the equator, so the halves meet
        // without a step.
        list.push_back(
            {radius * 1.15f * (1.0f + std::sin(phi)), radius * c * jaw, radius * 1.05f * c * jaw});
    }
    return Finish(Lathe(list, 20), "Head");
}

MeshPtr LimbSegment(float length, float radiusTop, float radiusBottom) {
    std::vector<Ring> list;
    // The caps are centred on the two joints, so the mesh reaches past both: by default from y =
    // -0.345 to 0.06. Lathe joins the two equators into the tapering tube.
    AppendCap(list, -length, radiusBottom, 4, false);
    AppendCap(list, 0, radiusTop, 4, true);
    return Finish(Lathe(list, 14), "LimbSegment");
}

MeshPtr Hand(float length, float width, float thickness) {
    MeshPtr m = RoundedBox({width, length, thickness}, thickness * 0.45f, 2);
    for (Vec3& p : m->positions) {
        // Drops the centred box so that the wrist end is at y = 0 and the far end at -length.
        p.y -= length * 0.5f;
    }
    // Finish runs again because the bounds RoundedBox computed are for the unshifted vertices.
    return Finish(m, "Hand");
}

MeshPtr Foot(float length, float width, float height) {
    MeshPtr m = RoundedBox({width, height, length}, height * 0.4f, 2);
    for (Vec3& p : m->positions) {
        p.y -= height * 0.5f;
        // A quarter of the length stays behind the ankle: the default foot spans z = -0.06 to
        // 0.18.
        p.z += length * 0.25f;
    }
    return Finish(m, "Foot");
}

}  // namespace rv::mesh
