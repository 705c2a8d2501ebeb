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
// The tile cache takes at most 64 requests and 64 tiles to rebuild per
// batch and drops what does not fit, so a batch is closed before either.
constexpr int kMaxBatchRequests = 64;
constexpr size_t kMaxBatchTiles = 64;
// Tiles are looked up over a shape grown this much, so the tiles counted
// are never fewer than those the cache rebuilds.
constexpr float kTileMargin = 0.01f;
constexpr int kMaxTilesPerShape = 32;
constexpr int kMaxUpdates = 100000;

bool Finite(const Vec3& v) {
    return math::IsFinite(v);
}

float MoveThreshold(const NavMeshObstacle& o) {
    const float m = o.carvingMoveThreshold();
    return std::isfinite(m) ? std::max(m, 0.0f) : 0.1f;
}

}  // namespace

ObstacleCarver::~ObstacleCarver() {
    for (NavMeshObstacle* o : queue_) {
        o->queued_ = false;
    }
}

void ObstacleCarver::Queue(NavMeshObstacle& obstacle) {
    if (!obstacle.queued_) {
        obstacle.queued_ = true;
        queue_.push_back(&obstacle);
    }
}

void ObstacleCarver::Forget(NavMeshObstacle& obstacle) {
    Release(obstacle);
    if (obstacle.queued_) {
        obstacle.queued_ = false;
        std::erase(queue_, &obstacle);
    }
}

void ObstacleCarver::Release(NavMeshObstacle& obstacle) {
    if (obstacle.carveRef_ != 0) {
        removals_.push_back(obstacle.carveRef_);
        obstacle.carveRef_ = 0;
    }
}

