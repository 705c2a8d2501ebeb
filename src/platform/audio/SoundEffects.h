// Recipes for the game's sound effects, made from synth building blocks.
// Each recipe is deterministic (its noise is seeded from its own name) and
// returns a mono clip unless it says stereo. Variants are numbered from 0.
#pragma once

#include "platform/audio/SoundSynth.h"

namespace rv::sfx {

[[nodiscard]] synth::Sound BallHit(int variant);   // rubber ball on a hard surface, 3 variants
[[nodiscard]] synth::Sound BodyHit();              // ball on a body: dull thud
[[nodiscard]] synth::Sound BoxHit();               // ball on a wooden prop
[[nodiscard]] synth::Sound Throw(int variant);     // short whoosh of a throw, 2 variants
[[nodiscard]] synth::Sound Whoosh();               // slower, wider air sweep
[[nodiscard]] synth::Sound Push(int variant);      // hand push: swish and slap, 2 variants
[[nodiscard]] synth::Sound Pickup();               // grabbing a ball
[[nodiscard]] synth::Sound Footstep(int variant);  // 4 variants
[[nodiscard]] synth::Sound Splash();
[[nodiscard]] synth::Sound Explosion(bool big);
[[nodiscard]] synth::Sound UiClick();
[[nodiscard]] synth::Sound UiBack();
[[nodiscard]] synth::Sound UiBuy();
[[nodiscard]] synth::Sound UiSelect();
[[nodiscard]] synth::Sound CoinTick();
[[nodiscard]] synth::Sound ScoreTick();
[[nodiscard]] synth::Sound MultiplierTick();
[[nodiscard]] synth::Sound GiftCount();
[[nodiscard]] synth::Sound Unlock();
[[nodiscard]] synth::Sound Locked();
[[nodiscard]] synth::Sound JingleWin();
[[nodiscard]] synth::Sound JingleLose();
[[nodiscard]] synth::Sound Cheer();     // stereo crowd cheer
[[nodiscard]] synth::Sound Applause();  // stereo
// Hurt cry stand-in: a falling "ow" vowel, male or female pitch, 2 variants.
[[nodiscard]] synth::Sound Ouch(bool female, int variant);
[[nodiscard]] synth::Sound TutorialCue();  // bright three-note chime
[[nodiscard]] synth::Sound PadStep();      // tutorial pad stepped on

}  // namespace rv::sfx
