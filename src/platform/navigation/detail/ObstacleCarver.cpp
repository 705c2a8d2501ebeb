#include "platform/navigation/detail/ObstacleCarver.h"

#include "platform/core/Log.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace rv::detail {
namespace {

constexpr float kTurnThreshold = 5.0f;  // degrees of yaw before a box is carved again
constexpr float kResizeThreshold = 0.01f;
// Each request touches at most DT_MAX_TOUCHED_TILES tiles and the cache
// rebuilds at most 64 tiles per batch, so eight requests per batch never overflow it.
constexpr int kRequestsPerBatch = 8;
constexpr int kMaxUpdates = 100000;

bool Finite(const Vec3& v) {
    return math::IsFinite(v);
}

float MoveThreshold(const NavMeshObstacle& o) {
    return std::isfinite(o.carvingMoveThreshold) ? std::max(o.carvingMoveThreshold, 0.0f) : 0.1f;
}

}  // namespace

void ObstacleCarver::Release(NavMeshObstacle& obstacle) {
    if (obstacle.carveRef_ != 0) {
        removals_.push_back(obstacle.carveRef_);
        obstacle.carveRef_ = 0;
    }
}

bool ObstacleCarver::Desired(NavMeshObstacle& o, Shape& out) const {
    // Resting obstacles are most of them: their shape is worked out once.
    const Transform* t = o.transform();
    const uint64_t version = t->version();
    if (version == o.desiredVersion_ && o.shape == o.desiredFrom_ &&
        o.center == o.desiredFromCenter_ && o.size == o.desiredFromSize_ &&
        o.radius == o.desiredFromRadius_ && o.height == o.desiredFromHeight_) {
        out.box = o.shape == NavMeshObstacleShape::Box;
        out.center = o.desiredCenter_;
        out.half = o.desiredHalf_;
        out.yaw = o.desiredYaw_;
        return o.desiredOk_;
    }
    const bool ok = Describe(o, out);
    o.desiredVersion_ = version;
    o.desiredFrom_ = o.shape;
    o.desiredFromCenter_ = o.center;
    o.desiredFromSize_ = o.size;
    o.desiredFromRadius_ = o.radius;
    o.desiredFromHeight_ = o.height;
    o.desiredCenter_ = out.center;
    o.desiredHalf_ = out.half;
    o.desiredYaw_ = out.yaw;
    o.desiredOk_ = ok;
    return ok;
}

bool ObstacleCarver::Describe(NavMeshObstacle& o, Shape& out) const {
    const Transform* t = o.transform();
    const Vec3 scale = glm::abs(t->lossyScale());
    out.center = t->TransformPoint(o.center);
    if (o.shape == NavMeshObstacleShape::Box) {
        out.box = true;
        out.half = glm::abs(o.size) * scale * 0.5f;
        const Vec3 f = t->forward();
        out.yaw = std::atan2(f.x, f.z) * math::kRad2Deg;
    } else {
        out.box = false;
        const float r = std::abs(o.radius) * std::max(scale.x, scale.z);
        out.half = Vec3(r, std::abs(o.height) * scale.y * 0.5f, r);
        out.yaw = 0;
    }
    const bool ok = Finite(out.center) && Finite(out.half) && std::isfinite(out.yaw) &&
                    out.half.x > 0 && out.half.y > 0 && out.half.z > 0;
    if (!ok && !o.loggedBadShape_) {
        o.loggedBadShape_ = true;
        LogWarning("navigation: obstacle '", o.gameObject()->name(),
                   "' has an empty or not-a-number shape; it carves nothing");
    }
    if (ok && !o.loggedBadShape_) {
        // The tile cache carves into at most DT_MAX_TOUCHED_TILES tiles per obstacle.
        const float reach = std::max(out.half.x, out.half.z) * (out.box ? 1.415f : 1.0f) +
                            data_.settings.agentRadius;
        const int span = static_cast<int>(std::ceil(2 * reach / data_.tileWorldSize)) + 1;
        if (span * span > DT_MAX_TOUCHED_TILES) {
            o.loggedBadShape_ = true;
            LogWarning("navigation: obstacle '", o.gameObject()->name(),
                       "' is wider than the mesh can carve at once; parts of it may not carve");
        }
    }
    return ok;
}

bool ObstacleCarver::Moved(const NavMeshObstacle& o, const Shape& s) const {
    const bool box = o.carvedShape_ == NavMeshObstacleShape::Box;
    if (box != s.box) {
        return true;
    }
    if (math::Distance(o.carvedCenter_, s.center) > MoveThreshold(o)) {
        return true;
    }
    const Vec3 dh = glm::abs(o.carvedHalf_ - s.half);
    if (std::max({dh.x, dh.y, dh.z}) > kResizeThreshold) {
        return true;
    }
    return box && std::abs(math::DeltaAngle(o.carvedYaw_, s.yaw)) > kTurnThreshold;
}

