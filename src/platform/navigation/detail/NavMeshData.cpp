/*
 * Turns triangles and solid boxes into a tiled Detour navigation mesh that can be re-carved while
 * it is in use. The work has two halves joined by plain byte layers: baking filters the input,
 * rasterises tile columns with Recast on several threads and cuts them into layers; assembling
 * checks such layers, hands them to a tile cache and builds the mesh polygons from it. Layers from
 * a stored bake can therefore enter at the second half. Both halves must be given the same
 * settings, already brought into range, because cell sizes are used as divisors and place the
 * tiles in the world. Failures come back as false or null with a text in the error argument, while
 * bad triangles and boxes are only dropped and logged.
 */
#include "platform/navigation/detail/NavMeshData.h"

#include "platform/core/Log.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace rv::detail {
namespace {

// The tile cache stacks at most this many layers (floors above each other) per column.
constexpr int kMaxLayersPerColumn = 32;
// Tiles beyond this are a scene error (a stray vertex far away, usually).
constexpr int kMaxTileColumns = 64 * 64;
// Node pool of the path search. A search that uses all of them up ends with a partial path, so
// larger meshes may need more.
constexpr int kQueryNodes = 2048;
// Measured in cells: how far a simplified outline may stray from the cell edges it follows.
constexpr float kMaxSimplificationError = 1.3f;

// Tiles stay uncompressed: our arenas are small, and a copy is faster than
// compressing on every carve.
struct CopyCompressor final : dtTileCacheCompressor {
    // A copy never grows, so the buffer only has to be as large as the input.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) {
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        }
        std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize,
                        unsigned char* buffer, const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) {
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        }
        std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Every polygon the tile cache produces is floor, walkable or restricted;
// carved cells never become polygons.
struct WalkFlagProcess final : dtTileCacheMeshProcess {
    // Detour calls this for each tile it builds, including rebuilds after a carve, so the flags
    // survive carving. The cache's area id is read first and then replaced by 0: all polygons
    // share one area and therefore one cost, and only the flags still tell restricted floor from
    // walkable floor.
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            const unsigned char area = polyAreas[i];
            polyAreas[i] = 0;
            polyFlags[i] = area == DT_TILECACHE_WALKABLE_AREA ? kWalkFlag
                           : area == kRestrictedRcArea        ? kRestrictedFlag
                                                              : 0;
        }
    }
};

// One overload per Recast type lets the same deleter serve every unique_ptr in BuildTileLayers,
// where each early return then releases whatever was allocated so far.
struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

// A solid box: world to its unit cube, and its world bounds.
struct Solid {
    // The cube runs from -0.5 to 0.5 on each axis, so a world point is inside the box when all
    // three transformed coordinates have a magnitude of at most 0.5.
    Mat4 toLocal{1};
    Vec3 min{0}, max{0};
};

// Triangles ready for Recast: flat float vertices and Recast area ids.
struct Geometry {
    // Holds every input vertex, used or not, so the input's indices stay valid without remapping.
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    std::vector<Solid> solids;
    // Bounds of the kept triangles only. Unused vertices and solid boxes do not widen them, so
    // they do not add tiles either.
    float bmin[3] = {0, 0, 0};
    float bmax[3] = {0, 0, 0};
    [[nodiscard]] int triCount() const { return static_cast<int>(areas.size()); }
};

// One compressed layer waiting for the tile cache; owns its dtAlloc'ed data.
struct LayerData {
    // Has no destructor and is copied freely between vectors, so exactly one holder must release
    // the data: FreeLayers, or the tile cache once it has accepted the layer.
    unsigned char* data = nullptr;
    int size = 0;
};

// What one tile column produced. Workers fill these; the caller logs and merges.
struct TileResult {
    // May hold layers even when ok is false, if a later layer of the same column failed; the
    // caller has to free those too.
    std::vector<LayerData> layers;
    int droppedLayers = 0;
    bool ok = false;
};

// Smallest power of two that is not below v: 5 gives 8, 8 gives 8, and 0 or 1 gives 1.
int NextPow2(int v) {
    int p = 1;
    while (p < v) {
        p <<= 1;
    }
    return p;
}

// Exact for powers of two, such as 8 to 3. Other values are rounded up.
int Log2(int pow2) {
    int bits = 0;
    while ((1 << bits) < pow2) {
        ++bits;
    }
    return bits;
}

// Copies the usable triangles: finite corners, indices in range.
unsigned char RecastArea(NavMeshArea area) {
    switch (area) {
        case NavMeshArea::Walkable:
            return RC_WALKABLE_AREA;
        case NavMeshArea::Restricted:
            return kRestrictedRcArea;
        // Ends up as the null area. Such a triangle is still rasterised, so it blocks the space it
        // fills without offering floor.
        case NavMeshArea::NotWalkable:
            break;
    }
    return RC_NULL_AREA;
}

