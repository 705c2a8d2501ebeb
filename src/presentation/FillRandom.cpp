#include "presentation/FillRandom.h"

#include "platform/animation/Animator.h"
#include "platform/core/Random.h"

namespace rv {

void FillRandom::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    animator.SetInteger("Random", Random::Range(0, randomMax));
}

}  // namespace rv
