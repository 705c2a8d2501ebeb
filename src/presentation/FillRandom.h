// State behaviour: on entering its state, sets the animator's integer
// "Random" to a draw from [0, randomMax), so the controller can branch to
// one of several variations.
#pragma once

#include "platform/animation/StateMachineBehaviour.h"

namespace rv {

class FillRandom : public StateBehaviour<FillRandom> {
public:
    int randomMax = 4;  // exclusive

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) override;
};

}  // namespace rv
