// Navigation: builds a tiled navigation mesh (Recast, DetourTileCache) from
// the scene's static geometry when a scene loads, and drives NavMeshAgent and
// NavMeshObstacle components. Units: metres, seconds.
//
// Geometry: every enabled NavMeshSource on an active object, plus whatever
// the gatherer adds (the app sets one that reads static colliders).
//
// Timing: all run-time work happens in PhysicsStep, once per physics tick:
//   1. obstacle changes (on, off, destroyed, moved past their threshold) are
//      carved and the tile cache is brought fully up to date;
//   2. agents whose corridor crossed a rebuilt tile are re-routed (and maybe
//      marked stale, see NavMeshAgent);
//   3. the crowd moves every agent; agents write their objects' transforms.
// So an obstacle change made during a frame is seen by paths computed after
// the next physics tick. Paths themselves are computed synchronously.
//
// Without a walkable floor (or before a build) there is no mesh: the build
// logs one line, every path is invalid and agents stay off the mesh.
//
// A build spreads its tiles over up to four worker threads and joins them
// before returning; everything else runs on the caller's (main) thread.
// Components join the service that is Current() when they are enabled.
// Remove the service from the loop and the scene's listeners before it goes.
#pragma once

#include "platform/navigation/NavMeshBuildInput.h"
#include "platform/navigation/NavMeshPath.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Scene.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rv {

class NavMeshAgent;
class NavMeshObstacle;
namespace detail {
struct NavMeshData;
class CrowdDriver;
class ObstacleCarver;
struct NavMeshServiceAccess;
}  // namespace detail

class NavMeshService : public EngineService, public SceneListener {
public:
    using Gatherer = std::function<void(Scene&, NavMeshBuildInput&)>;

    explicit NavMeshService(const NavMeshSettings& settings = {});
    ~NavMeshService() override;
    NavMeshService(const NavMeshService&) = delete;
    NavMeshService& operator=(const NavMeshService&) = delete;

    // The most recently created service still alive; null when none.
    [[nodiscard]] static NavMeshService* Current();

    // Adds geometry to every build, after the NavMeshSource components.
    void SetGatherer(Gatherer gatherer) { gatherer_ = std::move(gatherer); }
    // Used from the next build on; impossible values are corrected with a log line.
    void SetSettings(const NavMeshSettings& settings);
    [[nodiscard]] const NavMeshSettings& settings() const { return settings_; }
    // Keeps each build's tile layers in this folder, named by a hash of the
    // geometry and settings, and reads them back instead of building when
    // they match; a damaged file is rebuilt with a log line. Empty: off.
    void SetBakeCache(std::filesystem::path folder) { cacheFolder_ = std::move(folder); }
    // Whether the current mesh came from the bake cache.
    [[nodiscard]] bool meshFromCache() const { return fromCache_; }

    // Gathers the scene's geometry and builds the mesh; then agents are
    // placed, obstacles carved and agents' destinations planned again.
    // False (one log line) when no walkable floor comes out.
    bool Build(Scene& scene);
    bool Build(const NavMeshBuildInput& input);
    // Drops the mesh: agents leave it and keep no path.
    void Clear();

    [[nodiscard]] bool hasMesh() const { return data_ != nullptr; }
    [[nodiscard]] int polygonCount() const;

    // Nearest mesh point within maxDistance of `point`.
    bool SamplePosition(const Vec3& point, NavMeshHit& hit, float maxDistance,
                        NavMeshAreas areas = NavMeshAreas::Walkable) const;
    // True for a complete or partial path; `path.status` tells which.
    bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path,
                       NavMeshAreas areas = NavMeshAreas::Walkable) const;
    // Walks a ray along the mesh surface; true when an edge stops it before
    // `to` (or it cannot start: no mesh near `from`).
    bool Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit) const;

    void PhysicsStep(float dt) override;
    void SceneUnloading(Scene& scene) override;
    void SceneLoaded(Scene& scene) override;

private:
    friend class NavMeshAgent;
    friend class NavMeshObstacle;
    friend struct detail::NavMeshServiceAccess;

    void Register(NavMeshAgent* agent);
    void Unregister(NavMeshAgent* agent);
    void Register(NavMeshObstacle* obstacle);
    void Unregister(NavMeshObstacle* obstacle);
    // The obstacle moved or changed: looked at in the next tick.
    void Queue(NavMeshObstacle* obstacle);
    bool BuildFrom(const NavMeshBuildInput& input, const std::string& label);
    [[nodiscard]] std::unique_ptr<detail::NavMeshData> MakeMesh(const NavMeshBuildInput& input,
                                                                const std::string& label,
                                                                std::string& error);
    void AdoptLiveComponents(Scene& scene);

    NavMeshSettings settings_;
    Gatherer gatherer_;
    std::filesystem::path cacheFolder_;
    bool fromCache_ = false;
    std::unique_ptr<detail::NavMeshData> data_;
    std::unique_ptr<detail::CrowdDriver> crowd_;
    std::unique_ptr<detail::ObstacleCarver> carver_;
    // Registration order, which is also the crowd's order: runs replay exactly.
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavMeshObstacle*> obstacles_;
    mutable bool loggedBadQuery_ = false;
};

}  // namespace rv
