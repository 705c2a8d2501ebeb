// The game's music: short stereo loops of whole bars (chords, bass, an
// arpeggio and drums), made in code. Each loop's end flows into its start:
// notes that ring past the last bar sound again over the first.
#pragma once

#include "platform/audio/SoundSynth.h"

namespace rv::music {

// Calm C major loop for the menus: 120 bpm, 8 bars (16 s).
[[nodiscard]] synth::Sound MenuLoop();
// Driving A minor loop for matches: 128 bpm, 8 bars (about 15 s).
[[nodiscard]] synth::Sound PlayLoopA();
// Faster E minor loop for matches: 140 bpm, 8 bars (about 13.7 s).
[[nodiscard]] synth::Sound PlayLoopB();
// Bright fanfare for a championship win: 120 bpm, 4 bars (8 s).
[[nodiscard]] synth::Sound VictoryLoop();

}  // namespace rv::music
