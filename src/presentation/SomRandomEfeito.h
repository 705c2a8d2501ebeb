// Plays one clip picked at random from somPossivel each time its object is
// shown: once when it starts, then on every later enable. The first enable
// comes before the start and plays nothing, so a first showing plays one.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/scene/Component.h"

#include <vector>

namespace rv {

class SomRandomEfeito : public Component {
public:
    Ref<AudioSource> som;
    std::vector<AudioClipRef> somPossivel;

    void Start() override;
    void OnEnable() override;

    void TocarSom();
};

}  // namespace rv
