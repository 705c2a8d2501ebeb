/*
 * Opens the way through a broken pane by disabling its navigation obstacle when the "GlassBreak"
 * message arrives.
 */
#include "match/GlassObject.h"

#include "platform/core/Log.h"
#include "platform/navigation/NavMeshObstacle.h"

namespace rv {

void GlassObject::Awake() {
    AddMessage("GlassBreak", [this] { GlassBreak(); });
}

void GlassObject::Start() {
    obstacle = GetComponent<NavMeshObstacle>();
}

void GlassObject::GlassBreak() {
    if (!obstacle) {
        obstacle = GetComponent<NavMeshObstacle>();
    }
    // An obstacle already off is left alone, so repeated messages neither log nor switch again.
    if (obstacle && obstacle->enabled()) {
        Log("<GLASS> ", gameObject()->name(), " broken: the way through is open");
        obstacle->SetEnabled(false);
    }
}

}  // namespace rv
