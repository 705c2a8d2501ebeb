/*
 * OnEnable plays only once som is set, which Start does just before its own first TocarSom; each
 * play puts a newly picked clip on that emitter, and the same one may repeat.
 */
#include "presentation/SomRandomEfeito.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"

namespace rv {

void SomRandomEfeito::Start() {
    som = GetComponent<AudioSource>();
    TocarSom();
}

void SomRandomEfeito::OnEnable() {
    if (som) {
        TocarSom();
    }
}

void SomRandomEfeito::TocarSom() {
    if (!som) {
        return;
    }
    if (somPossivel.empty()) {
        LogWarning("<SOM> no clips to pick from");
        return;
    }
    const int pick = CosmeticRandom::Range(0, static_cast<int>(somPossivel.size()));
    som->clip = somPossivel[static_cast<size_t>(pick)];
    som->Play();
}

}  // namespace rv