// Filters the input in three steps: triangles, then solid boxes, then slope. The slope step comes
// last because it works on the final triangle and area arrays, which must stay parallel: areas[t]
// belongs to tris[3t] to tris[3t + 2].
Geometry PrepareGeometry(const NavMeshBuildInput& input, const NavMeshSettings& s) {
    Geometry g;
    const int vertexCount = static_cast<int>(input.vertices.size());
    g.verts.reserve(input.vertices.size() * 3);
    for (const Vec3& v : input.vertices) {
        g.verts.insert(g.verts.end(), {v.x, v.y, v.z});
    }
    const int indexed = static_cast<int>(input.indices.size() / 3);
    // Only triangles present in both arrays are used. With 10 areas but indices for 8 triangles, 8
    // are examined and 2 count as dropped.
    const int triCount = std::min(input.triangleCount(), indexed);
    // Triangles without an area, or areas without a triangle, are dropped too.
    int dropped = std::max(input.triangleCount(), indexed) - triCount;
    bool first = true;
    for (int t = 0; t < triCount; ++t) {
        const int* idx = &input.indices[static_cast<size_t>(t) * 3];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            // The order matters: the index range is tested before the vertex is looked up, and a
            // failed corner stops further lookups for this triangle.
            ok = ok && idx[k] >= 0 && idx[k] < vertexCount &&
                 math::IsFinite(input.vertices[static_cast<size_t>(idx[k])]);
        }
        if (!ok) {
            ++dropped;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const Vec3& v = input.vertices[static_cast<size_t>(idx[k])];
            const float p[3] = {v.x, v.y, v.z};
            for (int a = 0; a < 3; ++a) {
                // The first accepted corner sets the bounds, because the zeros they start with
                // would otherwise pull the world origin into every mesh.
                g.bmin[a] = first ? p[a] : std::min(g.bmin[a], p[a]);
                g.bmax[a] = first ? p[a] : std::max(g.bmax[a], p[a]);
            }
            first = false;
            g.tris.push_back(idx[k]);
        }
        g.areas.push_back(RecastArea(input.areas[static_cast<size_t>(t)]));
    }
    if (dropped > 0) {
        LogWarning("navigation: ", dropped,
                   " build triangles dropped (bad indices or corners that are not numbers)");
    }
    int badSolids = 0;
    for (const Mat4& m : input.solidBoxes) {
        // A determinant of zero means the box has no volume and its matrix no inverse, for example
        // when one axis is scaled to 0. A matrix with NaN entries is caught by the finite test.
        const float det = glm::determinant(Mat3(m));
        if (!std::isfinite(det) || std::abs(det) < 1e-9f) {
            ++badSolids;  // flat or broken: its faces, if any, still block
            continue;
        }
        Solid solid{glm::inverse(m), Vec3(1e30f), Vec3(-1e30f)};
        // The three low bits of i pick the sign on x, y and z, so 0 to 7 visits all eight corners:
        // i = 5 is (+0.5, -0.5, +0.5). This gives correct world bounds for rotated boxes too.
        for (int i = 0; i < 8; ++i) {
            const Vec3 c(m * Vec4((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f,
                                  (i & 4) ? 0.5f : -0.5f, 1.0f));
            solid.min = glm::min(solid.min, c);
            solid.max = glm::max(solid.max, c);
        }
        g.solids.push_back(solid);
    }
    if (badSolids > 0) {
        LogWarning("navigation: ", badSolids, " solid boxes skipped (flat or not a number)");
    }
    rcContext ctx(false);
    // Resets triangles steeper than the limit, and those facing down, to the null area. This
    // includes restricted ones. They stay in the list and still act as obstacles.
    rcClearUnwalkableTriangles(&ctx, s.agentMaxSlope, g.verts.data(), vertexCount, g.tris.data(),
                               g.triCount(), g.areas.data());
    return g;
}

// Converts world units to cells, rounding so that the agent is never treated as smaller or more
// able than it is. Height and radius round up and climb rounds down: with cells 0.2 high, a height
// of 1.9 becomes 10 cells and a climb of 0.5 becomes 2.
rcConfig MakeConfig(const NavMeshSettings& s, const Geometry& g) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = kMaxSimplificationError;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tileSize;
    // The border must be wider than the erosion radius. Erosion also eats inward from the cut edge
    // of a tile's heightfield, and that damage has to stay in the strip that is thrown away later,
    // or neighbouring tiles would not meet.
    cfg.borderSize = cfg.walkableRadius + 3;
    // Size of one tile's heightfield, not of the whole scene: a tile of 48 cells with a border of
    // 6 gives 60 x 60 cells.
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    rcVcopy(cfg.bmin, g.bmin);
    rcVcopy(cfg.bmax, g.bmax);
    // Room above the highest surface for the agent, so the top floor is not clipped.
    cfg.bmax[1] += s.agentHeight;
    return cfg;
}

