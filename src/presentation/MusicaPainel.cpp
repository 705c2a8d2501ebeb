/*
 * Awake finds the scene's Musica unless one was assigned, and OnEnable then runs the chamadas on
 * it in list order.
 */
#include "presentation/MusicaPainel.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rv {

void MusicaPainel::Awake() {
    if (!musica) {
        musica = gameObject()->scene()->FindObjectOfType<Musica>();
    }
}

void MusicaPainel::OnEnable() {
    if (!musica || gameObject()->scene()->Building()) {
        return;
    }
    for (Chamada chamada : chamadas) {
        (musica.Get()->*chamada)();
    }
}

}  // namespace rv
