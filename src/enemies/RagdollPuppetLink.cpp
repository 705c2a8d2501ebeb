/*
 * Adapts the ragdoll to the interface the enemy code talks to. Balance events and states travel up
 * to the enemy, while the dead or alive state and the pelvis hits travel down to the puppet. Awake
 * subscribes to the balance events and OnDestroy removes the same two listeners by their stored
 * ids. With no puppet the state reads as alive, and with no behaviour the balance reads as
 * balanced.
 */
#include "enemies/RagdollPuppetLink.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/BehaviourPuppet.h"
#include "platform/ragdoll/MuscleHitReceiver.h"
#include "platform/ragdoll/PuppetMaster.h"
#include "platform/scene/GameObject.h"

namespace rv {

void RagdollPuppetLink::Awake() {
    if (!puppetMaster) {
        puppetMaster = GetComponent<PuppetMaster>();
    }
    if (!puppetMaster) {
        LogWarning("<IA> ", gameObject()->name(), ": the puppet link has no puppet");
    }
    if (behaviour) {
        // The listeners capture a Ref and test it when they are called, so a notification is
        // dropped once the Ref reads empty.
        Ref<RagdollPuppetLink> self = this;
        loseId_ = behaviour->onLoseBalance.AddListener([self] {
            if (self) {
                self->NotifyLoseBalance();
            }
        });
        regainId_ = behaviour->onRegainBalance.AddListener([self] {
            if (self) {
                self->NotifyRegainBalance();
            }
        });
    }
}

void RagdollPuppetLink::OnDestroy() {
    if (behaviour) {
        behaviour->onLoseBalance.RemoveListener(loseId_);
        behaviour->onRegainBalance.RemoveListener(regainId_);
    }
}

EnemyPuppet::State RagdollPuppetLink::state() const {
    return puppetMaster && puppetMaster->state() == PuppetState::Dead ? State::dead : State::alive;
}

void RagdollPuppetLink::SetState(State s) {
    if (puppetMaster) {
        puppetMaster->SetState(s == State::dead ? PuppetState::Dead : PuppetState::Alive);
    }
}

EnemyPuppet::Balance RagdollPuppetLink::balance() const {
    if (!behaviour) {
        return Balance::balanced;
    }
    switch (behaviour->state()) {
        case BalanceState::Unpinned:
            return Balance::unpinned;
        case BalanceState::GetUp:
            return Balance::getUp;
        case BalanceState::Balanced:
            break;
    }
    return Balance::balanced;
}

bool RagdollPuppetLink::MuscleHit(float unpin, const Vec3& force, const Vec3& position) {
    Rigidbody* pelvis = puppetMaster ? puppetMaster->pelvis() : nullptr;
    MuscleHitReceiver* receiver = pelvis ? pelvis->GetComponent<MuscleHitReceiver>() : nullptr;
    if (!receiver) {
        return false;
    }
    // The share is drawn anew for each hit, so equal hits differ: an unpin of 10 with a share of
    // 0.1 arrives as 1, while bounds of 1 and 1 pass it on unchanged.
    receiver->Hit(unpin * Random::Range(unpinShareMin, unpinShareMax), force, position);
    return true;
}

}  // namespace rv
