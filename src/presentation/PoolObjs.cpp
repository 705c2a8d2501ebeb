/*
 * Fill makes the copies once, all inactive, and Criar hands out the first inactive one after
 * moving it into place. The active flag is the only record of which copies are in use, so nothing
 * has to be returned to the pool. Update counts down the rest between placements.
 */
#include "presentation/PoolObjs.h"

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

namespace rv {

void PoolObjs::Start() {
    Fill();
}

void PoolObjs::Fill() {
    if (filled_) {
        return;
    }
    // Set before the template check, so a pool without a template warns once and is not filled
    // again.
    filled_ = true;
    instancias.clear();
    Scene* scene = gameObject()->scene();
    if (!quem.valid() || !scene) {
        LogWarning("<POOL> ", uso, ": no effect template; the pool stays empty");
        return;
    }
    for (int i = 0; i < quantos; ++i) {
        GameObject* copy = quem.Instantiate(*scene, Vec3(0), math::Identity());
        if (!copy) {
            continue;
        }
        copy->SetActive(false);
        if (parent) {
            copy->transform()->SetParent(parent.Get(), true);
        }
        instancias.emplace_back(copy);
    }
}

void PoolObjs::Update() {
    if (usarTempoMinimo && tempoAtual > 0) {
        tempoAtual -= Time::DeltaTime();
    }
}

GameObject* PoolObjs::Criar(const Vec3& posicao, const Vec3& euler) {
    // Asked before the pool's own start: make the copies now rather than drop it.
    Fill();
    if (usarTempoMinimo && tempoAtual > 0) {
        return nullptr;
    }
    GameObject* free = nullptr;
    for (const Ref<GameObject>& copy : instancias) {
        if (copy && !copy->activeInHierarchy()) {
            free = copy.Get();
            break;
        }
    }
    if (!free) {
        return nullptr;
    }
    // Only a successful placement starts the rest; a request dropped for want of a free copy does
    // not.
    tempoAtual = tempoMinimo;
    // Placed before it is switched on, so its enable code already sees the new pose.
    free->transform()->SetPosition(posicao);
    free->transform()->SetEulerAngles(euler);
    free->SetActive(true);
    return free;
}

}  // namespace rv
