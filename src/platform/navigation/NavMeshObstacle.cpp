#include "platform/navigation/NavMeshObstacle.h"

#include "platform/navigation/NavMeshService.h"

namespace rv {

NavMeshObstacle::~NavMeshObstacle() {
    Leave();
}

void NavMeshObstacle::OnEnable() {
    resting_ = false;  // a stationary carve waits its time again
    if (NavMeshService* s = NavMeshService::Current()) {
        s->Register(this);
    }
}

void NavMeshObstacle::OnDisable() {
    Leave();
}

void NavMeshObstacle::Leave() {
    if (service_) {
        service_->Unregister(this);
    }
}

}  // namespace rv
