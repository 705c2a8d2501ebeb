/*
 * Forwards a blow to the puppet under this part's index; without a puppet it does nothing.
 */
#include "platform/ragdoll/MuscleHitReceiver.h"

#include "platform/ragdoll/PuppetMaster.h"

namespace rv {

void MuscleHitReceiver::Hit(float unpin, const Vec3& force, const Vec3& position) {
    if (PuppetMaster* p = puppet.Get()) {
        p->MuscleHit(muscle, unpin, force, position);
    }
}

}  // namespace rv
