// Calls Musica operations each time its panel is shown while the scene runs;
// the enable that comes with building the scene is not a showing.
#pragma once

#include "platform/scene/Component.h"
#include "presentation/Musica.h"

#include <vector>

namespace rv {

class MusicaPainel : public Component {
public:
    using Chamada = void (Musica::*)();

    Ref<Musica> musica;  // none: the scene's
    std::vector<Chamada> chamadas;

    void Awake() override;
    void OnEnable() override;
};

}  // namespace rv
