#include "platform/audio/MusicLoops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

namespace rv::music {

using namespace rv::synth;

namespace {

constexpr int kStepsPerBar = 16;  // sixteenth notes in 4/4

// One bar's chord: MIDI root (around the bass octave) and minor or major.
struct Chord {
    int root;
    bool minor;
};

// Drum and bass patterns are one bar of sixteenth steps: 'x' plays, 'o' plays
// softer, anything else rests.
struct Style {
    std::string_view name;
    float bpm;
    float padLevel;
    float bassLevel;
    float arpLevel;
    float drumLevel;
    std::string_view kick;
    std::string_view snare;
    std::string_view hat;
    std::string_view bass;
    std::string_view arp;
    Wave arpWave;
    float arpDecay;
};

// Writes notes into a stereo loop whose length is a whole number of bars.
class LoopWriter {
public:
    LoopWriter(float bpm, int bars)
        : framesPerStep_(std::lround(kRate * 60.0f / bpm / 4.0f)),
          out_{2,
               std::vector<float>(static_cast<size_t>(framesPerStep_ * kStepsPerBar * bars) * 2)} {}

    [[nodiscard]] std::int64_t StepFrame(int step) const { return step * framesPerStep_; }
    [[nodiscard]] float StepSeconds() const { return framesPerStep_ / kRate; }

    // A note of `steps` sixteenths, with an attack, a decay and a short release.
    void Note(int step, float steps, float midi, Wave wave, float level, float pan, float attack,
              float tau, float detuneCents = 0.0f) {
        float seconds = steps * StepSeconds();
        Oscillator osc(wave);
        Decay decay(tau);
        NoteShape shape(seconds, attack, std::min(0.08f, seconds * 0.5f));
        const float hz = MidiHz(midi + detuneCents / 100.0f);
        const float left = level * std::min(1.0f, 1.0f - pan);
        const float right = level * std::min(1.0f, 1.0f + pan);
        // Straight into the loop; past its end the note wraps to the start.
        const std::int64_t frames = static_cast<std::int64_t>(out_.samples.size()) / 2;
        std::int64_t at = StepFrame(step) % frames;
        for (int i = Frames(seconds); i > 0; --i) {
            float x = osc.Next(hz) * decay.Next() * shape.Next();
            out_.samples[2 * at] += x * left;
            out_.samples[2 * at + 1] += x * right;
            if (++at == frames) {
                at = 0;
            }
        }
    }

    void Hit(int step, const std::vector<float>& sample, float level, float pan) {
        MixInto(out_, sample, StepFrame(step), level, pan, true);
    }

    // Fills the loop with copies of `phrase`, a loop of fewer bars.
    void Tile(const Sound& phrase) {
        const size_t n = phrase.samples.size();
        for (size_t at = 0; n > 0 && at < out_.samples.size(); at += n) {
            size_t count = std::min(n, out_.samples.size() - at);
            std::copy_n(phrase.samples.begin(), count, out_.samples.begin() + at);
        }
    }

