/*
 * Connects a component to the navigation service and its crowd, which do the steering. Enabling
 * registers the agent, and disabling or destroying it unregisters it. Calls made in between go
 * through service_ and then crowd_; either may be null, so both are tested before use and a
 * neutral value or failure is returned.
 */
#include "platform/navigation/NavMeshAgent.h"

#include "platform/core/Log.h"
#include "platform/navigation/NavMeshService.h"
#include "platform/navigation/detail/CrowdDriver.h"
#include "platform/scene/GameObject.h"

namespace rv {

NavMeshAgent::~NavMeshAgent() {
    // Covers destruction without a prior OnDisable, so that a service still set is told to let go
    // of this agent.
    Leave();
}

void NavMeshAgent::OnEnable() {
    if (NavMeshService* s = NavMeshService::Current()) {
        s->Register(this);
    }
}

void NavMeshAgent::OnDisable() {
    Leave();
}

void NavMeshAgent::Leave() {
    if (service_) {
        service_->Unregister(this);
    }
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!math::IsFinite(target)) {
        // Warp shares this flag, so an agent logs one bad point in its lifetime, however often
        // either method gets one.
        if (!loggedBadTarget_) {
            loggedBadTarget_ = true;
            LogWarning("navigation: agent '", gameObject()->name(),
                       "' was given a destination that is not a number; ignored");
        }
        return false;
    }
    if (!service_) {
        if (!loggedInactive_) {
            loggedInactive_ = true;
            LogWarning("navigation: SetDestination on agent '", gameObject()->name(),
                       "', which is disabled or has no navigation service");
        }
        return false;
    }
    if (!service_->crowd_) {
        // An earlier path's status must not outlast a request that cannot be planned.
        status_ = NavMeshPathStatus::PathInvalid;
        return false;  // no mesh: the build has said so once
    }
    return service_->crowd_->SetDestination(*this, target);
}

void NavMeshAgent::ResetPath() {
    stale_ = false;
    // The crowd is told first; the local fields are reset even without one, so the agent then
    // reports no path in any case.
    if (service_ && service_->crowd_) {
        service_->crowd_->DropPath(*this);
    }
    hasPath_ = false;
    status_ = NavMeshPathStatus::PathInvalid;
}

bool NavMeshAgent::Warp(const Vec3& position) {
    if (!math::IsFinite(position)) {
        if (!loggedBadTarget_) {
            loggedBadTarget_ = true;
            LogWarning("navigation: agent '", gameObject()->name(),
                       "' was warped to a point that is not a number; ignored");
        }
        return false;
    }
    // The tests run left to right, so PlaceAt is reached only with a crowd. On failure stale_
    // keeps its value.
    if (!service_ || !service_->crowd_ || !service_->crowd_->PlaceAt(*this, position, true)) {
        return false;
    }
    stale_ = false;
    return true;
}

bool NavMeshAgent::CalculatePath(const Vec3& target, NavMeshPath& path) const {
    // Emptied before the checks, so a failed call does not leave old corners behind.
    path.ClearCorners();
    if (!math::IsFinite(target) || !service_ || !service_->crowd_) {
        return false;
    }
    return service_->crowd_->CalculatePath(*this, target, path);
}

Vec3 NavMeshAgent::velocity() const {
    return service_ && service_->crowd_ ? service_->crowd_->Velocity(*this) : Vec3(0);
}

Vec3 NavMeshAgent::desiredVelocity() const {
    return service_ && service_->crowd_ ? service_->crowd_->DesiredVelocity(*this) : Vec3(0);
}

float NavMeshAgent::remainingDistance() const {
    // Zero also means that there is no service or crowd, so it does not prove arrival by itself.
    return service_ && service_->crowd_ ? service_->crowd_->RemainingDistance(*this) : 0.0f;
}

bool NavMeshAgent::isOnNavMesh() const {
    return service_ && service_->crowd_ && service_->crowd_->OnMesh(*this);
}

Vec3 NavMeshAgent::nextPosition() const {
    // A negative index means the agent has no place in the crowd to read a position from.
    if (service_ && service_->crowd_ && crowdIndex_ >= 0) {
        return service_->crowd_->Position(*this);
    }
    // Falls back to the object's own position, lowered by the offset: a transform at height 2 with
    // baseOffset 0.5 gives 1.5.
    return transform()->position() - Vec3(0, baseOffset, 0);
}

}  // namespace rv
