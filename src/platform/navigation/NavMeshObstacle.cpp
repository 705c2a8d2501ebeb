/*
 * Reports an obstacle's life and changes to the navigation service; no carving is done here.
 * Setters store their value and call Touch, which queues the obstacle while service_ is set.
 * Without a service the value just waits, since registering queues the obstacle anyway.
 */
#include "platform/navigation/NavMeshObstacle.h"

#include "platform/navigation/NavMeshService.h"

namespace rv {

NavMeshObstacle::~NavMeshObstacle() {
    Leave();
}

// With no live service the obstacle stays unregistered until a scene build adopts it.
void NavMeshObstacle::OnEnable() {
    resting_ = false;  // a stationary carve waits its time again
    if (NavMeshService* s = NavMeshService::Current()) {
        s->Register(this);
    }
}

void NavMeshObstacle::OnDisable() {
    Leave();
}

// Can run twice, from OnDisable and the destructor: Unregister clears service_, so the second call
// does nothing.
void NavMeshObstacle::Leave() {
    if (service_) {
        service_->Unregister(this);
    }
}

void NavMeshObstacle::TransformMoved(Transform& /*moved*/) {
    Touch();
}

void NavMeshObstacle::Touch() {
    if (service_) {
        service_->Queue(this);
    }
}

void NavMeshObstacle::SetShape(NavMeshObstacleShape shape) {
    shape_ = shape;
    Touch();
}

void NavMeshObstacle::SetCenter(const Vec3& center) {
    center_ = center;
    Touch();
}

void NavMeshObstacle::SetSize(const Vec3& size) {
    size_ = size;
    Touch();
}

void NavMeshObstacle::SetRadius(float radius) {
    radius_ = radius;
    Touch();
}

void NavMeshObstacle::SetHeight(float height) {
    height_ = height;
    Touch();
}

void NavMeshObstacle::SetCarving(bool on) {
    carving_ = on;
    Touch();
}

void NavMeshObstacle::SetCarvingMoveThreshold(float metres) {
    carvingMoveThreshold_ = metres;
    Touch();
}

void NavMeshObstacle::SetCarveOnlyStationary(bool on) {
    carveOnlyStationary_ = on;
    Touch();
}

void NavMeshObstacle::SetCarvingTimeToStationary(float seconds) {
    carvingTimeToStationary_ = seconds;
    Touch();
}

}  // namespace rv