// Fills the inside of a solid box: one span per cell whose centre column
// crosses it. The faces (rasterised as triangles) cover the edge cells and
// decide whether the top is walkable; the fill itself never is.
void FillSolid(rcContext& ctx, rcHeightfield& hf, const Solid& solid, int flagMergeThr) {
    const float cs = hf.cs, ch = hf.ch;
    // Most boxes lie outside any given tile, so a bounds test skips them before the per-cell work.
    if (solid.max.x < hf.bmin[0] || solid.min.x > hf.bmax[0] || solid.max.z < hf.bmin[2] ||
        solid.min.z > hf.bmax[2] || solid.max.y < hf.bmin[1] || solid.min.y > hf.bmax[1]) {
        return;
    }
    // The cells under the box's world bounds, cut to this tile's grid. For a rotated box some of
    // them miss it, and the slab test below rejects those.
    const int x0 = std::max(0, static_cast<int>(std::floor((solid.min.x - hf.bmin[0]) / cs)));
    const int x1 =
        std::min(hf.width - 1, static_cast<int>(std::floor((solid.max.x - hf.bmin[0]) / cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((solid.min.z - hf.bmin[2]) / cs)));
    const int z1 =
        std::min(hf.height - 1, static_cast<int>(std::floor((solid.max.z - hf.bmin[2]) / cs)));
    // The cube-space point of world (x, y, z) is origin + x * ax + y * dir + z * az.
    const Vec3 origin(solid.toLocal * Vec4(0, 0, 0, 1));
    // The transform is affine, so moving one world unit along an axis always adds the same step in
    // cube space. That lets the loops add multiples of these columns instead of multiplying a
    // matrix for each cell.
    const Vec3 ax(solid.toLocal * Vec4(1, 0, 0, 0));
    const Vec3 dir(solid.toLocal * Vec4(0, 1, 0, 0));
    const Vec3 az(solid.toLocal * Vec4(0, 0, 1, 0));
    for (int z = z0; z <= z1; ++z) {
        const float wz = hf.bmin[2] + (static_cast<float>(z) + 0.5f) * cs;
        const Vec3 row = origin + az * wz;
        for (int x = x0; x <= x1; ++x) {
            const float wx = hf.bmin[0] + (static_cast<float>(x) + 0.5f) * cs;
            const Vec3 o = row + ax * wx;
            // The column (wx, y, wz) against the unit cube, slab by slab; y is the parameter.
            float lo = -1e30f, hi = 1e30f;
            bool inside = true;
            for (int a = 0; a < 3 && inside; ++a) {
                // The column runs parallel to this pair of faces, so it lies between them along
                // its whole length or not at all. Dividing by this component would blow up.
                if (std::abs(dir[a]) < 1e-9f) {
                    inside = std::abs(o[a]) <= 0.5f;
                    continue;
                }
                float ta = (-0.5f - o[a]) / dir[a], tb = (0.5f - o[a]) / dir[a];
                // When dir[a] is negative the far face is met first, so the two heights are
                // swapped to keep entry below exit.
                if (ta > tb) {
                    std::swap(ta, tb);
                }
                lo = std::max(lo, ta);
                hi = std::min(hi, tb);
                inside = lo <= hi;
            }
            if (!inside) {
                continue;
            }
            // Rounds outward so the fill leaves no gap to the faces. With the grid floor at 0 and
            // cells 0.2 high, a box from 0.5 to 1.1 gives 2.5 down to 2 and 5.5 up to 6.
            const float bottom = std::floor((lo - hf.bmin[1]) / ch);
            const float top = std::ceil((hi - hf.bmin[1]) / ch);
            // Tested while still floats, since converting a value beyond the int range is
            // undefined.
            if (top < 0 || bottom > static_cast<float>(RC_SPAN_MAX_HEIGHT)) {
                continue;
            }
            // The start stays below the maximum height so that the end can be at least one cell
            // above it; a span is never empty.
            const int smin = std::clamp(static_cast<int>(bottom), 0, RC_SPAN_MAX_HEIGHT - 1);
            const int smax = std::clamp(static_cast<int>(top), smin + 1, RC_SPAN_MAX_HEIGHT);
            // When two spans merge and their tops differ by no more than flagMergeThr, Recast
            // keeps the larger area id. The null area is the smallest, so filling the box does not
            // wipe out a walkable top face rasterised before it.
            rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin),
                      static_cast<unsigned short>(smax), RC_NULL_AREA, flagMergeThr);
        }
    }
}

