/*
 * Knocks a training dummy over by killing its puppet, looked up at start and again on the hit if
 * still missing.
 */
#include "match/Dummy.h"

#include "platform/core/Log.h"
#include "platform/ragdoll/PuppetMaster.h"
#include "platform/scene/GameObject.h"

namespace rv {

void Dummy::Start() {
    if (!puppet) {
        puppet = gameObject()->GetComponentInChildren<PuppetMaster>(true);
    }
}

void Dummy::DummyHit() {
    // Set before the puppet is checked, so the dummy counts as hit even with nothing to collapse.
    hit = true;
    if (!puppet) {
        puppet = gameObject()->GetComponentInChildren<PuppetMaster>(true);
    }
    if (puppet) {
        puppet->Kill();
    } else {
        LogWarning("<CTRL> dummy '", gameObject()->name(), "' has no puppet to collapse");
    }
}

}  // namespace rv
