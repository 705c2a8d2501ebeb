// The loader scene's component: starts the publisher SDK and, once it is
// ready, opens the map the player last reached ("LastMap").
#pragma once

#include "platform/scene/Component.h"

namespace rv {

class LoadStart : public Component {
public:
    int lastMap = 0;

    void Awake() override;
    void StartPlaying();

private:
    void OnReady();
};

}  // namespace rv
