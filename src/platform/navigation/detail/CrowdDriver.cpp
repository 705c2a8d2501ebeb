/*
 * Moves NavMeshAgent components with a Detour crowd and keeps their transforms in step with it.
 * Place gives an agent a crowd slot, and crowdIndex_ links the two from then on; Agent() resolves
 * that link. Route searches a path at once and writes it straight into the crowd agent's corridor
 * instead of using the crowd's request queue. Step takes in outside moves, pushes settings,
 * updates the crowd and writes positions back, in that order. Around a mesh change, SnapshotRoutes
 * belongs before it and RepairRoutes after it. The scratch_ and corners_ buffers are shared
 * between calls, const ones included.
 */
#include "platform/navigation/detail/CrowdDriver.h"

#include "platform/core/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

namespace rv::detail {
namespace {

constexpr float kSameDestination = 0.01f;  // a repeated SetDestination keeps its path
constexpr float kExternalMove = 1e-3f;     // the object was moved by someone else
constexpr float kTurnMinSpeed = 0.05f;     // slower than this, the agent keeps its facing
constexpr float kRouteTolerance = 0.05f;   // corners this close count as the same route
constexpr int kFewCorners = 16;
const float kZero[3] = {0, 0, 0};

// Points into `v` itself, so the result is good only as long as that vector lives.
const float* P(const Vec3& v) {
    return &v[0];
}
Vec3 V(const float* p) {
    return Vec3(p[0], p[1], p[2]);
}
Vec3 Up(float h) {
    return Vec3(0, h, 0);
}

// The agent's public fields with impossible values replaced.
struct Tuning {
    float speed, acceleration, angularSpeed, stoppingDistance, baseOffset, radius, height;
};

Tuning TuningOf(NavMeshAgent& a, bool& logged) {
    bool bad = false;
    auto pick = [&bad](float v, float lowest, float fallback) {
        if (std::isfinite(v) && v >= lowest) {
            return v;
        }
        bad = true;
        return fallback;
    };
    Tuning t{pick(a.speed, 0, 0),
             pick(a.acceleration, 0, 8.0f),
             pick(a.angularSpeed, 0, 120.0f),
             pick(a.stoppingDistance, 0, 0),
             std::isfinite(a.baseOffset) ? a.baseOffset : (bad = true, 0.0f),
             pick(a.radius, 0.01f, 0.4f),
             pick(a.height, 0.01f, 1.8f)};
    if (bad && !logged) {
        logged = true;
        LogWarning("navigation: agent '", a.gameObject()->name(),
                   "' has a negative or not-a-number setting; using a safe value instead");
    }
    return t;
}

// The ranges scale with the agent: a radius of 0.4 looks 4.8 m around for neighbours and walls and
// shortens its path up to 12 m ahead.
dtCrowdAgentParams MakeParams(const Tuning& t, bool held) {
    dtCrowdAgentParams p{};
    p.radius = t.radius;
    p.height = t.height;
    p.maxAcceleration = t.acceleration;
    // A held agent brakes with its acceleration and is still pushed by others.
    p.maxSpeed = held ? 0.0f : t.speed;
    p.collisionQueryRange = t.radius * 12.0f;
    p.pathOptimizationRange = t.radius * 30.0f;
    p.separationWeight = 0;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // Avoidance picks among velocities up to the top speed; at a top speed of zero there is
    // nothing to choose from.
    if (!held && t.speed > 0) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    }
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}

// Compares corner by corner, so an extra corner counts as a difference even when it lies on the
// same line.
bool RoutesDiffer(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    if (a.size() != b.size()) {
        return true;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (math::Distance(a[i], b[i]) > kRouteTolerance) {
            return true;
        }
    }
    return false;
}

// Measured from +z towards +x: (0, 0, 1) gives 0 and (1, 0, 0) gives 90 degrees.
float YawOf(const Vec3& v) {
    return std::atan2(v.x, v.z) * math::kRad2Deg;
}

}  // namespace

