/*
 * Each enable schedules Desligar, and Update may call it sooner when the particles stop; either
 * way the object goes inactive and OnDisable clears what is still pending.
 */
#include "presentation/PoolDesliga.h"

#include "platform/core/Random.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace rv {

void PoolDesliga::OnEnable() {
    Invoke("Desligar", timer_desligar, &PoolDesliga::Desligar);
    if (variar_escala) {
        const float s = Random::Range(escala_min, escala_max);
        transform()->SetLocalScale(Vec3(s));
    }
}

void PoolDesliga::Start() {
    // The first use therefore has two pending calls; both end in the same switch-off.
    Invoke("Desligar", timer_desligar, &PoolDesliga::Desligar);
}

void PoolDesliga::Update() {
    if (transparente) {
        if (auto* sprite = gameObject()->GetComponentInChildren<SpriteRenderer>()) {
            // Loses 0.3 of alpha per second, so the default 2 seconds take off 0.6.
            sprite->color.a -= 0.3f * Time::DeltaTime();
        }
    }
    if (espera_particulas) {
        auto* particles = gameObject()->GetComponentInChildren<ParticleSystem>();
        if (particles && !particles->isPlaying()) {
            Desligar();
        }
    }
}

void PoolDesliga::OnDisable() {
    // A call left over from this use would otherwise switch the copy off early in its next one.
    CancelInvoke();
}

void PoolDesliga::Desligar() {
    gameObject()->SetActive(false);
}

}  // namespace rv
