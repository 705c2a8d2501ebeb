/*
 * Runs the music emitter and the click emitter: an operation blends the mixer, stops the music,
 * hands an emitter a clip, or combines these. ProximaMusica is the only one that waits, stopping
 * the music at once and starting the next track from a sequence. A missing emitter or AudioService
 * skips just the step that needs it.
 */
#include "presentation/Musica.h"

#include "platform/audio/AudioService.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"

namespace rv {

void Musica::Start() {
    Emitter();
}

// Keeps the lookup in som, so an operation called before Start still finds the emitter; callers
// test for null.
AudioSource* Musica::Emitter() {
    if (!som) {
        som = GetComponent<AudioSource>();
    }
    return som.Get();
}

void Musica::PlayTrack(const AudioClipRef& clip) {
    if (AudioSource* s = Emitter()) {
        s->clip = clip;
        s->Play();
    }
}

void Musica::Blend(const std::string& snapshot) const {
    if (AudioService* audio = AudioService::Current()) {
        audio->system().Mixer().TransitionTo(snapshot, kBlendSeconds);
    }
}

void Musica::PararMusica() {
    if (AudioSource* s = Emitter()) {
        s->Stop();
    }
}

void Musica::ProximaMusica() {
    Log("<MUS> Proxima musica: ", musicaAtual);
    PararMusica();
    StartSequence(ProximaMusicaDelay(kTrackGapSeconds));
}

Sequence Musica::ProximaMusicaDelay(float seconds) {
    co_await Wait(seconds);
    if (musicas.empty()) {
        LogWarning("<MUS> no tracks to play");
        co_return;
    }
    // Advances before playing: from the initial 0 the first call plays track 1, and with three
    // tracks 2 becomes 3 and wraps to 0.
    ++musicaAtual;
    if (musicaAtual >= static_cast<int>(musicas.size()) || musicaAtual < 0) {
        musicaAtual = 0;
    }
    PlayTrack(musicas[static_cast<size_t>(musicaAtual)]);
    Log("<MUS> Proxima musica: ", musicaAtual);
}

void Musica::TrocarMusica() {
    if (!musicas.empty()) {
        PlayTrack(musicas.front());
    }
}

void Musica::LigaMusicaBackground() {
    TrocarMusica();
}

void Musica::SomClick() {
    if (somFx && !somClick.empty()) {
        somFx->clip = somClick[static_cast<size_t>(
            CosmeticRandom::Range(0, static_cast<int>(somClick.size())))];
        somFx->Play();
    }
}

void Musica::MusicaMenu() {
    Blend(somMenu);
    AudioSource* s = Emitter();
    // A track already playing carries on under the menu mix instead of restarting.
    if (s && !s->isPlaying()) {
        TrocarMusica();
    }
}

void Musica::MusicaJogo() {
    Blend(somJogo);
    PararMusica();
}

void Musica::MusicaVenceCampeonato() {
    Blend(somMenu);
    PlayTrack(musicaVenceCampeonato);
}

}  // namespace rv
