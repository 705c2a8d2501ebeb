/*
 * Composes and renders four looping songs from data: chords, step patterns, melody rhythms and a
 * list of sections. Render walks the sections bar by bar; WriteBar adds pad, bass and arpeggio,
 * WriteDrums the hits, and WriteMotif a melody over pairs of bars. They all mix into one
 * SongWriter, whose grid of whole-frame sixteenth steps fixes the song's length before the first
 * note. Loudness is set last, on the finished mix. The song's name seeds the drum noise and the
 * melody contours, so renaming a song changes how it sounds.
 */
#include "platform/audio/MusicLoops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

namespace rv::music {

using namespace rv::synth;

namespace {

constexpr int kStepsPerBar = 16;  // sixteenth notes in 4/4
constexpr float kTargetLufs = -16.0f;
constexpr float kCeiling = 0.80f;  // sample peak, about -1.9 dBFS, below -1 dBTP

// One bar's chord: MIDI root in the bass octave, minor or major.
struct Chord {
    // The parts are placed relative to this: pad two octaves up, arpeggio two or three, and a
    // second bass voice one octave down.
    int root;
    bool minor;
};

// Layers a section plays.
enum Layer : unsigned {
    // One bit each, so a section combines them with | and drops one with & ~.
    kPad = 1,
    kBass = 2,
    kArp = 4,
    kLead = 8,
    kKick = 16,
    kSnare = 32,
    kHat = 64,
    kCrash = 128,
};
// The crash is left out here; it sounds once at a section's start and not from a pattern.
constexpr unsigned kDrums = kKick | kSnare | kHat;
constexpr unsigned kAll = kPad | kBass | kArp | kLead | kDrums | kCrash;

// A stretch of the song. Chords repeat to fill its bars; `busy` picks the
// fuller drum and bass patterns; `motif` the melody (-1: none); a fill on the
// last bar leads into the next section.
struct Section {
    int bars;
    // Must not be empty: bars pick their chord modulo this size. Four chords over 8 bars play
    // twice, over 6 bars one and a half times.
    std::vector<Chord> chords;
    unsigned layers;
    bool busy = false;
    // Indexes Song::rhythms, so 0 or 1 when set. It is heard only if layers also holds kLead.
    int motif = -1;
    bool fill = false;
};

// One bar of sixteenth steps: 'x' plays, 'o' plays softer, anything else rests.
struct Patterns {
    std::string_view kick, snare, hat, bass, arp;
};

// Section::busy chooses between the calm and busy patterns, and Section::motif picks one of the
// rhythms. The levels are linear factors per part, balanced against each other; MasterLoudness
// sets the overall loudness afterwards. The views must point at text that outlives the song, as
// string literals do.
struct Song {
    std::string_view name;
    float bpm;
    int tonic;  // MIDI of the key's tonic in the melody's octave
    bool minor;
    Wave lead, arp, bass;
    float padLevel, bassLevel, arpLevel, leadLevel, drumLevel;
    Patterns calm, busy;
    // Two-bar rhythms of the melody's motifs: 'x' starts a note, '-' holds it,
    // anything else rests.
    std::array<std::string_view, 2> rhythms;
    std::vector<Section> sections;
};

// The step wraps at the pattern's length, so a shorter pattern repeats within the bar. An empty
// pattern is a silent part and must return before the modulo, which would divide by zero.
float StepLevel(std::string_view pattern, int step) {
    if (pattern.empty()) {
        return 0.0f;
    }
    char c = pattern[static_cast<size_t>(step) % pattern.size()];
    return c == 'x' ? 1.0f : (c == 'o' ? 0.55f : 0.0f);
}

// Root, third and fifth in semitones: {45, true} gives 45, 48, 52, and {41, false} gives 41, 45,
// 48.
std::array<int, 3> Triad(const Chord& c) {
    return {c.root, c.root + (c.minor ? 3 : 4), c.root + 7};
}

bool IsChordTone(int midi, const Chord& c) {
    for (int t : Triad(c)) {
        // Octaves don't matter here. % keeps the sign in C++, so 12 is added and the remainder
        // taken again: 40 against 45 gives -5, then 7, not a match.
        if (((midi - t) % 12 + 12) % 12 == 0) {
            return true;
        }
    }
    return false;
}

// Writes notes and hits into a stereo song. Notes ringing past the end carry
// on over the start, so the song loops without a seam. Each distinct note is
// rendered once and mixed in wherever it recurs.
class SongWriter {
public:
    // A step is rounded to whole frames once and the length is built from that, so steps never
    // drift against the loop point. framesPerStep_ is declared before out_ and must stay so,
    // because out_'s size is computed from it. The factor 2 is for interleaved stereo.
    SongWriter(float bpm, int bars)
        : framesPerStep_(std::lround(kRate * 60.0f / bpm / 4.0f)),
          out_{2,
               std::vector<float>(static_cast<size_t>(framesPerStep_ * kStepsPerBar * bars) * 2)} {}