// Rasterises one tile column (with its border) and cuts it into layers.
// Runs on build workers: touches nothing shared but its inputs (read only) and `out`.
bool BuildTileLayers(rcContext& ctx, const rcConfig& cfg, const Geometry& g,
                     const std::vector<int>& triangles, int tx, int ty, TileResult& out) {
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    rcConfig tcfg = cfg;
    // The tile's own square grown by the border on all sides. With tiles 12 wide, a border of 1.5
    // and the grid starting at 0, tx = 1 covers 10.5 to 25.5. The vertical bounds stay those of
    // the whole scene, so heights agree between tiles.
    tcfg.bmin[0] = cfg.bmin[0] + static_cast<float>(tx) * tileWorld - border;
    tcfg.bmin[2] = cfg.bmin[2] + static_cast<float>(ty) * tileWorld - border;
    tcfg.bmax[0] = cfg.bmin[0] + static_cast<float>(tx + 1) * tileWorld + border;
    tcfg.bmax[2] = cfg.bmin[2] + static_cast<float>(ty + 1) * tileWorld + border;

    std::unique_ptr<rcHeightfield, RecastDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, tcfg.width, tcfg.height, tcfg.bmin, tcfg.bmax,
                                       tcfg.cs, tcfg.ch)) {
        return false;
    }
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    tris.reserve(triangles.size() * 3);
    areas.reserve(triangles.size());
    // Only the indices and areas of this column are gathered. The vertex array is shared as it is,
    // so the indices need no change.
    for (int t : triangles) {
        const int* idx = &g.tris[static_cast<size_t>(t) * 3];
        tris.insert(tris.end(), idx, idx + 3);
        areas.push_back(g.areas[static_cast<size_t>(t)]);
    }
    if (!areas.empty() &&
        !rcRasterizeTriangles(&ctx, g.verts.data(), static_cast<int>(g.verts.size() / 3),
                              tris.data(), areas.data(), static_cast<int>(areas.size()), *solid,
                              tcfg.walkableClimb)) {
        return false;
    }
    // Runs after the triangles so the faces' areas are already there to be merged, and before the
    // filters so they see the inside of a box as solid.
    for (const Solid& box : g.solids) {
        FillSolid(ctx, *solid, box, tcfg.walkableClimb);
    }
    // This filter goes first: it makes low steps walkable again from the floor beside them, and
    // would undo the ledge filter's work if it ran after it. The other two then remove spans
    // beside a drop and spans without headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, tcfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, tcfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, RecastDeleter> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid, *chf)) {
        return false;
    }
    // The compact field keeps its own data, so the heightfield's memory can go before the
    // remaining steps; several workers may hold one each.
    solid.reset();
    // Pulls the floor back from walls and edges by the agent's radius, so that the agent can later
    // be treated as a point on the mesh.
    if (!rcErodeWalkableArea(&ctx, tcfg.walkableRadius, *chf)) {
        return false;
    }
    std::unique_ptr<rcHeightfieldLayerSet, RecastDeleter> lset(rcAllocHeightfieldLayerSet());
    if (!lset ||
        !rcBuildHeightfieldLayers(&ctx, *chf, tcfg.borderSize, tcfg.walkableHeight, *lset)) {
        // Cuts the border off again and separates overlapping floors, giving layers with one
        // height per cell.
        return false;
    }
    out.droppedLayers = std::max(0, lset->nlayers - kMaxLayersPerColumn);
    CopyCompressor comp;
    for (int i = 0; i < std::min(lset->nlayers, kMaxLayersPerColumn); ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = ty;
        header.tlayer = i;
        rcVcopy(header.bmin, layer.bmin);
        rcVcopy(header.bmax, layer.bmax);
        // These header fields are single bytes, which is why CheckedSettings limits the tile size
        // together with its border.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        LayerData d;
        // Allocates d.data with dtAlloc and packs header and grids into it. On failure, layers
        // already stored in out stay there for the caller to free.
        if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas,
                                                 layer.cons, &d.data, &d.size))) {
            return false;
        }
        out.layers.push_back(d);
    }
    return true;
}

// Zero or less means automatic: the hardware thread count held between 1 and 4, where an unknown
// count, reported as 0, becomes 1. A positive request is limited only by the number of tiles,
// since more threads would have nothing to do.
int WorkerCount(int asked, int tiles) {
    int n = asked;
    if (n <= 0) {
        n = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    }
    return std::clamp(n, 1, std::max(1, tiles));
}

