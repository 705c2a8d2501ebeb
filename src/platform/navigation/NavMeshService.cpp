/*
 * Owns the mesh data with the crowd and carver that work on it; BuildFrom creates the three
 * together and Clear drops them together, so a non-null data_ means the other two exist. Agents
 * and obstacles are held as plain pointers in lists that outlive a rebuild, and they must
 * unregister before they die. A scene load leads through Build and BuildFrom to MakeMesh,
 * PhysicsStep then advances the result, and unloading clears it.
 */
#include "platform/navigation/NavMeshService.h"

#include "platform/core/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/detail/BakeCache.h"
#include "platform/navigation/detail/CrowdDriver.h"
#include "platform/navigation/detail/NavMeshData.h"
#include "platform/navigation/detail/ObstacleCarver.h"
#include "platform/navigation/detail/PathQueries.h"
#include "platform/navigation/detail/ServiceAccess.h"

#include <algorithm>

namespace rv {
namespace {
// Live services, newest last.
std::vector<NavMeshService*>& Services() {
    // Created on first use, so a service constructed during static initialisation finds the list
    // ready.
    static std::vector<NavMeshService*> services;
    return services;
}
}  // namespace

NavMeshService::NavMeshService(const NavMeshSettings& settings)
    : settings_(detail::CheckedSettings(settings)) {
    Services().push_back(this);
}

// Components may outlive the service. Their back pointers are nulled and the transform watches
// removed, or a later move or destructor would call into a dead object.
NavMeshService::~NavMeshService() {
    Clear();
    for (NavMeshAgent* a : agents_) {
        a->service_ = nullptr;
    }
    for (NavMeshObstacle* o : obstacles_) {
        o->transform()->Unwatch(o);
        o->service_ = nullptr;
    }
    std::erase(Services(), this);
}

NavMeshService* NavMeshService::Current() {
    return Services().empty() ? nullptr : Services().back();
}

void NavMeshService::SetSettings(const NavMeshSettings& settings) {
    settings_ = detail::CheckedSettings(settings);
}

int NavMeshService::polygonCount() const {
    return data_ ? detail::CountPolygons(*data_->navMesh) : 0;
}

bool NavMeshService::Build(Scene& scene) {
    // Components enabled before this service existed have no service yet. They join before
    // BuildFrom so that this same build places and carves them.
    AdoptLiveComponents(scene);
    NavMeshBuildInput input;
    for (const NavMeshSource* source : scene.FindObjectsOfType<NavMeshSource>()) {
        if (source->enabled()) {
            source->AppendTo(input);
        }
    }
    if (gatherer_) {
        gatherer_(scene, input);
    }
    const std::string name = scene.ActiveSceneName();
    return BuildFrom(input, name.empty() ? std::string("scene") : "scene '" + name + "'");
}

bool NavMeshService::Build(const NavMeshBuildInput& input) {
    return BuildFrom(input, "input");
}

// The old mesh is gone even when the new build fails. Targets are saved before Clear, which drops
// the paths, and as requested_ rather than destination_, so they are snapped afresh to the new
// mesh.
bool NavMeshService::BuildFrom(const NavMeshBuildInput& input, const std::string& label) {
    // Agents that were walking somewhere set off again on the new mesh.
    std::vector<std::pair<NavMeshAgent*, Vec3>> walking;
    for (NavMeshAgent* a : agents_) {
        if (a->hasPath_) {
            walking.emplace_back(a, a->requested_);
        }
    }
    Clear();
    std::string error;
    data_ = MakeMesh(input, label, error);
    if (!data_) {
        if (input.triangleCount() == 0) {
            // Menus and loaders have no floor on purpose.
            Log("navigation: ", label, " has no navigation mesh: ", error);
        } else {
            LogWarning("navigation: ", label, " has no navigation mesh: ", error,
                       "; every path is invalid");
        }
        return false;
    }
    crowd_ = std::make_unique<detail::CrowdDriver>(*data_);
    carver_ = std::make_unique<detail::ObstacleCarver>(*data_);
    // The new carver knows no obstacles, so each is queued again. Carving comes before placing
    // agents, and placing before planning, so that agents stand on and plan across a mesh that
    // already has its holes. Collect gets 0 because no time has passed.
    for (NavMeshObstacle* o : obstacles_) {
        carver_->Queue(*o);
    }
    if (carver_->Collect(0)) {
        carver_->Commit();
    }
    for (NavMeshAgent* a : agents_) {
        crowd_->Place(*a);
    }
    for (auto& [agent, target] : walking) {
        crowd_->SetDestination(*agent, target);
    }
    return true;
}

// Returns null with `error` set when no mesh can be made. Without a cache folder or any triangles
// it builds directly and touches no files; otherwise it tries the cached file, then bakes, writes
// and assembles.
std::unique_ptr<detail::NavMeshData> NavMeshService::MakeMesh(const NavMeshBuildInput& input,
                                                              const std::string& label,
                                                              std::string& error) {
    fromCache_ = false;
    if (cacheFolder_.empty() || input.triangleCount() == 0) {
        return detail::BuildNavMeshData(input, settings_, error);
    }
    const uint64_t key = detail::BakeKey(input, settings_);
    const std::filesystem::path file = detail::BakeFile(cacheFolder_, key);
    detail::BakedMesh baked;
    std::string why;
    switch (detail::ReadBake(file, key, baked, why)) {
        case detail::BakeRead::Loaded:
            // A file can read well and still fail to assemble. It then falls through to the
            // damaged case, with `why` holding the assembly's reason, and is baked again.
            if (auto data = detail::AssembleNavMesh(baked, settings_, why)) {
                detail::TouchBake(file);
                fromCache_ = true;
                return data;
            }
            [[fallthrough]];
        case detail::BakeRead::Damaged:
            LogWarning("navigation: the cached mesh of ", label, " (", file.string(),
                       ") is damaged: ", why, "; built again");
            break;
        case detail::BakeRead::Missing:
            break;
    }
    if (!detail::BakeNavMesh(input, settings_, baked, error)) {
        return nullptr;
    }
    // A failed write costs just the cache entry: the mesh is still assembled from the bake in
    // memory.
    if (!detail::WriteBake(file, key, baked, why)) {
        LogWarning("navigation: the mesh of ", label, " is not cached in ", cacheFolder_.string(),
                   ": ", why);
    } else if (const int removed = detail::PruneBakes(cacheFolder_, file); removed > 0) {
        // Only a new file makes the folder grow: the old ones go then.
        Log("navigation: removed ", removed, " cached meshes unused for long from ",
            cacheFolder_.string());
    }
    return detail::AssembleNavMesh(baked, settings_, error);
}

// Leaves the components registered, ready for the next build, and does nothing harmful when no
// mesh exists. carveRef_ is zeroed because a leftover value would make isCarved() report a hole in
// a mesh that is gone. The carver and crowd were constructed on *data_, so they are released
// before it.
void NavMeshService::Clear() {
    for (NavMeshAgent* a : agents_) {
        if (crowd_) {
            crowd_->Remove(*a);
        }
        a->stale_ = false;
    }
    for (NavMeshObstacle* o : obstacles_) {
        o->carveRef_ = 0;
    }
    carver_.reset();
    crowd_.reset();
    data_.reset();
}

void NavMeshService::AdoptLiveComponents(Scene& scene) {
    for (NavMeshAgent* a : scene.FindObjectsOfType<NavMeshAgent>()) {
        // The service_ test prevents a second entry in agents_, as Register does not check for
        // one, and leaves components of another live service where they are.
        if (!a->service_ && a->isActiveAndEnabled()) {
            Register(a);
        }
    }
    for (NavMeshObstacle* o : scene.FindObjectsOfType<NavMeshObstacle>()) {
        if (!o->service_ && o->isActiveAndEnabled()) {
            Register(o);
        }
    }
}

void NavMeshService::Register(NavMeshAgent* agent) {
    agents_.push_back(agent);
    agent->service_ = this;
    // Before a mesh exists the agent just waits in the list, and BuildFrom places it later.
    if (crowd_) {
        crowd_->Place(*agent);
    }
}

// The crowd lets go of the agent before crowdIndex_ is reset. Clearing loggedOffMesh_ allows that
// message once more after the next enable.
void NavMeshService::Unregister(NavMeshAgent* agent) {
    if (crowd_) {
        crowd_->Remove(*agent);
    }
    std::erase(agents_, agent);
    agent->service_ = nullptr;
    agent->crowdIndex_ = -1;
    agent->hasPath_ = false;
    agent->stale_ = false;
    agent->status_ = NavMeshPathStatus::PathInvalid;
    agent->loggedOffMesh_ = false;
}

void NavMeshService::Register(NavMeshObstacle* obstacle) {
    // Keeps a repeated call from adding a second list entry and a second watch.
    if (obstacle->service_) {
        return;
    }
    obstacles_.push_back(obstacle);
    obstacle->service_ = this;
    // Told of every move from here on, it is looked at only when it moves.
    obstacle->transform()->Watch(obstacle);
    Queue(obstacle);
}

void NavMeshService::Unregister(NavMeshObstacle* obstacle) {
    // Forget comes while carveRef_ still holds the obstacle's reference; zeroing it first would
    // lose that.
    if (carver_) {
        carver_->Forget(*obstacle);
    }
    obstacle->carveRef_ = 0;
    obstacle->transform()->Unwatch(obstacle);
    std::erase(obstacles_, obstacle);
    obstacle->service_ = nullptr;
}

void NavMeshService::Queue(NavMeshObstacle* obstacle) {
    // Nothing is lost without a carver, because BuildFrom queues the registered obstacles itself.
    if (carver_) {
        carver_->Queue(*obstacle);
    }
}

void NavMeshService::PhysicsStep(float dt) {
    if (!data_) {
        return;
    }
    // Agents that could not be placed, with crowdIndex_ below 0, are tried again on each tick, so
    // one can join once mesh is near it.
    for (NavMeshAgent* a : agents_) {
        if (a->crowdIndex_ < 0) {
            crowd_->Place(*a);
        }
    }
    // Routes are recorded before Commit changes the tiles they cross, since RepairRoutes needs the
    // old route to compare with the new one. The crowd steps last and so moves on the updated
    // mesh. A tick without changes skips straight to it.
    if (carver_->Collect(dt)) {
        crowd_->SnapshotRoutes(agents_, carver_->ChangingTiles());
        carver_->Commit();
        crowd_->RepairRoutes(agents_);
    }
    crowd_->Step(agents_, dt);
}

void NavMeshService::SceneUnloading(Scene&) {
    Clear();
}

void NavMeshService::SceneLoaded(Scene& scene) {
    Build(scene);
}

bool NavMeshService::SamplePosition(const Vec3& point, NavMeshHit& hit, float maxDistance,
                                    NavMeshAreas areas) const {
    // Reset first, so a false return without a mesh leaves no result from an earlier query.
    hit = NavMeshHit{};
    return data_ && detail::SamplePosition(*data_, point, hit, maxDistance, areas);
}

bool NavMeshService::CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path,
                                   NavMeshAreas areas) const {
    // Cleared before the checks, so each early false leaves an invalid path without corners. The
    // warning is given once per service, through a mutable flag because the method is const.
    path.ClearCorners();
    if (!math::IsFinite(from) || !math::IsFinite(to)) {
        if (!loggedBadQuery_) {
            loggedBadQuery_ = true;
            LogWarning("navigation: CalculatePath got a point that is not a number; no path");
        }
        return false;
    }
    return data_ && detail::CalculatePath(*data_, from, to, path, areas);
}

bool NavMeshService::Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit) const {
    // Without a mesh the ray counts as stopped where it starts: position is `from` and distance 0.
    if (!data_) {
        hit = NavMeshHit{};
        hit.position = from;
        hit.hit = true;
        return true;
    }
    return detail::Raycast(*data_, from, to, hit);
}

namespace detail {
// Null without a mesh. The service keeps ownership, and the pointer dies with the next Build or
// Clear.
NavMeshData* NavMeshServiceAccess::Data(NavMeshService& service) {
    return service.data_.get();
}
}  // namespace detail

}  // namespace rv
