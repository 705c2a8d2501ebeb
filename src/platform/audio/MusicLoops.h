// The game's soundtrack: four stereo songs made in code, each a little over
// a minute before it repeats, with a melody (call and answer over a motif),
// bass, chords, an arpeggio and drums, in sections (intro, verse, chorus,
// breaks) joined by drum fills. Each song's end flows into its start, and
// each is mastered to the same loudness (MasterLoudness).
#pragma once

#include "platform/audio/SoundSynth.h"

namespace rv::music {

// Calm F major song for the menus: 100 bpm, 28 bars (67.2 s).
[[nodiscard]] synth::Sound MenuLoop();
// Driving A minor song for matches: 128 bpm, 36 bars (67.5 s).
[[nodiscard]] synth::Sound PlayLoopA();
// Faster E minor song for matches: 140 bpm, 40 bars (about 68.6 s).
[[nodiscard]] synth::Sound PlayLoopB();
// Bright C major song for a championship win: 120 bpm, 32 bars (64 s).
[[nodiscard]] synth::Sound VictoryLoop();

// Length of `bars` bars of 4/4 at `bpm`, as the songs round it.
[[nodiscard]] float SongSeconds(float bpm, int bars);

}  // namespace rv::music