    [[nodiscard]] Sound Take() { return std::move(out_); }

private:
    std::int64_t framesPerStep_;
    Sound out_;
};

std::vector<float> Kick() {
    std::vector<float> s(static_cast<size_t>(Frames(0.25f)));
    Oscillator osc;
    Decay pitch(0.03f), level(0.12f);
    for (float& x : s) {
        x = osc.Next(45.0f + 90.0f * pitch.Next()) * level.Next();
    }
    return s;
}

std::vector<float> Snare(std::uint32_t seed) {
    std::vector<float> s(static_cast<size_t>(Frames(0.2f)));
    Noise noise(seed);
    Filter filter(3000.0f, 0.7f);
    Oscillator body;
    Decay rattle(0.06f), tone(0.04f);
    for (float& x : s) {
        x = 0.8f * filter.Process(noise.Next()).high * rattle.Next() +
            0.5f * body.Next(190.0f) * tone.Next();
    }
    return s;
}

std::vector<float> Hat(std::uint32_t seed) {
    std::vector<float> s(static_cast<size_t>(Frames(0.06f)));
    Noise noise(seed);
    Filter filter(6500.0f, 0.7f);
    Decay level(0.015f);
    for (float& x : s) {
        x = filter.Process(noise.Next()).high * level.Next();
    }
    return s;
}

struct Drums {
    std::vector<float> kick, snare, hat;
};

// Velocity of a pattern step: 1 for 'x', 0.55 for 'o', 0 otherwise.
float StepLevel(std::string_view pattern, int step) {
    if (pattern.empty()) {
        return 0.0f;
    }
    char c = pattern[step % pattern.size()];
    return c == 'x' ? 1.0f : (c == 'o' ? 0.55f : 0.0f);
}

// Chord tones above the root: root, third, fifth, octave.
std::array<int, 4> Tones(const Chord& c) {
    return {c.root, c.root + (c.minor ? 3 : 4), c.root + 7, c.root + 12};
}

// One pass over the chord progression, every layer but the fill.
void WritePhrase(LoopWriter& w, const Style& style, const std::vector<Chord>& progression,
                 const Drums& drums) {
    for (int bar = 0; bar < static_cast<int>(progression.size()); ++bar) {
        const auto tones = Tones(progression[bar]);
        const int first = bar * kStepsPerBar;

        // Pad: the triad two octaves above the bass, held all bar, two
        // slightly detuned voices spread left and right.
        for (int i = 0; i < 3; ++i) {
            float midi = static_cast<float>(tones[i] + 24);
            float pan = (i - 1) * 0.5f;
            w.Note(first, kStepsPerBar, midi, Wave::Warm, style.padLevel, pan - 0.2f, 0.08f, 4.0f,
                   -6.0f);
            w.Note(first, kStepsPerBar, midi, Wave::Warm, style.padLevel, pan + 0.2f, 0.08f, 4.0f,
                   6.0f);
        }

        for (int s = 0; s < kStepsPerBar; ++s) {
            const int step = first + s;
            if (float v = StepLevel(style.kick, s); v > 0.0f) {
                w.Hit(step, drums.kick, style.drumLevel * v, 0.0f);
            }
            if (float v = StepLevel(style.snare, s); v > 0.0f) {
                w.Hit(step, drums.snare, style.drumLevel * 0.6f * v, 0.1f);
            }
            if (float v = StepLevel(style.hat, s); v > 0.0f) {
                w.Hit(step, drums.hat, style.drumLevel * 0.35f * v, 0.35f);
            }
            if (float v = StepLevel(style.bass, s); v > 0.0f) {
                // Root, with the octave on the off-beats.
                int midi = tones[0] + (s % 4 == 2 ? 12 : 0);
                w.Note(step, 2.0f, static_cast<float>(midi), Wave::Saw, style.bassLevel * v, 0.0f,
                       0.004f, 0.25f);
            }
            if (float v = StepLevel(style.arp, s); v > 0.0f) {
                int midi = tones[s % 4] + 36;
                float pan = (s % 2 == 0) ? -0.4f : 0.4f;
                w.Note(step, 1.5f, static_cast<float>(midi), style.arpWave, style.arpLevel * v, pan,
                       0.003f, style.arpDecay);
            }
        }
    }
}

// The phrase is made once and repeated: it is itself a seamless loop, so
// the copies join cleanly. A snare fill then leads from the last bar back
// into the first.
Sound Render(const Style& style, const std::vector<Chord>& progression, int bars) {
    const int phraseBars = static_cast<int>(progression.size());
    const std::uint32_t seed = SeedOf(style.name);
    const Drums drums{Kick(), Snare(seed), Hat(seed + 1)};

    LoopWriter phrase(style.bpm, phraseBars);
    WritePhrase(phrase, style, progression, drums);

    LoopWriter loop(style.bpm, (bars + phraseBars - 1) / phraseBars * phraseBars);
    loop.Tile(phrase.Take());
    const int lastBar = (bars - 1) * kStepsPerBar;
    for (int s = 12; s < kStepsPerBar; ++s) {
        if (StepLevel(style.snare, s) == 0.0f) {
            loop.Hit(lastBar + s, drums.snare, style.drumLevel * (s % 2 == 0 ? 0.42f : 0.27f),
                     0.1f);
        }
    }
    Sound out = loop.Take();
    Normalise(out, 0.8f);
    return out;
}

}  // namespace

Sound MenuLoop() {
    const Style style{.name = "music_menu",
                      .bpm = 120.0f,
                      .padLevel = 0.10f,
                      .bassLevel = 0.35f,
                      .arpLevel = 0.12f,
                      .drumLevel = 0.6f,
                      .kick = "x.......x.......",
                      .snare = "........x.......",
                      .hat = "o.o.o.o.o.o.o.o.",
                      .bass = "x.......x.....o.",
                      .arp = "x...x...x...x...",
                      .arpWave = Wave::Sine,
                      .arpDecay = 0.5f};
    return Render(style, {{48, false}, {45, true}, {41, false}, {43, false}}, 8);
}

Sound PlayLoopA() {
    const Style style{.name = "music_play_1",
                      .bpm = 128.0f,
                      .padLevel = 0.06f,
                      .bassLevel = 0.4f,
                      .arpLevel = 0.1f,
                      .drumLevel = 0.9f,
                      .kick = "x...x...x...x...",
                      .snare = "....x.......x...",
                      .hat = "..x...x...x...x.",
                      .bass = "x.x.x.x.x.x.x.x.",
                      .arp = "xoooxoooxoooxooo",
                      .arpWave = Wave::Square,
                      .arpDecay = 0.12f};
    return Render(style, {{45, true}, {41, false}, {48, false}, {43, false}}, 8);
}

Sound PlayLoopB() {
    const Style style{.name = "music_play_2",
                      .bpm = 140.0f,
                      .padLevel = 0.05f,
                      .bassLevel = 0.42f,
                      .arpLevel = 0.09f,
                      .drumLevel = 0.9f,
                      .kick = "x.....x...x.....",
                      .snare = "....x.......x...",
                      .hat = "xoxoxoxoxoxoxoxo",
                      .bass = "x..x..x...x..x..",
                      .arp = "x.ox.ox.x.ox.ox.",
                      .arpWave = Wave::Saw,
                      .arpDecay = 0.1f};
    return Render(style, {{40, true}, {48, false}, {43, false}, {50, false}}, 8);
}

Sound VictoryLoop() {
    const Style style{.name = "music_victory",
                      .bpm = 120.0f,
                      .padLevel = 0.09f,
                      .bassLevel = 0.35f,
                      .arpLevel = 0.14f,
                      .drumLevel = 0.8f,
                      .kick = "x.......x.x.....",
                      .snare = "....x.......x...",
                      .hat = "x.x.x.x.x.x.x.x.",
                      .bass = "x...x...x...x...",
                      .arp = "x.x.x.x.x.x.xxxx",
                      .arpWave = Wave::Square,
                      .arpDecay = 0.2f};
    return Render(style, {{48, false}, {41, false}, {43, false}, {48, false}}, 4);
}

}  // namespace rv::music
