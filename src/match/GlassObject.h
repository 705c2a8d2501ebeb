// A glass pane's navigation side: the pane carves the navigation mesh
// through its obstacle until GlassBreak() (called by name by the pane's
// fracture set-up when pieces first break) switches the obstacle off, so
// enemies then walk through the broken pane.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace rv {

class NavMeshObstacle;

class GlassObject : public Component {
public:
    Ref<NavMeshObstacle> obstacle;

    void Awake() override;
    void Start() override;
    void GlassBreak();
};

}  // namespace rv