// Rasterises every tile column, spread over a few workers that are joined
// before it returns. Results land by tile index, so the mesh does not depend
// on which worker built what.
std::vector<TileResult> BuildAllTiles(const rcConfig& cfg, const Geometry& g,
                                      const std::vector<std::vector<int>>& bins, int tilesX,
                                      int workers) {
    const int count = static_cast<int>(bins.size());
    // Sized up front and never resized, so workers can write to different elements without a lock.
    std::vector<TileResult> results(bins.size());
    std::atomic<int> next{0};
    auto work = [&] {
        rcContext ctx(false);
        // The atomic counter hands each index to exactly one worker, so slow tiles do not hold up
        // the others. Indices run row by row, the same layout BinTriangles uses: with 4 tiles
        // across, index 6 is column 2 of row 1.
        for (int i = next++; i < count; i = next++) {
            TileResult& r = results[static_cast<size_t>(i)];
            r.ok = BuildTileLayers(ctx, cfg, g, bins[static_cast<size_t>(i)], i % tilesX,
                                   i / tilesX, r);
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker itself; one worker means no extra thread.
    for (int t = 1; t < workers; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer workers; this thread still does the rest
        }
    }
    work();
    // The threads use this function's locals by reference, so all of them must finish before it
    // returns.
    for (std::thread& t : pool) {
        t.join();
    }
    return results;
}

// Which tile columns each triangle (grown by the tile border) touches.
std::vector<std::vector<int>> BinTriangles(const Geometry& g, const rcConfig& cfg, int tilesX,
                                           int tilesZ) {
    std::vector<std::vector<int>> bins(static_cast<size_t>(tilesX * tilesZ));
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    for (int t = 0; t < g.triCount(); ++t) {
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        for (int k = 0; k < 3; ++k) {
            const float* v =
                &g.verts[static_cast<size_t>(g.tris[static_cast<size_t>(t) * 3 + k]) * 3];
            minX = std::min(minX, v[0]);
            maxX = std::max(maxX, v[0]);
            minZ = std::min(minZ, v[2]);
            maxZ = std::max(maxZ, v[2]);
        }
        // Clamping keeps the grown bounds inside the grid. It also puts geometry on the far edge
        // into the last tile: at 24 with two tiles of 12, the division gives 2, which becomes 1.
        auto cell = [&](float w, float origin, int count) {
            return std::clamp(static_cast<int>(std::floor((w - origin) / tileWorld)), 0, count - 1);
        };
        // A triangle from 3 to 11 with a border of 1.5 and tiles of 12 spans 1.5 to 12.5 and lands
        // in tiles 0 and 1. Without the border, tile 1 would erode and join its edge without
        // knowing about it. The test uses the bounding rectangle, so a tile may get triangles that
        // miss it.
        const int x0 = cell(minX - border, cfg.bmin[0], tilesX);
        const int x1 = cell(maxX + border, cfg.bmin[0], tilesX);
        const int z0 = cell(minZ - border, cfg.bmin[2], tilesZ);
        const int z1 = cell(maxZ + border, cfg.bmin[2], tilesZ);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                bins[static_cast<size_t>(x) + static_cast<size_t>(z) * static_cast<size_t>(tilesX)]
                    .push_back(t);
            }
        }
    }
    return bins;
}

// Memory from dtAlloc has to go back through dtFree. The pointers are cleared, but the entries
// stay in the vector.
void FreeLayers(std::vector<LayerData>& layers) {
    for (LayerData& d : layers) {
        dtFree(d.data);
        d.data = nullptr;
    }
}

// Baked layers from elsewhere (a cache file) are checked before Detour reads
// them: each must be one of our uncompressed layers of a tile in the grid.
bool LayersFit(const BakedMesh& baked, std::string& error) {
    if (baked.tilesX < 1 || baked.tilesZ < 1 || baked.tilesX * baked.tilesZ > kMaxTileColumns ||
        !std::isfinite(baked.origin[0]) || !std::isfinite(baked.origin[1]) ||
        !std::isfinite(baked.origin[2])) {
        error = "the tile grid is not usable";
        return false;
    }
    if (baked.layers.empty() || baked.layers.size() > static_cast<size_t>(baked.tilesX) *
                                                          static_cast<size_t>(baked.tilesZ) *
                                                          kMaxLayersPerColumn) {
        error = Str(baked.layers.size(), " tile layers do not fit the tile grid");
        return false;
    }
    // Detour aligns the header to four bytes.
    const size_t headerSize = (sizeof(dtTileCacheLayerHeader) + 3) & ~size_t{3};
    for (const std::vector<unsigned char>& bytes : baked.layers) {
        dtTileCacheLayerHeader h{};
        if (bytes.size() < headerSize) {
            error = "a tile layer is cut short";
            return false;
        }
        // Copied out instead of cast, because the byte vector promises no particular alignment.
        // The size test before it keeps the copy within the bytes.
        std::memcpy(&h, bytes.data(), sizeof h);
        // Each cell stores three bytes: height, area and connections. Since layers are kept
        // uncompressed the total size is exact, so a 48 x 48 layer must have 6912 bytes after its
        // header.
        const size_t grid = static_cast<size_t>(h.width) * h.height;
        if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION || h.tx < 0 ||
            h.tx >= baked.tilesX || h.ty < 0 || h.ty >= baked.tilesZ || h.tlayer < 0 ||
            h.tlayer >= kMaxLayersPerColumn || bytes.size() != headerSize + grid * 3) {
            error = "a tile layer is not one of ours";
            return false;
        }
    }
    return true;
}

}  // namespace