    [[nodiscard]] std::int64_t StepFrame(int step) const { return step * framesPerStep_; }
    // Taken from the rounded step, not from the bpm, so note lengths agree with the grid.
    [[nodiscard]] float StepSeconds() const { return static_cast<float>(framesPerStep_) / kRate; }

    // Step and length are in sixteenths, and detuning is folded into the pitch: 7 cents adds 0.07
    // of a semitone. Level and pan are applied while mixing and are not part of the key, so an
    // accent or a pan change reuses the rendered note.
    void Note(float step, float steps, float midi, Wave wave, float level, float pan, float attack,
              float tau, float detuneCents = 0.0f) {
        const std::vector<float>& shape =
            Rendered(NoteKey{wave, midi + detuneCents / 100.0f, steps, attack, tau});
        MixInto(out_, shape, std::lround(step * static_cast<float>(framesPerStep_)), level, pan,
                true);
    }

    void Hit(int step, const std::vector<float>& sample, float level, float pan) {
        MixInto(out_, sample, StepFrame(step), level, pan, true);
    }

    // Moves the buffer out, so nothing may be written afterwards.
    [[nodiscard]] Sound Take() { return std::move(out_); }

private:
    using NoteKey = std::tuple<Wave, float, float, float, float>;

    // Keys compare their floats exactly, which works because recurring notes are computed from the
    // same values. The returned reference survives later insertions, since std::map does not move
    // its elements.
    const std::vector<float>& Rendered(const NoteKey& key) {
        auto it = notes_.find(key);
        if (it != notes_.end()) {
            return it->second;
        }
        const auto [wave, midi, steps, attack, tau] = key;
        const float seconds = steps * StepSeconds();
        Oscillator osc(wave);
        Decay decay(tau);
        // The last argument is 0.08 s, or half the note when the note is shorter than 0.16 s, so
        // it cannot outgrow a short note.
        NoteShape shape(seconds, attack, std::min(0.08f, seconds * 0.5f));
        const float hz = MidiHz(midi);
        std::vector<float> s(static_cast<size_t>(Frames(seconds)));
        for (float& x : s) {
            x = osc.Next(hz) * decay.Next() * shape.Next();
        }
        return notes_.emplace(key, std::move(s)).first->second;
    }

