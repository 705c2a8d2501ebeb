// Internal to the navigation module (and its benchmark): the Detour objects
// behind NavMeshService. Game code never includes this header.
#pragma once

#include "platform/navigation/NavMeshBuildInput.h"
#include "platform/navigation/NavMeshPath.h"
#include "platform/navigation/NavMeshSettings.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <memory>
#include <string>
#include <vector>

class dtCrowd;

namespace rv::detail {

// Poly flags: walkable polygons carry kWalkFlag, which agents and plain
// queries include; restricted ones carry only kRestrictedFlag.
inline constexpr unsigned short kWalkFlag = 1;
inline constexpr unsigned short kRestrictedFlag = 2;
// Recast area of restricted floor (walkable floor is RC_WALKABLE_AREA).
inline constexpr unsigned char kRestrictedRcArea = 2;

struct NavMeshDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
};

// A built, tiled navigation mesh with the tile cache that carves obstacles into it.
struct NavMeshData {
    NavMeshData();
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // Declared before the tile cache, which keeps pointers to them.
    std::unique_ptr<dtTileCacheAlloc> alloc;
    std::unique_ptr<dtTileCacheCompressor> compressor;
    std::unique_ptr<dtTileCacheMeshProcess> meshProcess;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> navMesh;
    std::unique_ptr<dtTileCache, NavMeshDeleter> tileCache;
    std::unique_ptr<dtNavMeshQuery, NavMeshDeleter> query;
    dtQueryFilter filter;          // walkable floor
    dtQueryFilter allAreasFilter;  // restricted floor too
    [[nodiscard]] const dtQueryFilter& Filter(NavMeshAreas areas) const {
        return areas == NavMeshAreas::All ? allAreasFilter : filter;
    }

    NavMeshSettings settings;  // as used for the build, after checks
    int tilesX = 0, tilesZ = 0;
    float tileWorldSize = 0;
    int polygonCount = 0;
};

// Corrects settings a build cannot use, with a log line for each change.
[[nodiscard]] NavMeshSettings CheckedSettings(const NavMeshSettings& settings);

// The slow part of a build, which a cache can keep: every tile column's
// layers (as the tile cache stores them) and where the tile grid starts.
struct BakedMesh {
    float origin[3] = {0, 0, 0};
    int tilesX = 0;
    int tilesZ = 0;
    std::vector<std::vector<unsigned char>> layers;
};

// Rasterises the input into tile layers. False with `error` set when nothing
// walkable comes out of it.
bool BakeNavMesh(const NavMeshBuildInput& input, const NavMeshSettings& settings, BakedMesh& out,
                 std::string& error);
// The mesh, tile cache and query over baked layers made with the same
// settings. Layers that are not well-formed are refused (null, `error` set).
[[nodiscard]] std::unique_ptr<NavMeshData> AssembleNavMesh(const BakedMesh& baked,
                                                           const NavMeshSettings& settings,
                                                           std::string& error);

// Bake and assemble in one. Returns null with `error` set when nothing
// walkable comes out of the input.
[[nodiscard]] std::unique_ptr<NavMeshData> BuildNavMeshData(const NavMeshBuildInput& input,
                                                            const NavMeshSettings& settings,
                                                            std::string& error);

// Total polygons over the mesh's tiles.
[[nodiscard]] int CountPolygons(const dtNavMesh& mesh);

}  // namespace rv::detail