NavMeshData::NavMeshData() = default;
NavMeshData::~NavMeshData() = default;

// Returns a usable copy of the settings, logging each change. The order matters: sizes and cells
// are repaired first because the height and tile limits below are computed from them.
NavMeshSettings CheckedSettings(const NavMeshSettings& in) {
    NavMeshSettings s = in;
    auto fix = [](float& v, float lo, float hi, float fallback, const char* name) {
        // The finite test is needed because every comparison with NaN is false. A bad value falls
        // back to the default, not to the nearest limit.
        if (!std::isfinite(v) || v < lo || v > hi) {
            LogWarning("navigation: setting ", name, " = ", v, " is out of range [", lo, ", ", hi,
                       "]; using ", fallback);
            v = fallback;
        }
    };
    const NavMeshSettings d;
    fix(s.agentRadius, 0.0f, 10.0f, d.agentRadius, "agentRadius");
    fix(s.agentHeight, 0.1f, 20.0f, d.agentHeight, "agentHeight");
    fix(s.agentMaxClimb, 0.0f, 10.0f, d.agentMaxClimb, "agentMaxClimb");
    fix(s.agentMaxSlope, 0.0f, 89.0f, d.agentMaxSlope, "agentMaxSlope");
    fix(s.cellSize, 0.02f, 5.0f, d.cellSize, "cellSize");
    fix(s.cellHeight, 0.02f, 5.0f, d.cellHeight, "cellHeight");
    // Covers values that are each in range but do not fit together: a height of 1 with cells 0.5
    // high is raised to 1.5.
    if (s.agentHeight < s.cellHeight * 3) {
        LogWarning("navigation: agentHeight ", s.agentHeight,
                   " is under three cell heights; raised to ", s.cellHeight * 3);
        s.agentHeight = s.cellHeight * 3;
    }
    // A layer is at most 255 cells wide including its border.
    const int border = static_cast<int>(std::ceil(s.agentRadius / s.cellSize)) + 3;
    // With a radius of 0.5 and cells of 0.25 the border is 2 + 3 = 5 cells, which leaves 245 for
    // the tile.
    const int maxTile = 255 - 2 * border;
    if (s.tileSize < 8 || s.tileSize > maxTile) {
        // Unlike the float settings, the tile size moves to the nearest limit. The inner max keeps
        // the upper bound from falling below 8, as clamp requires.
        const int fixed = std::clamp(s.tileSize, 8, std::max(8, maxTile));
        LogWarning("navigation: tileSize ", s.tileSize, " is out of range [8, ", maxTile,
                   "]; using ", fixed);
        s.tileSize = fixed;
    }
    if (s.buildThreads < 0 || s.buildThreads > 16) {
        LogWarning("navigation: buildThreads ", s.buildThreads, " out of range [0, 16]; using 0");
        s.buildThreads = 0;
    }
    if (s.maxObstacles < 1 || s.maxObstacles > 4096) {
        LogWarning("navigation: maxObstacles ", s.maxObstacles, " out of range; using ",
                   d.maxObstacles);
        s.maxObstacles = d.maxObstacles;
    }
    if (s.maxAgents < 1 || s.maxAgents > 1024) {
        LogWarning("navigation: maxAgents ", s.maxAgents, " out of range; using ", d.maxAgents);
        s.maxAgents = d.maxAgents;
    }
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(s.searchExtents[a]) || s.searchExtents[a] <= 0) {
            LogWarning("navigation: searchExtents must be positive; using the default");
            // One bad axis replaces all three, so the box is never a mix of given and default
            // extents.
            s.searchExtents = d.searchExtents;
            break;
        }
    }
    return s;
}

