/*
 * Carries out its switch-offs at the moment the state is entered; the flags are independent, so
 * one entry can trigger several.
 */
#include "presentation/DisableAnimator.h"

#include "platform/animation/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rv {

void DisableAnimator::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    // Fetched first, as both later steps use it.
    GameObject* object = animator.gameObject();
    if (disableAnimator) {
        animator.SetEnabled(false);
    }
    if (disbaleObject) {
        object->SetActive(false);
    }
    if (destroyObject) {
        Destroy(object);
    }
}

}  // namespace rv