    std::int64_t framesPerStep_;
    Sound out_;
    std::map<NoteKey, std::vector<float>> notes_;
};

std::vector<float> Kick() {
    std::vector<float> s(static_cast<size_t>(Frames(0.3f)));
    Oscillator osc;
    Decay pitch(0.035f), level(0.14f);
    for (float& x : s) {
        // The pitch drops quickly towards 48 Hz while the level fades more slowly, which makes the
        // thump.
        x = osc.Next(48.0f + 100.0f * pitch.Next()) * level.Next();
    }
    return s;
}

std::vector<float> Snare(std::uint32_t seed) {
    std::vector<float> s(static_cast<size_t>(Frames(0.22f)));
    Noise noise(seed);
    Filter filter(2500.0f, 0.7f);
    Oscillator body;
    Decay rattle(0.07f), tone(0.04f);
    for (float& x : s) {
        // High-passed noise for the rattle plus a 185 Hz tone for the drum's body; the tone dies
        // away sooner.
        x = 0.8f * filter.Process(noise.Next()).high * rattle.Next() +
            0.5f * body.Next(185.0f) * tone.Next();
    }
    return s;
}

// Also makes the open hat and the crash: the same filtered noise, told apart by seed, length and
// decay.
std::vector<float> Hat(std::uint32_t seed, float seconds, float tau) {
    std::vector<float> s(static_cast<size_t>(Frames(seconds)));
    Noise noise(seed);
    Filter filter(6500.0f, 0.7f);
    Decay level(tau);
    for (float& x : s) {
        x = filter.Process(noise.Next()).high * level.Next();
    }
    return s;
}

struct Drums {
    std::vector<float> kick, snare, hat, openHat, crash;
};

// Neighbouring seeds keep the noises from being copies of each other. Render starts the motif
// seeds at +11, clear of these.
Drums MakeDrums(std::uint32_t seed) {
    return {Kick(), Snare(seed), Hat(seed + 1, 0.06f, 0.015f), Hat(seed + 2, 0.25f, 0.08f),
            Hat(seed + 3, 1.6f, 0.5f)};
}

// MIDI of a scale degree counted from the tonic (7 per octave).
int DegreeMidi(const Song& song, int degree) {
    static constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
    static constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};
    const auto& scale = song.minor ? kMinor : kMajor;
    // Rounds down for negative degrees too, where plain division would round towards zero: -1
    // gives octave -1 and scale index 6, the seventh below the tonic. In A minor with tonic 69,
    // degree 9 gives 69 + 12 + 3 = 84.
    const int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    return song.tonic + 12 * octave + scale[static_cast<size_t>(degree - 7 * octave)];
}

// A motif: its rhythm as (step, length) pairs and a contour in scale degrees.
struct Motif {
    // Runs parallel to degrees: entry i of both describes the same note.
    std::vector<std::pair<int, int>> notes;
    std::vector<int> degrees;
};

Motif MakeMotif(std::string_view rhythm, std::uint32_t seed) {
    Motif m;
    for (int i = 0; i < static_cast<int>(rhythm.size()); ++i) {
        if (rhythm[static_cast<size_t>(i)] != 'x') {
            continue;
        }
        int length = 1;
        // Counts the dashes after the 'x': "x---x-x-" yields (0, 4), (4, 2), (6, 2). The outer
        // loop then passes over those dashes, as they start no note.
        for (size_t at = static_cast<size_t>(i) + 1; at < rhythm.size() && rhythm[at] == '-';
             ++at) {
            ++length;
        }
        m.notes.emplace_back(i, length);
    }
    // Mostly steps, now and then a leap, kept inside a tenth above the tonic.
    Noise noise(seed);
    static constexpr std::array<int, 8> kMoves{-2, -1, -1, 1, 1, 2, 0, 3};
    int degree = noise.Index(2) == 0 ? 2 : 4;
    for (size_t i = 0; i < m.notes.size(); ++i) {
        m.degrees.push_back(degree);
        degree += kMoves[static_cast<size_t>(noise.Index(8))] * (noise.Index(5) == 0 ? -1 : 1);
        // Reflects at both ends of 0 to 9: -2 becomes 2 and 11 becomes 7. Moves are at most 3, so
        // one reflection is enough.
        degree = degree < 0 ? -degree : (degree > 9 ? 18 - degree : degree);
    }
    return m;
}

// Nearest chord tone to `midi` (ties go up), for notes on strong beats.
int SnapToChord(int midi, const Chord& chord) {
    // Trying midi + d first is what sends ties up: 69 over G major lies two from both 67 and 71
    // and becomes 71. Neighbouring tones of a triad are at most 5 semitones apart, so a match
    // comes by d = 2.
    for (int d = 0; d < 6; ++d) {
        if (IsChordTone(midi + d, chord)) {
            return midi + d;
        }
        if (IsChordTone(midi - d, chord)) {
            return midi - d;
        }
    }
    return midi;
}

// Plays the motif over two bars at `firstStep`. An answering phrase ends on
// the chord's root instead of where the motif goes.
void WriteMotif(SongWriter& w, const Song& song, const Motif& motif, int firstStep,
                const Chord& barA, const Chord& barB, bool answer) {
    for (size_t i = 0; i < motif.notes.size(); ++i) {
        const auto [at, length] = motif.notes[i];
        // Motif steps run from 0 to 31, and the second half belongs to the second bar's chord.
        const Chord& chord = at < kStepsPerBar ? barA : barB;
        int midi = DegreeMidi(song, motif.degrees[i]);
        const bool last = i + 1 == motif.notes.size();
        if (answer && last) {
            // Moves the bass root by whole octaves to between 5 below and 6 above the tonic: tonic
            // 69 and root 43 give 43 + 12 * 2 = 67. The division relies on the tonic not lying far
            // below the root.
            midi = chord.root + 12 * ((song.tonic - chord.root + 6) / 12);
        } else if (at % 4 == 0) {
            // Notes on a beat are pulled into the chord; those between beats keep their scale
            // degree and pass through.
            midi = SnapToChord(midi, chord);
        }
        const float accent = at % 4 == 0 ? 1.0f : 0.8f;
        // Slightly short of the written length, so that a repeated note is heard as a new one.
        const float steps = static_cast<float>(length) * 0.95f;
        const float level = song.leadLevel * accent;
        const float step = static_cast<float>(firstStep + at);
        const auto m = static_cast<float>(midi);
        // Two copies, 4 cents flat and 4 sharp, sit a little left and right and thicken the line.
        w.Note(step, steps, m, song.lead, level, -0.1f, 0.01f, 0.7f, -4.0f);
        w.Note(step, steps, m, song.lead, level, 0.1f, 0.01f, 0.7f, 4.0f);
        // A dotted-eighth echo on the other side gives the line some room.
        w.Note(step + 3.0f, steps, m, song.lead, level * 0.3f, 0.6f, 0.01f, 0.5f);
    }
}

// `bar` counts within the section and `first` is the bar's first step in the whole song. A fill
// takes the second half of a section's last bar.
void WriteDrums(SongWriter& w, const Song& song, const Section& section, const Drums& drums,
                int bar, int first, bool lastBar) {
    const Patterns& p = section.busy ? song.busy : song.calm;
    const float level = song.drumLevel;
    const bool fill = section.fill && lastBar;
    for (int s = 0; s < kStepsPerBar; ++s) {
        const int step = first + s;
        const bool inFill = fill && s >= 8;
        if (section.layers & kKick) {
            // In a fill the kick drops out for the last beat, leaving it to the snare roll.
            if (float v = StepLevel(p.kick, s); v > 0.0f && !(inFill && s >= 12)) {
                w.Hit(step, drums.kick, level * v, 0.0f);
            }
        }
        if (section.layers & kSnare) {
            if (inFill) {
                // The roll hits on all eight steps and swells from 0.25 at step 8 to 0.60 at step
                // 15, ignoring the snare pattern.
                w.Hit(step, drums.snare, level * (0.25f + 0.05f * static_cast<float>(s - 8)), 0.1f);
            } else if (float v = StepLevel(p.snare, s); v > 0.0f) {
                w.Hit(step, drums.snare, level * 0.6f * v, 0.1f);
            }
        }
        if (section.layers & kHat) {
            if (float v = StepLevel(p.hat, s); v > 0.0f) {
                // Steps 6 and 14, the off-beats before beats 3 and 1, ring open if the hat pattern
                // plays there.
                const bool open = section.busy && s % 8 == 6;
                w.Hit(step, open ? drums.openHat : drums.hat, level * (open ? 0.2f : 0.33f) * v,
                      0.35f);
            }
        }
    }
    if ((section.layers & kCrash) && bar == 0) {
        w.Hit(first, drums.crash, level * 0.22f, -0.3f);
    }
}

void WriteBar(SongWriter& w, const Song& song, const Section& section, const Chord& chord,
              const Chord& next, int first) {
    const auto tones = Triad(chord);
    if (section.layers & kPad) {
        // The triad two octaves up, held all bar, in detuned pairs spread wide.
        for (int i = 0; i < 3; ++i) {
            const auto midi = static_cast<float>(tones[static_cast<size_t>(i)] + 24);
            // The three tones sit at -0.5, 0 and 0.5, and their detuned copies 0.2 to either side,
            // so the pad reaches out to 0.7.
            const float pan = static_cast<float>(i - 1) * 0.5f;
            w.Note(static_cast<float>(first), kStepsPerBar, midi, Wave::Warm, song.padLevel,
                   pan - 0.2f, 0.15f, 4.0f, -7.0f);
            w.Note(static_cast<float>(first), kStepsPerBar, midi, Wave::Warm, song.padLevel,
                   pan + 0.2f, 0.15f, 4.0f, 7.0f);
        }
    }
    const Patterns& p = section.busy ? song.busy : song.calm;
    for (int s = 0; s < kStepsPerBar; ++s) {
        const auto step = static_cast<float>(first + s);
        if (section.layers & kBass) {
            if (float v = StepLevel(p.bass, s); v > 0.0f) {
                // The off-beat eighth of each beat jumps up an octave.
                int midi = tones[0] + (s % 4 == 2 ? 12 : 0);
                // The last note of the bar walks towards the next chord.
                if (s == 14 && next.root != chord.root) {
                    // Comes in from the current chord's side, a whole tone away: from 45 to 41 it
                    // plays 43, from 41 to 48 it plays 46. This replaces the octave jump that step
                    // 14 would get.
                    midi = next.root + (next.root > chord.root ? -2 : 2);
                }
                w.Note(step, 1.8f, static_cast<float>(midi), song.bass, song.bassLevel * v, 0.0f,
                       0.004f, 0.3f);
                // A sine an octave lower at half level gives the bass weight whichever wave the
                // song uses.
                w.Note(step, 1.8f, static_cast<float>(midi - 12), Wave::Sine,
                       song.bassLevel * 0.5f * v, 0.0f, 0.004f, 0.3f);
            }
        }
        if (section.layers & kArp) {
            if (float v = StepLevel(p.arp, s); v > 0.0f) {
                static constexpr std::array<int, 4> kOrder{0, 1, 2, 1};
                // Each beat runs root, third, fifth, third, and every second beat does so an
                // octave higher: {45, true} gives 69, 72, 76, 72, then 81, 84, 88, 84. The step
                // picks the tone, so a rest skips a tone without shifting the rest.
                const int midi = tones[static_cast<size_t>(kOrder[static_cast<size_t>(s % 4)])] +
                                 (s % 8 >= 4 ? 36 : 24);
                const float pan = (s % 2 == 0) ? -0.45f : 0.45f;
                w.Note(step, 1.5f, static_cast<float>(midi), song.arp, song.arpLevel * v, pan,
                       0.003f, 0.15f);
            }
        }
    }
}

// Sizes the song's buffer, so it must count the same bars Render walks.
int TotalBars(const Song& song) {
    int bars = 0;
    for (const Section& s : song.sections) {
        bars += s.bars;
    }
    return bars;
}

Sound Render(const Song& song) {
    const std::uint32_t seed = SeedOf(song.name);
    const Drums drums = MakeDrums(seed);
    const std::array<Motif, 2> motifs{MakeMotif(song.rhythms[0], seed + 11),
                                      MakeMotif(song.rhythms[1], seed + 12)};
    const int total = TotalBars(song);
    SongWriter w(song.bpm, total);
    int bar = 0;
    for (const Section& section : song.sections) {
        // Counts from the section's start, so each section opens on its first chord.
        const auto chordOf = [&](int b) {
            return section.chords[static_cast<size_t>(b) % section.chords.size()];
        };
        for (int b = 0; b < section.bars; ++b) {
            const int first = (bar + b) * kStepsPerBar;
            const bool lastBar = b + 1 == section.bars;
            // On the last bar the look-ahead wraps to this section's first chord.
            const Chord next = lastBar ? chordOf(0) : chordOf(b + 1);
            WriteBar(w, song, section, chordOf(b), next, first);
            WriteDrums(w, song, section, drums, b, first, lastBar);
            // A motif fills two bars, so it starts on even bars and only if the section has a bar
            // left for its second half.
            if ((section.layers & kLead) && section.motif >= 0 && b % 2 == 0 &&
                b + 1 < section.bars) {
                // Call and answer: every second phrase resolves.
                const bool answer = (b / 2) % 2 == 1;
                WriteMotif(w, song, motifs[static_cast<size_t>(section.motif)], first, chordOf(b),
                           chordOf(b + 1), answer);
            }
        }
        bar += section.bars;
    }
    Sound out = w.Take();
    // Runs after the last bar, when tails carried over the end are already mixed into the start.
    MasterLoudness(out, kTargetLufs, kCeiling);
    return out;
}

}  // namespace

