// One pool of effect copies: `quantos` copies of the template `quem` are made
// when the pool starts (or at the first placement, if that comes first) and
// reused for the life of the scene. A copy is free while it is switched off;
// its PoolDesliga switches it off again. A full pool drops the effect.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"

#include <string>
#include <vector>

namespace rv {

class PoolObjs : public Component {
public:
    std::string uso = "NomeApoio";  // a label; nothing reads it
    Template quem;                  // the effect to copy
    int quantos = 5;
    bool usarTempoMinimo = false;
    float tempoMinimo = 0.15f;  // seconds between two placements when usarTempoMinimo
    float tempoAtual = 0;
    std::vector<Ref<GameObject>> instancias;
    TransformRef parent;

    void Start() override;
    void Update() override;

    // Places and switches on a free copy at a world position and euler angles
    // (degrees); none while resting or when every copy is busy.
    GameObject* Criar(const Vec3& posicao, const Vec3& euler);

    [[nodiscard]] bool filled() const { return filled_; }

private:
    void Fill();
    bool filled_ = false;
};

}  // namespace rv
