// The loader scene's component: starts the publisher SDK and, once it is
// ready, opens the map the player last reached ("LastMap"). A start screen
// that plays an intro sets waitForIntro and calls IntroDone at its end; the
// map then opens when both have happened, in either order.
#pragma once

#include "platform/scene/Component.h"

namespace rv {

class LoadStart : public Component {
public:
    int lastMap = 0;
    bool waitForIntro = false;

    void Awake() override;
    void StartPlaying();
    void IntroDone();

private:
    void OnReady();

    bool ready_ = false;
    bool started_ = false;
};

}  // namespace rv