// Must round the step exactly as SongWriter does, or the result would differ from the rendered
// length. 32 bars at 120 bpm come to about 64 s.
float SongSeconds(float bpm, int bars) {
    const auto framesPerStep = std::lround(kRate * 60.0f / bpm / 4.0f);
    return static_cast<float>(framesPerStep * kStepsPerBar * bars) / kRate;
}

// The four songs. Chord roots: C 48, D 50, E 40, F 41, G 43, A 45, B 47, Bb 46.

Sound MenuLoop() {
    // F, D minor, Bb, C: the last chord leads back to F, both between rounds and where the song
    // loops.
    const std::vector<Chord> verse{{41, false}, {38, true}, {46, false}, {48, false}};
    const std::vector<Chord> chorus{{38, true}, {46, false}, {41, false}, {48, false}};
    // 28 bars, about 67 s. The last section drops the snare and the melody, which brings the song
    // back down towards its sparse opening.
    const Song song{
        .name = "music_menu",
        .bpm = 100.0f,
        .tonic = 65,
        .minor = false,
        .lead = Wave::Warm,
        .arp = Wave::Sine,
        .bass = Wave::Warm,
        .padLevel = 0.09f,
        .bassLevel = 0.35f,
        .arpLevel = 0.12f,
        .leadLevel = 0.2f,
        .drumLevel = 0.55f,
        .calm = {"x.......x.......", "", "o.o.o.o.o.o.o.o.", "x.......x.....o.",
                 "x...x...x...x..."},
        .busy = {"x.......x.x.....", "....x.......x...", "o.x.o.x.o.x.o.x.", "x..x....x..x..o.",
                 "x.x.x.x.x.x.x.x."},
        .rhythms = {"x---x-x-x---x---x---x-x-x-----..", "x-x-x---x-x-x---x---x---x-------"},
        .sections = {{4, verse, kPad | kArp | kHat},
                     {8, verse, kPad | kBass | kArp | kLead | kKick | kHat, false, 0, true},
                     {8, chorus, kAll, true, 1, true},
                     {4, verse, kAll, true, 0},
                     {4, verse, kPad | kBass | kArp | kHat | kKick, false, -1, true}}};
    return Render(song);
}

