#include "content/Templates.h"
#include "menus/RaraveduMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "presentation/Musica.h"
#include "presentation/MusicaPainel.h"

#include <initializer_list>

namespace rv {
namespace {

void Cue(const Ref<GameObject>& panel, std::initializer_list<MusicaPainel::Chamada> calls) {
    if (panel) {
        panel->AddComponent<MusicaPainel>()->chamadas = calls;
    }
}

}  // namespace

void BuildMusic(Scene& scene, RaraveduMenu& menu, int mapIndex) {
    // Each song is made on a worker when first played: the first frame waits
    // for none of them, and the victory song is only made by a last map.
    GameObject* o = scene.CreateObject("Music");
    auto* music = o->AddComponent<AudioSource>();
    music->group = AudioGroup::Music;
    music->loop = true;
    auto* clicks = o->AddComponent<AudioSource>();
    clicks->group = AudioGroup::Effects;
    auto* musica = o->AddComponent<Musica>();
    musica->som = music;
    musica->somFx = clicks;
    musica->musicas = {SongClip("music_menu"), SongClip("music_play_1"), SongClip("music_play_2")};
    // The next track after this one: odd maps open with the first play
    // track, even maps with the second.
    musica->musicaAtual = mapIndex % 2 == 0 ? 1 : 0;
    musica->musicaVenceCampeonato = SongClip("music_victory");
    musica->somClick = {SoundClip("ui_click"), SoundClip("ui_select")};

    Cue(menu.menuIntro, {&Musica::MusicaMenu});
    Cue(menu.menuGame, {&Musica::MusicaJogo, &Musica::ProximaMusica});
    Cue(menu.menuTutorial, {&Musica::MusicaJogo, &Musica::ProximaMusica});
    Cue(menu.menuFinished, {&Musica::MusicaMenu});
    Cue(menu.menuLose, {&Musica::MusicaMenu});
    Cue(menu.menuLastMap, {&Musica::MusicaVenceCampeonato});
    Cue(menu.menuPause, {&Musica::SomClick});
}

}  // namespace rv