bool ObstacleCarver::Describe(NavMeshObstacle& o, Shape& out) const {
    const Transform* t = o.transform();
    const Vec3 scale = glm::abs(t->lossyScale());
    out.center = t->TransformPoint(o.center_);
    if (o.shape_ == NavMeshObstacleShape::Box) {
        out.box = true;
        out.half = glm::abs(o.size_) * scale * 0.5f;
        const Vec3 f = t->forward();
        out.yaw = std::atan2(f.x, f.z) * math::kRad2Deg;
    } else {
        out.box = false;
        const float r = std::abs(o.radius_) * std::max(scale.x, scale.z);
        out.half = Vec3(r, std::abs(o.height_) * scale.y * 0.5f, r);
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
    const float w = o.carvingTimeToStationary_;
    const float wait = std::isfinite(w) ? std::max(w, 0.0f) : 0.5f;
    return o.restTime_ >= wait;
}

bool ObstacleCarver::Visit(NavMeshObstacle& o, float dt) {
    Shape shape;
    // Describing reads the transform, so its next move is told again.
    bool wanted = o.carving_ && Describe(o, shape);
    bool waiting = false;
    if (wanted && o.carveOnlyStationary_) {
        wanted = Stationary(o, shape, dt);
        waiting = !wanted;
    }
    if (o.carveRef_ != 0 && (!wanted || Moved(o, shape))) {
        Release(o);
    }
    if (wanted && o.carveRef_ == 0) {
        const size_t first = additionTiles_.size();
        additions_.push_back({&o, shape, first, AddTouchedTiles(shape)});
    }
    return waiting;
}

bool ObstacleCarver::Collect(float dt) {
    additions_.clear();
    additionTiles_.clear();
    size_t kept = 0;
    for (NavMeshObstacle* o : queue_) {
        if (Visit(*o, dt)) {
            queue_[kept++] = o;
        } else {
            o->queued_ = false;
        }
    }
    queue_.resize(kept);
    const bool work = !removals_.empty() || !additions_.empty();
    if (work) {
        PlanChangingTiles();
    }
    return work;
}

int ObstacleCarver::AddTouchedTiles(const Shape& s) {
    // The bounds the tile cache gives the carve Carve asks for.
    const float r = data_.settings.agentRadius;
    const float bottom = s.center.y - s.half.y - data_.settings.agentMaxClimb;
    const float top = s.center.y + s.half.y;
    const float reach =
        (s.box ? 1.41f * std::max(s.half.x, s.half.z) + 1.41f * r : s.half.x + r) + kTileMargin;
    const float bmin[3] = {s.center.x - reach, bottom - kTileMargin, s.center.z - reach};
    const float bmax[3] = {s.center.x + reach, top + kTileMargin, s.center.z + reach};
    dtCompressedTileRef tiles[kMaxTilesPerShape];
    int n = 0;
    data_.tileCache->queryTiles(bmin, bmax, tiles, &n, kMaxTilesPerShape);
    additionTiles_.insert(additionTiles_.end(), tiles, tiles + n);
    return n;
}

void ObstacleCarver::PlanChangingTiles() {
    std::vector<dtCompressedTileRef>& all = batch_;
    all.assign(additionTiles_.begin(), additionTiles_.end());
    for (const dtObstacleRef ref : removals_) {
        if (const dtTileCacheObstacle* ob = data_.tileCache->getObstacleByRef(ref)) {
            all.insert(all.end(), ob->touched, ob->touched + ob->ntouched);
        }
    }
    changing_.clear();
    for (const dtCompressedTileRef ref : all) {
        const dtCompressedTile* tile = data_.tileCache->getTileByRef(ref);
        if (!tile || !tile->header) {
            continue;
        }
        const dtTileCacheLayerHeader& h = *tile->header;
        if (const dtTileRef mesh = data_.navMesh->getTileRefAt(h.tx, h.ty, h.tlayer)) {
            changing_.push_back(data_.navMesh->decodePolyIdTile(mesh));
        }
    }
    std::sort(changing_.begin(), changing_.end());
    changing_.erase(std::unique(changing_.begin(), changing_.end()), changing_.end());
    batch_.clear();
}

bool ObstacleCarver::JoinBatch(const dtCompressedTileRef* tiles, int count, int requests) {
    if (requests >= kMaxBatchRequests) {
        return false;
    }
    size_t fresh = 0;
    for (int i = 0; i < count; ++i) {
        fresh += std::find(batch_.begin(), batch_.end(), tiles[i]) == batch_.end() ? 1 : 0;
    }
    if (requests > 0 && batch_.size() + fresh > kMaxBatchTiles) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (std::find(batch_.begin(), batch_.end(), tiles[i]) == batch_.end()) {
            batch_.push_back(tiles[i]);
        }
    }
    return true;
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
    // Holes filled first, so a moved obstacle's slot is free again by the
    // time its new hole is cut; everything that fits one batch shares it.
    size_t nextRemoval = 0;
    size_t nextAddition = 0;
    while (nextRemoval < removals_.size() || nextAddition < additions_.size()) {
        batch_.clear();
        int requests = 0;
        for (; nextRemoval < removals_.size(); ++nextRemoval) {
            const dtTileCacheObstacle* ob =
                data_.tileCache->getObstacleByRef(removals_[nextRemoval]);
            if (ob && !JoinBatch(ob->touched, ob->ntouched, requests)) {
                break;
            }
            data_.tileCache->removeObstacle(removals_[nextRemoval]);
            ++requests;
        }
        const bool filled = requests > 0;
        for (; nextRemoval == removals_.size() && nextAddition < additions_.size();
             ++nextAddition) {
            const Addition& add = additions_[nextAddition];
            if (!JoinBatch(additionTiles_.data() + add.firstTile, add.tileCount, requests)) {
                break;
            }
            if (!Carve(*add.obstacle, add.shape, filled)) {
                // The cache is full until this batch's fills are done: once
                // more after them, then again at the next tick.
                UpdateUntilDone();
                if (!Carve(*add.obstacle, add.shape, false)) {
                    Queue(*add.obstacle);
                }
            }
            ++requests;
        }
        UpdateUntilDone();
    }
    removals_.clear();
    additions_.clear();
    additionTiles_.clear();
    batch_.clear();
}

}  // namespace rv::detail
