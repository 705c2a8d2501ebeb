// Internal to the navigation module: the DetourCrowd behind NavMeshAgent.
// Paths are planned here synchronously and handed to the crowd as finished
// corridors, so the crowd never plans on its own (no pending paths, and a
// partial path's corridor ends where the path ends).
#pragma once

#include "platform/navigation/NavMeshPath.h"
#include "platform/navigation/detail/PathQueries.h"

#include <DetourCrowd.h>

#include <memory>
#include <vector>

namespace rv {
class NavMeshAgent;
}

namespace rv::detail {

class CrowdDriver {
public:
    explicit CrowdDriver(NavMeshData& data);
    ~CrowdDriver();
    CrowdDriver(const CrowdDriver&) = delete;
    CrowdDriver& operator=(const CrowdDriver&) = delete;

    // Puts the agent on the mesh point nearest its object (or `footPoint`)
    // with no path; false (and the agent unchanged) when no mesh is near or
    // the crowd is full, logged unless `quiet`.
    bool Place(NavMeshAgent& agent);
    bool PlaceAt(NavMeshAgent& agent, const Vec3& footPoint, bool quiet);
    void Remove(NavMeshAgent& agent);

    bool SetDestination(NavMeshAgent& agent, const Vec3& target);
    void DropPath(NavMeshAgent& agent);
    bool CalculatePath(const NavMeshAgent& agent, const Vec3& target, NavMeshPath& path) const;

    [[nodiscard]] bool OnMesh(const NavMeshAgent& agent) const;
    [[nodiscard]] Vec3 Position(const NavMeshAgent& agent) const;
    [[nodiscard]] Vec3 Velocity(const NavMeshAgent& agent) const;
    [[nodiscard]] Vec3 DesiredVelocity(const NavMeshAgent& agent) const;
    [[nodiscard]] float RemainingDistance(const NavMeshAgent& agent) const;

    // Around a tile-cache change: remember the routes that cross the mesh
    // tiles about to change (by index), then re-route every agent whose
    // corridor the change invalidated (and every partial path).
    void SnapshotRoutes(const std::vector<NavMeshAgent*>& agents,
                        const std::vector<unsigned int>& changingTiles);
    void RepairRoutes(const std::vector<NavMeshAgent*>& agents);

    // One physics tick for every placed agent.
    void Step(const std::vector<NavMeshAgent*>& agents, float dt);

private:
    struct CrowdDeleter {
        void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
    };

    [[nodiscard]] dtCrowdAgent* Agent(const NavMeshAgent& agent) const;
    bool Route(NavMeshAgent& agent, dtCrowdAgent& ag, const Vec3& target);
    void RouteCorners(const dtCrowdAgent& ag, const Vec3& end, std::vector<Vec3>& out) const;
    bool ResnapAgent(NavMeshAgent& agent, dtCrowdAgent& ag);
    [[nodiscard]] bool Arrived(const NavMeshAgent& agent, const dtCrowdAgent& ag) const;
    // Whether the corridor has a polygon on one of the sorted tiles.
    [[nodiscard]] bool Crosses(const dtCrowdAgent& ag,
                               const std::vector<unsigned int>& tiles) const;
    void FollowExternalMove(NavMeshAgent& agent);
    void PushParams(NavMeshAgent& agent);
    void WriteBack(NavMeshAgent& agent, float dt);

    NavMeshData& data_;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
    std::vector<std::vector<Vec3>> routesBefore_;
    std::vector<bool> remembered_;  // routesBefore_[i] was taken
    mutable PolyPath scratch_;
    mutable std::vector<Vec3> corners_;
};

}  // namespace rv::detail
