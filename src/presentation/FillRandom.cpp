/*
 * Draws afresh on each entry, so the same number can come up twice running.
 */
#include "presentation/FillRandom.h"

#include "platform/animation/Animator.h"
#include "platform/core/Random.h"

namespace rv {

void FillRandom::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    animator.SetInteger("Random", CosmeticRandom::Range(0, randomMax));
}

}  // namespace rv