Sound PlayLoopA() {
    // A minor, F, C, G; the chorus climbs F, G and rests on A minor for two bars.
    const std::vector<Chord> verse{{45, true}, {41, false}, {48, false}, {43, false}};
    const std::vector<Chord> chorus{{41, false}, {43, false}, {45, true}, {45, true}};
    // 36 bars, about 67.5 s. The fourth section has neither bass nor drums, so the full section
    // after it lands harder.
    const Song song{
        .name = "music_play_1",
        .bpm = 128.0f,
        .tonic = 69,
        .minor = true,
        .lead = Wave::Square,
        .arp = Wave::Square,
        .bass = Wave::Saw,
        .padLevel = 0.05f,
        .bassLevel = 0.38f,
        .arpLevel = 0.08f,
        .leadLevel = 0.13f,
        .drumLevel = 0.9f,
        .calm = {"x...x...x...x...", "....x.......x...", "..x...x...x...x.", "x.x.x.x.x.x.x.x.",
                 "xoooxoooxoooxooo"},
        .busy = {"x...x...x...x.x.", "....x.......x..o", "x.xox.xox.xox.xo", "x.xox.x.x.xox.x.",
                 "xoxoxoxoxoxoxoxo"},
        .rhythms = {"x-x-x---x-x-x---x-x-x-x-x-------", "x---x---x-x-x---x---x---x-x-x---"},
        .sections = {{4, verse, kBass | kArp | kKick | kHat, false, -1, true},
                     {8, verse, kAll & ~kCrash, false, 0, true},
                     {8, chorus, kAll, true, 1, true},
                     {4, verse, kPad | kArp | kLead, false, 1},
                     {8, verse, kAll, true, 0, true},
                     {4, chorus, kBass | kDrums | kArp | kCrash, true, -1, true}}};
    return Render(song);
}