bool ObstacleCarver::Stationary(NavMeshObstacle& o, const Shape& s, float dt) const {
    // A hole stays until the obstacle moves on from where it was cut, and a
    // rest counts only within half the thresholds: an obstacle creeping
    // slower than its threshold per wait would otherwise be cut and filled
    // over and over, a tile rebuild each time.
    if (o.carveRef_ != 0) {
        if (!Moved(o, s)) {
            return true;
        }
        o.resting_ = false;
    }
    const bool moved =
        !o.resting_ || math::Distance(o.restCenter_, s.center) > 0.5f * MoveThreshold(o) ||
        (s.box && std::abs(math::DeltaAngle(o.restYaw_, s.yaw)) > 0.5f * kTurnThreshold);
    if (moved) {
        o.resting_ = true;
        o.restCenter_ = s.center;
        o.restYaw_ = s.yaw;
        o.restTime_ = 0;
        return false;
    }
    o.restTime_ += std::max(dt, 0.0f);
    const float wait =
        std::isfinite(o.carvingTimeToStationary) ? std::max(o.carvingTimeToStationary, 0.0f) : 0.5f;
    return o.restTime_ >= wait;
}

bool ObstacleCarver::Collect(const std::vector<NavMeshObstacle*>& obstacles, float dt) {
    additions_.clear();
    for (NavMeshObstacle* o : obstacles) {
        Shape shape;
        bool wanted = o->carving && Desired(*o, shape);
        if (wanted && o->carveOnlyStationary) {
            wanted = Stationary(*o, shape, dt);
        }
        if (o->carveRef_ != 0 && (!wanted || Moved(*o, shape))) {
            Release(*o);
        }
        if (wanted && o->carveRef_ == 0) {
            additions_.emplace_back(o, shape);
        }
    }
    return !removals_.empty() || !additions_.empty();
}

bool ObstacleCarver::Carve(NavMeshObstacle& o, const Shape& s, bool quiet) {
    // Grown by the agent radius so agents' centres keep clear of the shape,
    // and reaching down by a step so a shape resting on the floor cuts it.
    const float r = data_.settings.agentRadius;
    const float bottom = s.center.y - s.half.y - data_.settings.agentMaxClimb;
    const float top = s.center.y + s.half.y;
    dtObstacleRef ref = 0;
    dtStatus status;
    if (s.box) {
        const float center[3] = {s.center.x, (bottom + top) * 0.5f, s.center.z};
        const float half[3] = {s.half.x + r, (top - bottom) * 0.5f, s.half.z + r};
        status = data_.tileCache->addBoxObstacle(center, half, s.yaw * math::kDeg2Rad, &ref);
    } else {
        const float base[3] = {s.center.x, bottom, s.center.z};
        status = data_.tileCache->addObstacle(base, s.half.x + r, top - bottom, &ref);
    }
    if (dtStatusFailed(status) || ref == 0) {
        if (!quiet && !o.loggedFull_) {
            o.loggedFull_ = true;
            LogWarning("navigation: obstacle '", o.gameObject()->name(),
                       "' cannot carve: more than ", data_.settings.maxObstacles,
                       " obstacles at once");
        }
        return false;
    }
    o.carveRef_ = ref;
    o.carvedShape_ = s.box ? NavMeshObstacleShape::Box : NavMeshObstacleShape::Cylinder;
    o.carvedCenter_ = s.center;
    o.carvedHalf_ = s.half;
    o.carvedYaw_ = s.yaw;
    return true;
}

void ObstacleCarver::UpdateUntilDone() {
    bool upToDate = false;
    for (int i = 0; i < kMaxUpdates && !upToDate; ++i) {
        if (dtStatusFailed(data_.tileCache->update(0, data_.navMesh.get(), &upToDate))) {
            LogError("navigation: rebuilding a carved tile failed");
        }
    }
    if (!upToDate) {
        LogError("navigation: the tile cache did not settle; carving may lag");
    }
}

void ObstacleCarver::Commit() {
    // Holes filled first in each batch, so a moved obstacle's slot is free
    // again by the time the batch is carved.
    size_t nextRemoval = 0;
    size_t nextAddition = 0;
    while (nextRemoval < removals_.size() || nextAddition < additions_.size()) {
        int requests = 0;
        for (; nextRemoval < removals_.size() && requests < kRequestsPerBatch; ++nextRemoval) {
            data_.tileCache->removeObstacle(removals_[nextRemoval]);
            ++requests;
        }
        const bool filled = requests > 0;
        for (; nextAddition < additions_.size() && requests < kRequestsPerBatch; ++nextAddition) {
            auto& [obstacle, shape] = additions_[nextAddition];
            if (!Carve(*obstacle, shape, filled)) {
                // The cache is full until this batch's fills are done: once
                // more after them.
                UpdateUntilDone();
                Carve(*obstacle, shape, false);
            }
            ++requests;
        }
        UpdateUntilDone();
    }
    removals_.clear();
    additions_.clear();
}

}  // namespace rv::detail