// The crowd is sized for agents up to twice the mesh's radius, 0.8 for the default 0.4. If setup
// fails crowd_ stays null, and the methods then treat every agent as off the mesh.
CrowdDriver::CrowdDriver(NavMeshData& data) : data_(data) {
    crowd_.reset(dtAllocCrowd());
    const float maxRadius = std::max(data.settings.agentRadius, 0.1f) * 2.0f;
    if (!crowd_ || !crowd_->init(data.settings.maxAgents, maxRadius, data.navMesh.get())) {
        LogError("navigation: could not set up the crowd; agents stay off the mesh");
        crowd_.reset();
        return;
    }
    // Filter 0 is the one MakeParams selects through queryFilterType, so the two have to change
    // together.
    dtQueryFilter* filter = crowd_->getEditableFilter(0);
    filter->setIncludeFlags(kWalkFlag);
    filter->setExcludeFlags(0);
}

CrowdDriver::~CrowdDriver() = default;

// Null when there is no crowd, the agent has no slot or the slot is inactive. Fetch the pointer
// again after PlaceAt or Remove, since the agent may then have another slot or none.
dtCrowdAgent* CrowdDriver::Agent(const NavMeshAgent& agent) const {
    if (!crowd_ || agent.crowdIndex_ < 0) {
        return nullptr;
    }
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
    return ag && ag->active ? ag : nullptr;
}

// The crowd works with the point under the agent's feet, so baseOffset is taken off here and added
// back whenever a position is written. loggedOffMesh_ doubles as the quiet flag, which keeps
// repeated attempts from repeating the warning.
bool CrowdDriver::Place(NavMeshAgent& agent) {
    const Tuning t = TuningOf(agent, agent.loggedBadSettings_);
    return PlaceAt(agent, agent.transform()->position() - Up(t.baseOffset), agent.loggedOffMesh_);
}

// Snaps before giving up the old slot: when no mesh is near, an agent already in the crowd stays
// in it, and the caller has to remove it if that is not wanted. On success the agent stands still
// without a path.
bool CrowdDriver::PlaceAt(NavMeshAgent& agent, const Vec3& footPoint, bool quiet) {
    if (!crowd_) {
        return false;
    }
    dtPolyRef ref = 0;
    Vec3 onMesh{0};
    if (!SnapToMesh(data_, footPoint, data_.settings.searchExtents, ref, onMesh)) {
        if (!quiet) {
            LogWarning("navigation: agent '", agent.gameObject()->name(), "' at (", footPoint.x,
                       ", ", footPoint.y, ", ", footPoint.z,
                       ") is not near the navigation mesh; it waits off the mesh");
        }
        agent.loggedOffMesh_ = true;
        return false;
    }
    // Frees the old slot before asking for a new one, so an agent can be placed again even when
    // the crowd is full.
    Remove(agent);
    const Tuning t = TuningOf(agent, agent.loggedBadSettings_);
    const dtCrowdAgentParams params = MakeParams(t, false);
    const int index = crowd_->addAgent(P(onMesh), &params);
    if (index < 0) {
        if (!quiet) {
            LogError("navigation: agent '", agent.gameObject()->name(), "' finds the crowd full (",
                     data_.settings.maxAgents, " agents); it waits off the mesh");
        }
        agent.loggedOffMesh_ = true;
        return false;
    }
    crowd_->requestMoveVelocity(index, kZero);
    agent.crowdIndex_ = index;
    agent.hasPath_ = false;
    agent.status_ = NavMeshPathStatus::PathInvalid;
    if (agent.updatePosition) {
        agent.transform()->SetPosition(onMesh + Up(t.baseOffset));
        // Read back rather than reusing the computed value, so that rounding inside the transform
        // is not taken for an outside move by FollowExternalMove.
        agent.written_ = agent.transform()->position();
        agent.wroteLastTick_ = true;
    }
    return true;
}

// Can be called for an agent without a slot; the index of -1 keeps the crowd from being asked
// twice. requested_ is left untouched.
void CrowdDriver::Remove(NavMeshAgent& agent) {
    if (crowd_ && agent.crowdIndex_ >= 0) {
        crowd_->removeAgent(agent.crowdIndex_);
    }
    agent.crowdIndex_ = -1;
    agent.hasPath_ = false;
    agent.status_ = NavMeshPathStatus::PathInvalid;
    agent.wroteLastTick_ = false;
}