Sound PlayLoopB() {
    const std::vector<Chord> verse{{40, true}, {45, true}, {48, false}, {47, false}};
    const std::vector<Chord> chorus{{48, false}, {50, false}, {40, true}, {40, true}};
    // Used once, for 4 bars; its two closing bars of B lead on into the chorus on C.
    const std::vector<Chord> bridge{{45, true}, {48, false}, {47, false}, {47, false}};
    // 40 bars, about 69 s. It ends on a full chorus and falls straight back to the bare opening of
    // bass, drums and arpeggio.
    const Song song{
        .name = "music_play_2",
        .bpm = 140.0f,
        .tonic = 64,
        .minor = true,
        .lead = Wave::Saw,
        .arp = Wave::Saw,
        .bass = Wave::Saw,
        .padLevel = 0.05f,
        .bassLevel = 0.4f,
        .arpLevel = 0.07f,
        .leadLevel = 0.11f,
        .drumLevel = 0.9f,
        .calm = {"x.....x...x.....", "....x.......x...", "xoxoxoxoxoxoxoxo", "x..x..x...x..x..",
                 "x.ox.ox.x.ox.ox."},
        .busy = {"x.....x...x...x.", "....x.......x.x.", "xoxoxoxoxoxoxoxo", "x.xx.xx.x.xx.xx.",
                 "xoxxoxxoxoxxoxxo"},
        .rhythms = {"x-x-x-x-x---x---x-x-x-x-x-------", "x---x-x---x-x---x-x-x---x-------"},
        .sections = {{4, verse, kBass | kKick | kHat | kArp, false, -1, true},
                     {8, verse, kAll & ~kCrash, false, 0, true},
                     {8, chorus, kAll, true, 1, true},
                     {8, verse, kAll, true, 0, true},
                     {4, bridge, kPad | kBass | kArp | kLead | kHat, false, 1, true},
                     {8, chorus, kAll, true, 1, true}}};
    return Render(song);
}

