// On every effect template: switches its copy off again after
// `timer_desligar` seconds (scaled time), or as soon as its first particle
// emitter has stopped when `espera_particulas` is set, which frees the copy
// for its pool. Optionally fades the first world sprite and draws a random
// uniform scale on every use.
#pragma once

#include "platform/scene/Component.h"

namespace rv {

class PoolDesliga : public Component {
public:
    bool transparente = false;       // fade the first world sprite among the children
    bool espera_particulas = false;  // off when the first particle emitter stops
    bool variar_escala = false;
    float escala_min = 1;
    float escala_max = 1;
    float timer_desligar = 2;  // seconds after switching on

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    void Desligar();
};

}  // namespace rv