bool CrowdDriver::SetDestination(NavMeshAgent& agent, const Vec3& target) {
    dtCrowdAgent* ag = Agent(agent);
    if (!ag) {
        agent.hasPath_ = false;
        agent.status_ = NavMeshPathStatus::PathInvalid;
        return false;
    }
    // Cleared before the shortcut below, so asking again for the same place also acknowledges a
    // changed route.
    agent.stale_ = false;
    // Compares with the point last asked for, not the one snapped to the mesh. A target 0.005 away
    // keeps the path, one 0.02 away searches again, and so does any target after a failed search,
    // because hasPath_ is then false.
    if (agent.hasPath_ && math::Distance(target, agent.requested_) <= kSameDestination) {
        return true;
    }
    agent.requested_ = target;
    return Route(agent, *ag, target);
}

// Returns false with the path dropped when the target is off the mesh or no path is found, and
// with the agent out of the crowd when its own ground is gone; `ag` must not be used after that
// last case.
bool CrowdDriver::Route(NavMeshAgent& agent, dtCrowdAgent& ag, const Vec3& target) {
    dtPolyRef endRef = 0;
    Vec3 end{0};
    if (!SnapToMesh(data_, target, data_.settings.searchExtents, endRef, end)) {
        if (!agent.loggedFarTarget_) {
            agent.loggedFarTarget_ = true;
            LogWarning("navigation: agent '", agent.gameObject()->name(), "' destination (",
                       target.x, ", ", target.y, ", ", target.z,
                       ") is not near the navigation mesh; no path");
        }
        DropPath(agent);
        return false;
    }
    // A rebuilt tile makes old polygon references invalid, and the search needs a valid one to
    // start from.
    if (!data_.query->isValidPolyRef(ag.corridor.getFirstPoly(), &data_.filter) &&
        !ResnapAgent(agent, ag)) {
        return false;
    }
    FindPolyPath(data_, ag.corridor.getFirstPoly(), V(ag.npos), endRef, end, scratch_);
    if (scratch_.status == NavMeshPathStatus::PathInvalid) {
        DropPath(agent);
        return false;
    }
    // Hand the crowd a finished corridor that ends where the path ends.
    const int count = static_cast<int>(scratch_.polys.size());
    ag.corridor.setCorridor(P(scratch_.pathEnd), scratch_.polys.data(), count);
    // The walls gathered around the agent may date from before a mesh change; the reset makes the
    // crowd collect them anew.
    ag.boundary.reset();
    // These fields put the agent in the state of a finished request. Without them the crowd could
    // still act on an earlier target or a pending search.
    ag.targetState = DT_CROWDAGENT_TARGET_VALID;
    ag.targetRef = scratch_.polys.back();
    dtVcopy(ag.targetPos, P(scratch_.pathEnd));
    ag.targetPathqRef = DT_PATHQ_INVALID;
    ag.targetReplan = false;
    ag.targetReplanTime = 0;
    agent.hasPath_ = true;
    agent.status_ = scratch_.status;
    // destination_ is the goal snapped to the mesh, pathEnd_ the point the path really reaches; on
    // a partial path they can differ.
    agent.destination_ = end;
    agent.pathEnd_ = scratch_.pathEnd;
    return true;
}

void CrowdDriver::DropPath(NavMeshAgent& agent) {
    if (Agent(agent)) {
        // A zero-velocity request brakes the agent (no target would keep its last heading).
        crowd_->requestMoveVelocity(agent.crowdIndex_, kZero);
    }
    agent.hasPath_ = false;
    agent.status_ = NavMeshPathStatus::PathInvalid;
}

// Changes only the crowd's side; the object follows at the next WriteBack. The corridor shrinks to
// the one polygon underfoot, so the old path is lost and a caller that wants it has to route
// again.
bool CrowdDriver::ResnapAgent(NavMeshAgent& agent, dtCrowdAgent& ag) {
    dtPolyRef ref = 0;
    Vec3 onMesh{0};
    if (!SnapToMesh(data_, V(ag.npos), data_.settings.searchExtents, ref, onMesh)) {
        LogWarning("navigation: agent '", agent.gameObject()->name(),
                   "' lost the mesh under it; it waits off the mesh");
        agent.loggedOffMesh_ = true;
        Remove(agent);
        return false;
    }
    ag.corridor.reset(ref, P(onMesh));
    dtVcopy(ag.npos, P(onMesh));
    ag.boundary.reset();
    return true;
}

