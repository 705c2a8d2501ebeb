// A character that walks the navigation mesh. On every physics tick the
// navigation service steers it along its path (DetourCrowd: corridor
// following and avoidance of other agents) and, with updatePosition, writes
// its object's position; with updateRotation it also turns the object about
// the vertical axis to face its movement, at most angularSpeed degrees/s.
//
// Units: metres, seconds, degrees. The object stands at the agent's foot
// point on the mesh plus baseOffset upward. Moving the object from outside
// (a teleport) places the agent at the new spot on the next tick, keeping its
// destination.
//
// Paths are computed at once, so pathPending() is always false and
// pathStatus()/hasPath() are current as soon as SetDestination returns.
//
// Stale paths: isPathStale() turns true in the tick in which an obstacle
// change rebuilt mesh tiles under the agent's corridor and the re-planned
// route to the same destination differs from the old one (or is no longer
// complete). The agent follows the new route at once; the flag only reports
// that its route changed under it. It stays true until the next
// SetDestination, ResetPath or Warp.
//
// Enable flag: disabling removes the agent from the crowd and leaves the
// object where it is; enabling puts it back at its object's position, snapped
// to the nearest mesh point within the service's search extents.
#pragma once

#include "platform/core/Math.h"
#include "platform/navigation/NavMeshPath.h"
#include "platform/scene/Component.h"

namespace rv {

class NavMeshService;
namespace detail {
class CrowdDriver;
}

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;             // top speed, m/s
    float acceleration = 8.0f;      // m/s^2, also when braking
    float angularSpeed = 120.0f;    // degrees/s
    float stoppingDistance = 0.0f;  // brakes and holds once this close (along the path) to its end
    float baseOffset = 0.0f;        // object height above the foot point
    float radius = 0.4f;            // size used to avoid other agents
    float height = 1.8f;
    bool updatePosition = true;
    bool updateRotation = true;
    bool isStopped = false;  // brakes and holds, keeping its path

    ~NavMeshAgent() override;

    // Plans a path to the mesh point nearest `target` and follows it. False
    // when the agent is not on the mesh or `target` is not near the mesh (the
    // path is dropped, status invalid); a target that is not a number is
    // refused and the current path kept. Each failure kind is logged once.
    bool SetDestination(const Vec3& target);
    // Drops the path; the agent brakes to a stop.
    void ResetPath();
    // Moves the agent (and its object) to the mesh point nearest `position`
    // and drops its path. False when nothing of the mesh is near.
    bool Warp(const Vec3& position);
    // A path from the agent to `target`, without changing the agent's own.
    bool CalculatePath(const Vec3& target, NavMeshPath& path) const;

    [[nodiscard]] Vec3 velocity() const;
    [[nodiscard]] Vec3 desiredVelocity() const;
    // Along the path to its end; 0 without a path.
    [[nodiscard]] float remainingDistance() const;
    [[nodiscard]] bool hasPath() const { return hasPath_; }
    [[nodiscard]] bool pathPending() const { return false; }
    [[nodiscard]] NavMeshPathStatus pathStatus() const { return status_; }
    [[nodiscard]] bool isPathStale() const { return stale_; }
    [[nodiscard]] bool isOnNavMesh() const;
    // The accepted destination, on the mesh.
    [[nodiscard]] Vec3 destination() const { return destination_; }
    // Where the path ends (short of destination() for a partial path).
    [[nodiscard]] Vec3 pathEndPosition() const { return pathEnd_; }
    // The simulated foot point (differs from the object when updatePosition is off).
    [[nodiscard]] Vec3 nextPosition() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavMeshService;
    friend class detail::CrowdDriver;

    void Leave();

    NavMeshService* service_ = nullptr;
    int crowdIndex_ = -1;
    bool hasPath_ = false;
    bool stale_ = false;
    NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
    Vec3 requested_{0};  // destination as asked, before snapping
    Vec3 destination_{0};
    Vec3 pathEnd_{0};
    Vec3 written_{0};  // object position the agent wrote last tick
    bool wroteLastTick_ = false;
    // One log line per kind of trouble.
    bool loggedOffMesh_ = false;
    bool loggedBadTarget_ = false;
    bool loggedFarTarget_ = false;
    bool loggedInactive_ = false;
    bool loggedBadSettings_ = false;
};

}  // namespace rv