Sound VictoryLoop() {
    const std::vector<Chord> verse{{48, false}, {41, false}, {43, false}, {48, false}};
    const std::vector<Chord> chorus{{45, true}, {41, false}, {48, false}, {43, false}};
    // 32 bars, about 64 s. The 2-bar opening plays just C and F; the 6-bar close runs through the
    // four chords and then C and F again, so the loop returns to C from F.
    const Song song{
        .name = "music_victory",
        .bpm = 120.0f,
        .tonic = 72,
        .minor = false,
        .lead = Wave::Square,
        .arp = Wave::Square,
        .bass = Wave::Warm,
        .padLevel = 0.08f,
        .bassLevel = 0.35f,
        .arpLevel = 0.1f,
        .leadLevel = 0.14f,
        .drumLevel = 0.8f,
        .calm = {"x.......x.x.....", "....x.......x...", "x.x.x.x.x.x.x.x.", "x...x...x...x...",
                 "x.x.x.x.x.x.xxxx"},
        .busy = {"x...x...x.x.x...", "....x.......x.xx", "xoxoxoxoxoxoxoxo", "x.x.x.x.x.x.x.x.",
                 "xxxxxxxxxxxxxxxx"},
        .rhythms = {"x-x-x-x-x-------x-x-x-x-x-------", "x---x---x---x-x-x---x---x-------"},
        .sections = {{2, verse, kPad | kDrums | kCrash, true, -1, true},
                     {8, verse, kAll, false, 0, true},
                     {8, chorus, kAll, true, 1, true},
                     {8, verse, kAll, true, 0, true},
                     {6, verse, kPad | kBass | kArp | kHat | kKick, false, -1, true}}};
    return Render(song);
}

}  // namespace rv::music
