/*
 * Forwards a new contact on a part, with its index, to its puppet.
 */
#include "platform/ragdoll/PuppetMuscle.h"

#include "platform/ragdoll/PuppetMaster.h"

namespace rv {

void PuppetMuscle::OnCollisionEnter(const Collision& collision) {
    if (PuppetMaster* p = puppet.Get()) {
        p->MuscleCollision(index, collision);
    }
}

}  // namespace rv
