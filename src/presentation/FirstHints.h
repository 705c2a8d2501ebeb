// What a new player is shown besides the tutorial's texts: a pulsing ring
// with an arrow on the lower screen until the stick first moves, then, once
// a ball is held, a pulsing ring where a tap throws, until the first throw.
// Each is shown until done once, then never again (kept in the preference
// store). They take no touches.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace rv {

class Joystick;
class Raravedu;
class RaraveduMenu;

class FirstHints : public Component {
public:
    Ref<GameObject> moveHint;
    Ref<GameObject> moveArrow;  // slides up and down inside moveHint
    Ref<GameObject> tapHint;

    void Start() override;
    void Update() override;

    // Stick travel that counts as having moved.
    static constexpr float kMoved = 0.2f;

private:
    void Pulse(GameObject* hint, double now);

    Ref<Raravedu> control_;
    Ref<Joystick> joystick_;
    Ref<RaraveduMenu> menu_;
    bool moveDone_ = false;
    bool tapDone_ = false;
    int shotsAtStart_ = 0;
};

}  // namespace rv
