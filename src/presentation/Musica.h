// The scene's music: a list of tracks played one at a time on the music
// emitter, a victory track, the menu and play mixes, and random clicks on a
// second (effects) emitter. Buttons and panel events call the operations;
// none takes arguments. Mix blends run on unscaled time (a paused menu still
// blends); the one-second gap before the next track is scaled time.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace rv {

class Musica : public Component {
public:
    std::string somJogo = "Play";       // mixer snapshot of play
    std::string somMenu = "Menu";       // mixer snapshot of menus and the victory track
    Ref<AudioSource> som;               // music emitter; none: the one on this object
    Ref<AudioSource> somFx;             // effects emitter for clicks
    int musicaAtual = 0;                // track ProximaMusica last started
    std::vector<AudioClipRef> musicas;  // [0] is the menu / background track
    std::vector<AudioClipRef> somClick;
    AudioClipRef musicaVenceCampeonato;

    static constexpr float kBlendSeconds = 0.1f;
    static constexpr float kTrackGapSeconds = 1.0f;

    void Start() override;

    void PararMusica();
    void ProximaMusica();
    void TrocarMusica();
    void LigaMusicaBackground();
    void SomClick();
    void MusicaMenu();
    void MusicaJogo();
    void MusicaVenceCampeonato();

private:
    Sequence ProximaMusicaDelay(float seconds);
    AudioSource* Emitter();
    void PlayTrack(const AudioClipRef& clip);
    void Blend(const std::string& snapshot) const;
};

}  // namespace rv
