// State behaviour: on entering its state, in this order, switches the
// animator off, deactivates its object and destroys that object, as its
// flags say; for one-shot animations that end by going away.
#pragma once

#include "platform/animation/StateMachineBehaviour.h"

namespace rv {

class DisableAnimator : public StateBehaviour<DisableAnimator> {
public:
    bool disableAnimator = true;
    bool disbaleObject = false;
    bool destroyObject = false;

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) override;
};

}  // namespace rv