int CountPolygons(const dtNavMesh& mesh) {
    int polys = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // A slot without a header holds no tile at the moment.
        if (tile && tile->header) {
            polys += tile->header->polyCount;
        }
    }
    return polys;
}

// Writes to out only after everything has succeeded, so a failed bake leaves the caller's mesh
// data as it was.
bool BakeNavMesh(const NavMeshBuildInput& input, const NavMeshSettings& s, BakedMesh& out,
                 std::string& error) {
    const Geometry g = PrepareGeometry(input, s);
    if (g.triCount() == 0) {
        error = "no geometry to build from";
        return false;
    }
    // Works only after PrepareGeometry has cleared steep triangles. Restricted floor alone does
    // not count as something to build from.
    if (std::none_of(g.areas.begin(), g.areas.end(),
                     [](unsigned char a) { return a == RC_WALKABLE_AREA; })) {
        error = "no walkable floor (no upward surface within the slope limit)";
        return false;
    }
    const rcConfig cfg = MakeConfig(s, g);
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const int tilesX =
        std::max(1, static_cast<int>(std::ceil((cfg.bmax[0] - cfg.bmin[0]) / tileWorld)));
    const int tilesZ =
        std::max(1, static_cast<int>(std::ceil((cfg.bmax[2] - cfg.bmin[2]) / tileWorld)));
    if (tilesX * tilesZ > kMaxTileColumns) {
        error = Str("the geometry spans ", tilesX, " x ", tilesZ,
                    " tiles, more than a scene should (is a vertex far away?)");
        return false;
    }

    // Rasterise every column first: the layer count sizes the tile cache and mesh.
    const auto bins = BinTriangles(g, cfg, tilesX, tilesZ);
    std::vector<TileResult> tiles =
        BuildAllTiles(cfg, g, bins, tilesX, WorkerCount(s.buildThreads, tilesX * tilesZ));
    std::vector<LayerData> layers;
    int failed = -1;
    // Goes through all tiles even after a failure, so that every layer ends up in one list and can
    // be freed in one place. Going by tile index also keeps the layer order the same for any
    // number of threads.
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (!tiles[i].ok && failed < 0) {
            failed = static_cast<int>(i);
        }
        if (tiles[i].droppedLayers > 0) {
            LogWarning("navigation: tile (", static_cast<int>(i) % tilesX, ", ",
                       static_cast<int>(i) / tilesX, ") has more than ", kMaxLayersPerColumn,
                       " floors above each other; the highest ", tiles[i].droppedLayers,
                       " are dropped");
        }
        layers.insert(layers.end(), tiles[i].layers.begin(), tiles[i].layers.end());
    }
    if (failed >= 0) {
        FreeLayers(layers);
        error = Str("Recast failed on tile (", failed % tilesX, ", ", failed / tilesX, ")");
        return false;
    }
    // Recast succeeded, but the filters and the erosion left no floor in any column.
    if (layers.empty()) {
        error = "no walkable floor (nothing is wide and high enough for the agent)";
        return false;
    }
    rcVcopy(out.origin, cfg.bmin);
    out.tilesX = tilesX;
    out.tilesZ = tilesZ;
    out.layers.clear();
    for (LayerData& d : layers) {
        // Copies into ordinary vectors so the result can be stored or passed on without Detour's
        // allocator; the originals are freed right after.
        out.layers.emplace_back(d.data, d.data + d.size);
    }
    FreeLayers(layers);
    return true;
}

