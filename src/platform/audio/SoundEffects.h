// Recipes for the game's sound effects, made from synth building blocks.
// Each recipe is deterministic (its noise is seeded from its own name) and
// returns a mono clip unless it says stereo. Variants are numbered from 0.
// A recipe gives its sound as made; Finish makes every effect as loud as
// the others (measuring it, which costs far more than making it) and fades
// its end.
#pragma once

#include "platform/audio/SoundSynth.h"

namespace rv::sfx {

struct Effect {
    synth::Sound sound;
    float fade = 0.01f;  // seconds faded out at the end
    double levelLu = 0;  // loudness against the other effects
};

// Measures and levels the effect; `measured`, when given, receives what was
// done, for Finish(effect, steps) to do again on the same samples.
[[nodiscard]] synth::Sound Finish(Effect effect, synth::LoudnessSteps* measured = nullptr);
[[nodiscard]] synth::Sound Finish(Effect effect, const synth::LoudnessSteps& steps);

[[nodiscard]] Effect BallHit(int variant);   // rubber ball on a hard surface, 3 variants
[[nodiscard]] Effect BodyHit();              // ball on a body: dull thud
[[nodiscard]] Effect BoxHit();               // ball on a wooden prop
[[nodiscard]] Effect Throw(int variant);     // short whoosh of a throw, 2 variants
[[nodiscard]] Effect Whoosh();               // slower, wider air sweep
[[nodiscard]] Effect Push(int variant);      // hand push: swish and slap, 2 variants
[[nodiscard]] Effect Pickup();               // grabbing a ball
[[nodiscard]] Effect Footstep(int variant);  // 4 variants
[[nodiscard]] Effect Splash();
[[nodiscard]] Effect Explosion(bool big);
[[nodiscard]] Effect UiClick();
[[nodiscard]] Effect UiBack();
[[nodiscard]] Effect UiBuy();
[[nodiscard]] Effect UiSelect();
[[nodiscard]] Effect CoinTick();
[[nodiscard]] Effect ScoreTick();
[[nodiscard]] Effect MultiplierTick();
[[nodiscard]] Effect GiftCount();
[[nodiscard]] Effect Unlock();
[[nodiscard]] Effect Locked();
[[nodiscard]] Effect JingleWin();
[[nodiscard]] Effect JingleLose();
[[nodiscard]] Effect Cheer();     // stereo crowd cheer
[[nodiscard]] Effect Applause();  // stereo
// Hurt cry stand-in: a falling "ow" vowel, male or female pitch, 2 variants.
[[nodiscard]] Effect Ouch(bool female, int variant);
[[nodiscard]] Effect TutorialCue();  // bright three-note chime
[[nodiscard]] Effect PadStep();      // tutorial pad stepped on

}  // namespace rv::sfx