// Searches from the agent's place in the crowd without touching its corridor or target. It
// overwrites scratch_, which Route uses too, so the two must not run at the same time.
bool CrowdDriver::CalculatePath(const NavMeshAgent& agent, const Vec3& target,
                                NavMeshPath& path) const {
    path.ClearCorners();
    const dtCrowdAgent* ag = Agent(agent);
    dtPolyRef endRef = 0;
    Vec3 end{0};
    if (!ag || !SnapToMesh(data_, target, data_.settings.searchExtents, endRef, end)) {
        return false;
    }
    const Vec3 start = V(ag->npos);
    FindPolyPath(data_, ag->corridor.getFirstPoly(), start, endRef, end, scratch_);
    if (scratch_.status == NavMeshPathStatus::PathInvalid) {
        return false;
    }
    StraightPath(data_, start, scratch_.pathEnd, scratch_.polys.data(),
                 static_cast<int>(scratch_.polys.size()), path.corners);
    if (path.corners.empty()) {
        return false;
    }
    path.status = scratch_.status;
    return true;
}

// Having a slot is not enough: an agent whose crowd state is anything but walking counts as off
// the mesh.
bool CrowdDriver::OnMesh(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = Agent(agent);
    return ag && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

Vec3 CrowdDriver::Position(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = Agent(agent);
    return ag ? V(ag->npos) : Vec3(0);
}

Vec3 CrowdDriver::Velocity(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = Agent(agent);
    return ag ? V(ag->vel) : Vec3(0);
}

// What steering asks for, before avoidance and the acceleration limit; Velocity gives the speed
// the agent really has.
Vec3 CrowdDriver::DesiredVelocity(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = Agent(agent);
    return ag ? V(ag->dvel) : Vec3(0);
}

void CrowdDriver::RouteCorners(const dtCrowdAgent& ag, const Vec3& end,
                               std::vector<Vec3>& out) const {
    StraightPath(data_, V(ag.npos), end, ag.corridor.getPath(), ag.corridor.getPathCount(), out);
}

float CrowdDriver::RemainingDistance(const NavMeshAgent& agent) const {
    dtCrowdAgent* ag = Agent(agent);
    if (!ag || !agent.hasPath_) {
        return 0;
    }
    const Vec3 at = V(ag->npos);
    // Most of the time the end is among the next few corners.
    float verts[kFewCorners * 3];
    unsigned char flags[kFewCorners];
    dtPolyRef polys[kFewCorners];
    const int n = ag->corridor.findCorners(verts, flags, polys, kFewCorners, data_.query.get(),
                                           &data_.filter);
    // No corner left means the agent is practically at the end, so the straight distance will do.
    if (n == 0) {
        return math::Distance(at, agent.pathEnd_);
    }
    // The end flag shows that the 16 corners reach the end of the corridor, so their lengths add
    // up to the whole walk. From (0, 0, 0) over (3, 0, 0) to (3, 0, 4) that is 3 + 4 = 7.
    if (flags[n - 1] & DT_STRAIGHTPATH_END) {
        float length = 0;
        Vec3 from = at;
        for (int i = 0; i < n; ++i) {
            const Vec3 c = V(&verts[static_cast<ptrdiff_t>(i) * 3]);
            length += math::Distance(from, c);
            from = c;
        }
        return length;
    }
    // More corners than fit: the whole route is laid out instead, which costs more and overwrites
    // corners_.
    RouteCorners(*ag, agent.pathEnd_, corners_);
    return PathLength(at, corners_);
}

// The test is written as !(stop > 0) so that not-a-number also counts as no stopping distance.
// With a stop of 2, an agent 1.5 m from the end through a wall but 6 m away on foot passes the
// cheap test and fails the second, so it walks on.
bool CrowdDriver::Arrived(const NavMeshAgent& agent, const dtCrowdAgent& ag) const {
    const float stop = agent.stoppingDistance;
    if (!agent.hasPath_ || !(stop > 0)) {
        return false;
    }
    // The path is never shorter than the straight line.
    if (math::Distance(V(ag.npos), agent.pathEnd_) > stop) {
        return false;
    }
    return RemainingDistance(agent) <= stop;
}

// `tiles` must be sorted, as the binary search relies on it.
bool CrowdDriver::Crosses(const dtCrowdAgent& ag, const std::vector<unsigned int>& tiles) const {
    const dtPolyRef* polys = ag.corridor.getPath();
    for (int i = 0; i < ag.corridor.getPathCount(); ++i) {
        if (std::binary_search(tiles.begin(), tiles.end(),
                               data_.navMesh->decodePolyIdTile(polys[i]))) {
            return true;
        }
    }
    return false;
}

// Has to run while the old tiles are still in place, since laying out the corners walks the old
// polygons. Results are stored by position in `agents`, so RepairRoutes needs the same list in the
// same order.
void CrowdDriver::SnapshotRoutes(const std::vector<NavMeshAgent*>& agents,
                                 const std::vector<unsigned int>& changingTiles) {
    // A route elsewhere keeps its corridor: only the crossing ones can turn stale.
    routesBefore_.resize(agents.size());
    remembered_.assign(agents.size(), false);
    for (size_t i = 0; i < agents.size(); ++i) {
        const dtCrowdAgent* ag = Agent(*agents[i]);
        if (ag && agents[i]->hasPath_ && Crosses(*ag, changingTiles)) {
            RouteCorners(*ag, agents[i]->pathEnd_, routesBefore_[i]);
            remembered_[i] = true;
        }
    }
}

void CrowdDriver::RepairRoutes(const std::vector<NavMeshAgent*>& agents) {
    dtNavMeshQuery* query = data_.query.get();
    for (size_t i = 0; i < agents.size(); ++i) {
        NavMeshAgent& agent = *agents[i];
        dtCrowdAgent* ag = Agent(agent);
        if (!ag) {
            continue;
        }
        // Taken before ResnapAgent, which replaces the corridor with a single valid polygon;
        // tested afterwards, a lost path would look intact.
        const bool standing = query->isValidPolyRef(ag->corridor.getFirstPoly(), &data_.filter);
        if (!standing && !ResnapAgent(agent, *ag)) {
            continue;
        }
        if (!agent.hasPath_) {
            continue;
        }
        // Tests the corridor along its full length, not just the few polygons ahead.
        const bool intact =
            standing && ag->corridor.isValid(ag->corridor.getPathCount(), query, &data_.filter);
        if (intact) {
            // The change may have opened the way to a goal that was out of reach.
            if (agent.status_ == NavMeshPathStatus::PathPartial) {
                Route(agent, *ag, agent.requested_);
            }
            continue;
        }
        // Saved because Route overwrites the status, and a path that turns from complete to
        // partial has to count as changed.
        const NavMeshPathStatus before = agent.status_;
        if (!Route(agent, *ag, agent.requested_)) {
            agent.stale_ = true;
            continue;
        }
        // A broken corridor whose route was not remembered counts as changed.
        const bool remembered = i < remembered_.size() && remembered_[i];
        RouteCorners(*ag, agent.pathEnd_, corners_);
        // The corridor may break and still lead along the same corners, for instance when a tile
        // is rebuilt with equal floor; then the agent is not marked stale.
        if (agent.status_ != before || !remembered || RoutesDiffer(routesBefore_[i], corners_)) {
            agent.stale_ = true;
        }
    }
    // Forgets the snapshot, so a later repair without one of its own does not compare against old
    // routes.
    remembered_.clear();
}

// Needs an agent that has a slot. A transform can only be judged against written_ if the last tick
// wrote it, hence the check of wroteLastTick_.
void CrowdDriver::FollowExternalMove(NavMeshAgent& agent) {
    if (!agent.updatePosition || !agent.wroteLastTick_) {
        return;
    }
    const Vec3 now = agent.transform()->position();
    if (math::Distance(now, agent.written_) <= kExternalMove) {
        return;
    }
    // Path, target and speed are saved first, because PlaceAt gives the agent a fresh slot and
    // clears its path.
    const bool hadPath = agent.hasPath_;
    const Vec3 target = agent.requested_;
    const Vec3 velocity = V(Agent(agent)->vel);
    const Tuning t = TuningOf(agent, agent.loggedBadSettings_);
    // When the snap fails the old slot is still active; without Remove, WriteBack would pull the
    // object back to where the crowd last had it.
    if (!PlaceAt(agent, now - Up(t.baseOffset), agent.loggedOffMesh_)) {
        Remove(agent);  // waits off the mesh until its object is back near it
        return;
    }
    dtCrowdAgent* ag = Agent(agent);
    // Keeps its speed: a carried or nudged agent walks on without restarting.
    dtVcopy(ag->vel, P(velocity));
    if (hadPath) {
        Route(agent, *ag, target);
    }
}

// Runs before each crowd update, so changes to the public fields, isStopped included, take effect
// in the same step. A held agent keeps its path and walks on once it is released.
void CrowdDriver::PushParams(NavMeshAgent& agent) {
    const dtCrowdAgent* ag = Agent(agent);
    const Tuning t = TuningOf(agent, agent.loggedBadSettings_);
    const bool held = agent.isStopped || Arrived(agent, *ag);
    const dtCrowdAgentParams params = MakeParams(t, held);
    crowd_->updateAgentParameters(agent.crowdIndex_, &params);
}

void CrowdDriver::WriteBack(NavMeshAgent& agent, float dt) {
    const dtCrowdAgent* ag = Agent(agent);
    const Tuning t = TuningOf(agent, agent.loggedBadSettings_);
    Transform* tr = agent.transform();
    Quat rotation = tr->rotation();
    bool turned = false;
    const Vec3 flat(ag->vel[0], 0, ag->vel[2]);
    // Below the minimum speed the direction of the velocity is mostly noise and would make a
    // standing agent twitch.
    if (agent.updateRotation && math::Length(flat) > kTurnMinSpeed) {
        const float current = YawOf(tr->forward());
        const float maxStep = t.angularSpeed * dt;
        // At 120 degrees per second and a dt of 0.02 the step is at most 2.4, so a turn of 90 from
        // yaw 10 gets to 12.4. The clamp needs maxStep not to be negative, which TuningOf and the
        // dt check in Step ensure.
        const float delta = std::clamp(math::DeltaAngle(current, YawOf(flat)), -maxStep, maxStep);
        // Built from yaw alone, so any pitch or roll of the object is lost while it turns.
        rotation = math::AngleAxis(current + delta, math::kUp);
        turned = true;
    }
    if (agent.updatePosition) {
        const Vec3 position = V(ag->npos) + Up(t.baseOffset);
        if (turned) {
            tr->SetPositionAndRotation(position, rotation);
        } else {
            tr->SetPosition(position);
        }
        agent.written_ = tr->position();
        agent.wroteLastTick_ = true;
    } else {
        if (turned) {
            tr->SetRotation(rotation);
        }
        // Someone else places the object now; the flag keeps FollowExternalMove from comparing
        // with an outdated written_ when updatePosition is switched on again.
        agent.wroteLastTick_ = false;
    }
}

// The passes stay separate so that the crowd update sees all agents at their new places with their
// new settings. Agent() is tested again in each pass because FollowExternalMove can take an agent
// out of the crowd.
void CrowdDriver::Step(const std::vector<NavMeshAgent*>& agents, float dt) {
    if (!crowd_ || !std::isfinite(dt) || dt <= 0) {
        return;
    }
    for (NavMeshAgent* a : agents) {
        if (Agent(*a)) {
            FollowExternalMove(*a);
        }
    }
    for (NavMeshAgent* a : agents) {
        if (Agent(*a)) {
            PushParams(*a);
        }
    }
    crowd_->update(dt, nullptr);
    for (NavMeshAgent* a : agents) {
        if (Agent(*a)) {
            WriteBack(*a, dt);
        }
    }
}

}  // namespace rv::detail