// Tile and cell size come from the settings, not from the baked data, so these must be the
// settings the layers were baked with. On failure the returned pointer is null, and layers the
// cache has not yet taken are freed here.
std::unique_ptr<NavMeshData> AssembleNavMesh(const BakedMesh& baked, const NavMeshSettings& s,
                                             std::string& error) {
    if (!LayersFit(baked, error)) {
        return nullptr;
    }
    const float tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
    const int tilesX = baked.tilesX;
    const int tilesZ = baked.tilesZ;
    std::vector<LayerData> layers;
    for (const std::vector<unsigned char>& bytes : baked.layers) {
        LayerData d;
        d.size = static_cast<int>(bytes.size());
        // The tile cache will free this block itself, so it must come from Detour's allocator and
        // not from new or a vector.
        d.data = static_cast<unsigned char*>(dtAlloc(bytes.size(), DT_ALLOC_PERM));
        if (!d.data) {
            FreeLayers(layers);
            error = "out of memory for the tile layers";
            return nullptr;
        }
        std::memcpy(d.data, bytes.data(), bytes.size());
        layers.push_back(d);
    }

    auto data = std::make_unique<NavMeshData>();
    data->settings = s;
    data->tilesX = tilesX;
    data->tilesZ = tilesZ;
    data->tileWorldSize = tileWorld;
    // The tile cache keeps plain pointers to these three helpers and uses them again on every
    // carve, so they live in the same object as the cache.
    data->alloc = std::make_unique<dtTileCacheAlloc>();
    data->compressor = std::make_unique<CopyCompressor>();
    data->meshProcess = std::make_unique<WalkFlagProcess>();

    // Poly refs have 22 bits for tile and polygon ids together.
    const int maxTiles = NextPow2(static_cast<int>(layers.size()));
    const int tileBits = std::min(Log2(maxTiles), 14);
    const int polyBits = 22 - tileBits;

    dtTileCacheParams tcp{};
    rcVcopy(tcp.orig, baked.origin);
    tcp.cs = s.cellSize;
    tcp.ch = s.cellHeight;
    tcp.width = s.tileSize;
    tcp.height = s.tileSize;
    tcp.walkableHeight = s.agentHeight;
    tcp.walkableRadius = s.agentRadius;
    tcp.walkableClimb = s.agentMaxClimb;
    tcp.maxSimplificationError = kMaxSimplificationError;
    tcp.maxTiles = maxTiles;
    tcp.maxObstacles = s.maxObstacles;
    data->tileCache.reset(dtAllocTileCache());
    if (!data->tileCache ||
        dtStatusFailed(data->tileCache->init(&tcp, data->alloc.get(), data->compressor.get(),
                                             data->meshProcess.get()))) {
        FreeLayers(layers);
        error = "could not set up the tile cache";
        return nullptr;
    }
    dtNavMeshParams np{};
    rcVcopy(np.orig, baked.origin);
    np.tileWidth = tileWorld;
    np.tileHeight = tileWorld;
    np.maxTiles = 1 << tileBits;
    np.maxPolys = 1 << polyBits;
    data->navMesh.reset(dtAllocNavMesh());
    if (!data->navMesh || dtStatusFailed(data->navMesh->init(&np))) {
        FreeLayers(layers);
        error = "could not set up the navigation mesh";
        return nullptr;
    }
    data->query.reset(dtAllocNavMeshQuery());
    if (!data->query || dtStatusFailed(data->query->init(data->navMesh.get(), kQueryNodes))) {
        FreeLayers(layers);
        error = "could not set up the mesh query";
        return nullptr;
    }

    for (size_t i = 0; i < layers.size(); ++i) {
        // With this flag the cache owns the block once the call succeeds, and frees it when the
        // cache is destroyed. A refused block stays ours, so the error path frees from i onward
        // and leaves the earlier ones to the cache.
        if (dtStatusFailed(data->tileCache->addTile(layers[i].data, layers[i].size,
                                                    DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            for (size_t j = i; j < layers.size(); ++j) {
                dtFree(layers[j].data);
            }
            error = "the tile cache refused a tile";
            return nullptr;
        }
        layers[i].data = nullptr;  // owned by the tile cache now
    }
    // Builds the polygons column by column from the stored layers, which also runs WalkFlagProcess
    // to set the flags. A column without layers adds nothing and is not an error.
    for (int ty = 0; ty < tilesZ; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            if (dtStatusFailed(data->tileCache->buildNavMeshTilesAt(tx, ty, data->navMesh.get()))) {
                error = Str("could not build the mesh of tile (", tx, ", ", ty, ")");
                return nullptr;
            }
        }
    }
    // A polygon passes a filter when it has at least one included flag and no excluded one. The
    // first filter therefore keeps to walkable floor, the second also accepts restricted floor,
    // and a polygon with no flags passes neither.
    data->filter.setIncludeFlags(kWalkFlag);
    data->filter.setExcludeFlags(0);
    data->allAreasFilter.setIncludeFlags(kWalkFlag | kRestrictedFlag);
    data->allAreasFilter.setExcludeFlags(0);
    data->polygonCount = CountPolygons(*data->navMesh);
    // Can happen even though layers exist, when their floor areas are too small to leave a polygon
    // after the outlines are simplified.
    if (data->polygonCount == 0) {
        error = "no walkable floor (the mesh has no polygons)";
        return nullptr;
    }
    return data;
}

// Bakes and assembles in one go with the same settings for both halves, as they require. The error
// text comes from whichever half failed.
std::unique_ptr<NavMeshData> BuildNavMeshData(const NavMeshBuildInput& input,
                                              const NavMeshSettings& settings, std::string& error) {
    BakedMesh baked;
    if (!BakeNavMesh(input, settings, baked, error)) {
        return nullptr;
    }
    return AssembleNavMesh(baked, settings, error);
}

}  // namespace rv::detail
