/*
 * Synthesises short clips from a few building blocks: a decaying struck sine with a noise click,
 * steady tones, gliding tones and band-passed noise. A recipe mixes these into a silent buffer, or
 * writes the samples directly, and returns an Effect at its raw level with its end not yet faded.
 * Levels inside a recipe therefore matter relative to one another; Finish sets the final loudness
 * and then fades the end. Oscillators, filters, decays and noise are created inside the call, so
 * no sound state carries over from one effect to the next.
 */
#include "platform/audio/SoundEffects.h"

#include <algorithm>
#include <cmath>

namespace rv::sfx {

using namespace rv::synth;

namespace {

float TimeOf(size_t frame) {
    return static_cast<float>(frame) / kRate;
}

// A struck body: a sine whose pitch falls quickly after the strike, plus a
// low-passed noise click for the contact.
struct Strike {
    float seconds = 0.3f;
    float hz = 150.0f;
    float pitchDrop = 1.0f;  // extra pitch at the strike, as a multiple of hz
    float pitchTau = 0.015f;
    float bodyTau = 0.07f;
    float click = 1.0f;
    float clickTau = 0.005f;
    float clickCutoff = 2500.0f;
};

// The pitch starts at hz * (1 + pitchDrop) and settles at hz: with 150 Hz and a drop of 1.2 it
// falls from about 330 Hz to 150 Hz. Pitch, body and click have separate decays, so the contact
// noise can be gone while the body still rings.
Sound Thump(const Strike& strike, std::uint32_t seed) {
    Sound out = Silence(strike.seconds);
    Noise noise(seed);
    Filter filter(strike.clickCutoff, 0.7f);
    Oscillator osc;
    Decay pitch(strike.pitchTau), body(strike.bodyTau), click(strike.clickTau);
    for (float& x : out.samples) {
        float hz = strike.hz * (1.0f + strike.pitchDrop * pitch.Next());
        float tone = osc.Next(hz) * body.Next();
        float contact = filter.Process(noise.Next()).low * click.Next();
        x = tone + 3.0f * strike.click * contact;
    }
    return out;
}

// Adds a tone that decays with `tau` from `start` seconds.
void AddTone(Sound& out, float start, float seconds, float hz, Wave wave, float level, float tau,
             float attack = 0.002f) {
    std::vector<float> tone(static_cast<size_t>(Frames(seconds)));
    Oscillator osc(wave);
    Decay decay(tau);
    // The release is 0.03 s, or 30% of the length for notes shorter than 0.1 s: a 0.06 s tick gets
    // 0.018 s, not half its length.
    NoteShape shape(seconds, attack, std::min(0.03f, seconds * 0.3f));
    for (float& x : tone) {
        x = osc.Next(hz) * decay.Next() * shape.Next();
    }
    MixInto(out, tone, Frames(start), level);
}

// A tone gliding exponentially from `fromHz` to `toHz`.
void AddGlide(Sound& out, float start, float seconds, float fromHz, float toHz, Wave wave,
              float level, float tau) {
    std::vector<float> tone(static_cast<size_t>(Frames(seconds)));
    Oscillator osc(wave);
    Decay decay(tau);
    NoteShape shape(seconds, 0.003f, 0.01f);
    // Exponential glide: the same ratio every sample.
    const float ratio = std::pow(toHz / fromHz, 1.0f / std::max<float>(1.0f, tone.size()));
    float hz = fromHz;
    for (float& x : tone) {
        x = osc.Next(hz) * decay.Next() * shape.Next();
        // From 300 to 900 Hz in 0.08 s is 3528 frames, so the ratio is 3^(1/3528), about 1.00031 a
        // frame. Both frequencies must be above zero for this to work.
        hz *= ratio;
    }
    MixInto(out, tone, Frames(start), level);
}

// Band-passed noise whose centre rises and falls once; the level peaks at
// `peakAt` (0..1 of the length).
Sound Air(float seconds, float lowHz, float highHz, float q, float peakAt, std::uint32_t seed) {
    Sound out = Silence(seconds);
    Noise noise(seed);
    Filter filter;
    // Bends time so that s reaches 0.5, the top of the sine, at peakAt: for 0.4 the exponent is ln
    // 0.5 / ln 0.4 = 0.756, and 0.4^0.756 = 0.5. The clamp keeps peakAt off 1, where the division
    // would be by zero, and off 0, where the exponent would vanish and flatten the curve.
    const float warp = std::log(0.5f) / std::log(std::clamp(peakAt, 0.05f, 0.95f));
    for (size_t i = 0; i < out.samples.size(); ++i) {
        float s = std::pow(TimeOf(i) / seconds, warp);
        float shape = Sine(s * 0.5f);  // sin(pi s): 0 -> 1 -> 0
        // Centre and level follow the same squared curve, so the air is brightest when it is
        // loudest. With 400 to 2600 Hz and shape 0.707, the square is 0.5 and the centre is 1500
        // Hz at half level.
        float fc = lowHz + (highHz - lowHz) * shape * shape;
        out.samples[i] = filter.Process(noise.Next(), fc, q).band * shape * shape;
    }
    return out;
}

// A short burst of band-passed noise, the unit of claps and crackles.
std::vector<float> Burst(Noise& noise, float seconds, float centreHz, float q, float tau) {
    // The caller's noise runs on from burst to burst, so repeated bursts differ; drawing more or
    // fewer values changes the ones that follow.
    std::vector<float> burst(static_cast<size_t>(Frames(seconds)));
    Filter filter(centreHz, q);
    Decay decay(tau);
    for (size_t i = 0; i < burst.size(); ++i) {
        float attack = std::min(1.0f, TimeOf(i) / 0.001f);
        burst[i] = filter.Process(noise.Next()).band * decay.Next() * attack;
    }
    return burst;
}

// Every effect is made equally loud by its loudest 400 ms (momentary
// loudness), about as loud as the songs' integrated level, so they stand
// out over the play mix; footsteps, heard all the time and from several
// enemies at once, sit lower. True peaks stay under -1.5 dBTP, so mixed and
// resampled they stay under -1 dBFS like the songs. A sharp knock is limited
// by at most 6 dB and otherwise left a little quieter.
constexpr double kEffectLufs = -16;
// Added to the common target, so footsteps are levelled to -22 LUFS.
constexpr double kFootstepLu = -6;
constexpr double kEffectTruePeak = -1.5;
constexpr double kMaxLimitDb = 6;

// Fades the end `fade` seconds; `levelLu` is the loudness against the others.
Effect Unfinished(Sound sound, float fade = 0.01f, double levelLu = 0) {
    return Effect{std::move(sound), fade, levelLu};
}

}  // namespace

Effect BallHit(int variant) {
    static const Strike strikes[] = {
        {.seconds = 0.3f, .hz = 150.0f, .pitchDrop = 1.2f, .bodyTau = 0.07f, .click = 1.0f},
        {.seconds = 0.25f,
         .hz = 190.0f,
         .pitchDrop = 0.9f,
         .bodyTau = 0.05f,
         .click = 1.3f,
         .clickCutoff = 3500.0f},
        {.seconds = 0.35f,
         .hz = 120.0f,
         .pitchDrop = 1.5f,
         .bodyTau = 0.09f,
         .click = 0.8f,
         .clickCutoff = 1800.0f},
    };
    // Out-of-range variants take the nearest end: -1 plays as 0 and 7 as 2. This also keeps the
    // index inside the table.
    int v = std::clamp(variant, 0, 2);
    return Unfinished(Thump(strikes[v], SeedOf("ball_hit") + v));
}

Effect BodyHit() {
    Strike strike{.seconds = 0.3f,
                  .hz = 85.0f,
                  .pitchDrop = 1.0f,
                  .pitchTau = 0.02f,
                  .bodyTau = 0.06f,
                  .click = 1.6f,
                  .clickTau = 0.012f,
                  .clickCutoff = 1100.0f};
    return Unfinished(Thump(strike, SeedOf("body_hit")));
}

Effect BoxHit() {
    // A wooden knock: a few short modes over a contact click.
    Strike strike{.seconds = 0.3f,
                  .hz = 210.0f,
                  .pitchDrop = 0.3f,
                  .bodyTau = 0.05f,
                  .click = 1.2f,
                  .clickTau = 0.004f,
                  .clickCutoff = 4000.0f};
    Sound out = Thump(strike, SeedOf("box_hit"));
    // The higher the mode, the quieter and shorter it is (decays of 45, 25 and 12 ms), so the
    // knock starts bright and darkens as it rings.
    AddTone(out, 0.0f, 0.2f, 420.0f, Wave::Sine, 0.6f, 0.045f);
    AddTone(out, 0.0f, 0.15f, 1130.0f, Wave::Sine, 0.3f, 0.025f);
    AddTone(out, 0.0f, 0.1f, 2050.0f, Wave::Sine, 0.15f, 0.012f);
    return Unfinished(std::move(out));
}

Effect Throw(int variant) {
    int v = std::clamp(variant, 0, 1);
    Sound out = v == 0 ? Air(0.35f, 400.0f, 2600.0f, 1.8f, 0.4f, SeedOf("throw_1"))
                       : Air(0.45f, 300.0f, 1800.0f, 2.2f, 0.5f, SeedOf("throw_2"));
    return Unfinished(std::move(out));
}

Effect Whoosh() {
    return Unfinished(Air(0.7f, 250.0f, 1500.0f, 1.2f, 0.5f, SeedOf("whoosh")));
}

Effect Push(int variant) {
    int v = std::clamp(variant, 0, 1);
    Sound out = Air(0.25f, 500.0f, 3000.0f, 1.5f, 0.35f, SeedOf("push") + v);
    Strike slap{.seconds = 0.2f,
                .hz = v == 0 ? 180.0f : 150.0f,
                .pitchDrop = 0.5f,
                .bodyTau = 0.03f,
                .click = 2.0f,
                .clickTau = 0.008f,
                .clickCutoff = 3000.0f};
    Sound hit = Thump(slap, SeedOf("push_slap") + v);
    // The swish peaks at 0.35 * 0.25 s, about 0.088 s, so a slap placed at 0.08 s lands on its
    // crest. Moving one without the other pulls them apart.
    MixInto(out, hit.samples, Frames(0.08f), 0.6f);
    return Unfinished(std::move(out));
}

Effect Pickup() {
    Sound out = Silence(0.2f);
    AddGlide(out, 0.0f, 0.08f, 300.0f, 900.0f, Wave::Warm, 0.6f, 0.05f);
    Strike grip{.seconds = 0.15f,
                .hz = 130.0f,
                .pitchDrop = 0.6f,
                .bodyTau = 0.03f,
                .click = 1.0f,
                .clickTau = 0.006f};
    MixInto(out, Thump(grip, SeedOf("pickup")).samples, Frames(0.05f), 0.8f);
    return Unfinished(std::move(out));
}

Effect Footstep(int variant) {
    int v = std::clamp(variant, 0, 3);
    static const float hz[] = {75.0f, 90.0f, 68.0f, 82.0f};
    static const float cutoff[] = {700.0f, 950.0f, 600.0f, 1100.0f};
    Strike strike{.seconds = 0.14f,
                  .hz = hz[v],
                  .pitchDrop = 0.4f,
                  .bodyTau = 0.02f,
                  .click = 1.8f,
                  .clickTau = 0.02f,
                  .clickCutoff = cutoff[v]};
    Sound out = Thump(strike, SeedOf("footstep") + v);
    // Variants 1 and 3 get a second, softer contact 40 ms after the first. It ends at 0.04 + 0.08
    // = 0.12 s, inside the 0.14 s clip.
    if (v % 2 == 1) {
        // Heel then toe.
        Strike toe = strike;
        toe.seconds = 0.08f;
        toe.click = 1.0f;
        MixInto(out, Thump(toe, SeedOf("footstep_toe") + v).samples, Frames(0.04f), 0.4f);
    }
    return Unfinished(std::move(out), 0.01f, kFootstepLu);
}

Effect Splash() {
    const float seconds = 0.9f;
    Sound out = Silence(seconds);
    Noise noise(SeedOf("splash"));
    Filter hiss(2500.0f, 0.7f), body(600.0f, 1.0f);
    Decay hissDecay(0.18f), bodyDecay(0.35f);
    for (size_t i = 0; i < out.samples.size(); ++i) {
        float attack = std::min(1.0f, TimeOf(i) / 0.005f);
        float n = noise.Next();
        // One noise value feeds both filters. The high-passed hiss decays about twice as fast as
        // the 600 Hz band, so the splash opens sharp and leaves a duller wash behind.
        out.samples[i] = attack * (hiss.Process(n).high * hissDecay.Next() +
                                   0.6f * body.Process(n).band * bodyDecay.Next());
    }
    // Bubbles: short rising blips, most of them early.
    for (int b = 0; b < 14; ++b) {
        float r = noise.Range(0.0f, 1.0f);
        // Squaring r crowds the starts towards the front: r = 0.5 gives 0.17 s, so about half the
        // bubbles begin by then. The latest start is 0.62 s, which still leaves room for the
        // longest blip of 0.09 s.
        float start = 0.02f + r * r * 0.6f;
        float length = noise.Range(0.04f, 0.09f);
        float f0 = noise.Range(500.0f, 1400.0f);
        AddGlide(out, start, length, f0, f0 * 2.2f, Wave::Sine, noise.Range(0.15f, 0.35f),
                 length / 3.0f);
    }
    return Unfinished(std::move(out), 0.05f);
}

// Rumble, a falling sub tone and crackle share one loop and one noise source. The big version
// starts with a lower cutoff, decays more slowly and gains a second blast.
Effect Explosion(bool big) {
    const float seconds = big ? 2.6f : 1.6f;
    Sound out = Silence(seconds);
    Noise noise(SeedOf(big ? "explosion_big" : "explosion"));
    Filter rumble, second(400.0f, 0.7f);
    Oscillator sub;
    Decay cutoff(big ? 0.25f : 0.12f), level(big ? 0.8f : 0.45f);
    Decay subPitch(0.3f), subLevel(big ? 0.7f : 0.35f), crackleRate(0.4f);
    const size_t secondStart = static_cast<size_t>(Frames(0.2f));
    // Advanced only from secondStart on, so its decay begins at full strength with the second
    // blast at 0.2 s, not at the start of the clip.
    Decay secondLevel(0.9f);
    float burst = 0.0f;
    for (size_t i = 0; i < out.samples.size(); ++i) {
        float t = TimeOf(i);
        float attack = std::min(1.0f, t / 0.003f);
        float n = noise.Next();
        // The cutoff closes from about 3320 Hz (2120 Hz when big) towards 120 Hz, which turns the
        // opening crack into a low roll.
        float fc = 120.0f + (big ? 2000.0f : 3200.0f) * cutoff.Next();
        float x = rumble.Process(n, fc, 0.8f).low * level.Next() * attack * 3.0f;
        float hz = (big ? 45.0f : 60.0f) * (0.5f + 0.5f * subPitch.Next());
        x += 0.8f * sub.Next(hz) * subLevel.Next() * attack;
        // Crackle: sparse bursts, dense at first.
        if (noise.Range(0.0f, 1.0f) < 0.004f * crackleRate.Next()) {
            // At the start the chance is 0.004 a sample, about 176 bursts a second. A new burst
            // sets the level and does not add to it, so crackles cannot pile up.
            burst = noise.Range(0.3f, 1.0f);
        }
        x += 0.5f * n * burst;
        // Halves the crackle in about 138 samples, or 3 ms.
        burst *= 0.995f;
        if (big && i >= secondStart) {
            x += second.Process(n).low * secondLevel.Next() * 2.0f;
        }
        out.samples[i] = x;
    }
    return Unfinished(std::move(out), big ? 0.4f : 0.25f);
}

Effect UiClick() {
    Sound out = Silence(0.06f);
    AddTone(out, 0.0f, 0.06f, 1600.0f, Wave::Sine, 1.0f, 0.01f, 0.0005f);
    AddTone(out, 0.0f, 0.04f, 3200.0f, Wave::Sine, 0.3f, 0.006f, 0.0005f);
    return Unfinished(std::move(out), 0.005f);
}

Effect UiBack() {
    Sound out = Silence(0.2f);
    AddTone(out, 0.0f, 0.07f, 880.0f, Wave::Warm, 1.0f, 0.04f);
    AddTone(out, 0.07f, 0.12f, 587.0f, Wave::Warm, 1.0f, 0.05f);
    return Unfinished(std::move(out));
}

Effect UiBuy() {
    Sound out = Silence(0.5f);
    AddTone(out, 0.0f, 0.12f, MidiHz(88), Wave::Square, 0.8f, 0.06f);
    // Seven semitones above the first note, which it overlaps until 0.12 s; the sine below sits
    // another octave up and fades sooner.
    AddTone(out, 0.07f, 0.43f, MidiHz(95), Wave::Square, 0.8f, 0.15f);
    AddTone(out, 0.07f, 0.3f, MidiHz(107), Wave::Sine, 0.3f, 0.08f);
    return Unfinished(std::move(out), 0.03f);
}

Effect UiSelect() {
    Sound out = Silence(0.12f);
    AddGlide(out, 0.0f, 0.12f, 700.0f, 1400.0f, Wave::Warm, 1.0f, 0.06f);
    return Unfinished(std::move(out));
}

Effect CoinTick() {
    Sound out = Silence(0.1f);
    AddTone(out, 0.0f, 0.1f, MidiHz(100), Wave::Sine, 1.0f, 0.025f, 0.0005f);
    AddTone(out, 0.0f, 0.06f, MidiHz(112), Wave::Sine, 0.25f, 0.012f, 0.0005f);
    return Unfinished(std::move(out), 0.005f);
}

Effect ScoreTick() {
    Sound out = Silence(0.06f);
    AddTone(out, 0.0f, 0.06f, MidiHz(91), Wave::Warm, 1.0f, 0.02f, 0.0005f);
    return Unfinished(std::move(out), 0.005f);
}

Effect MultiplierTick() {
    Sound out = Silence(0.08f);
    AddTone(out, 0.0f, 0.08f, MidiHz(84), Wave::Square, 1.0f, 0.03f, 0.0005f);
    return Unfinished(std::move(out), 0.005f);
}

Effect GiftCount() {
    Sound out = Silence(0.5f);
    for (int i = 0; i < 6; ++i) {
        // Six pips rise from 1200 to 2000 Hz. They start 0.08 s apart and last 0.06 s, so short
        // gaps keep them distinct; the last ends at 0.46 s.
        AddTone(out, i * 0.08f, 0.06f, 1200.0f + i * 160.0f, Wave::Warm, 1.0f, 0.02f, 0.0005f);
    }
    return Unfinished(std::move(out), 0.01f);
}

Effect Unlock() {
    Sound out = Silence(1.3f);
    const int notes[] = {84, 88, 91, 96, 100};
    for (int i = 0; i < 5; ++i) {
        // The length shrinks by the start delay, so that the five notes ring to the same end at
        // 1.3 s.
        AddTone(out, i * 0.06f, 1.3f - i * 0.06f, MidiHz(notes[i]), Wave::Sine, 0.6f, 0.35f);
        // A partial at 2.76 times the note is not a harmonic; with its short decay it gives a
        // metallic strike over a pure tone.
        AddTone(out, i * 0.06f, 0.4f, MidiHz(notes[i]) * 2.76f, Wave::Sine, 0.15f, 0.08f);
    }
    Noise noise(SeedOf("unlock"));
    for (int s = 0; s < 24; ++s) {
        auto sparkle = Burst(noise, 0.05f, noise.Range(5000.0f, 7000.0f), 4.0f, 0.01f);
        MixInto(out, sparkle, Frames(0.1f + noise.Range(0.0f, 0.8f)), 0.08f);
    }
    return Unfinished(std::move(out), 0.2f);
}

Effect Locked() {
    Sound out = Silence(0.5f);
    AddTone(out, 0.0f, 0.2f, MidiHz(57), Wave::Warm, 1.0f, 0.08f);
    AddTone(out, 0.15f, 0.35f, MidiHz(53), Wave::Warm, 1.0f, 0.12f);
    return Unfinished(std::move(out), 0.05f);
}

Effect JingleWin() {
    Sound out = Silence(1.6f);
    const int run[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        AddTone(out, i * 0.1f, 0.2f, MidiHz(run[i]), Wave::Square, 0.5f, 0.12f);
    }
    for (int note : {84, 88, 91}) {
        // The chord enters at 0.4 s while the last run note still sounds until 0.5 s, so there is
        // no gap, and it holds to the end of the 1.6 s clip.
        AddTone(out, 0.4f, 1.2f, MidiHz(note), Wave::Square, 0.35f, 0.5f);
    }
    return Unfinished(std::move(out), 0.2f);
}

Effect JingleLose() {
    Sound out = Silence(2.0f);
    const int run[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i) {
        AddTone(out, i * 0.25f, 0.3f, MidiHz(run[i]), Wave::Warm, 0.6f, 0.2f);
    }
    // Carries the semitone descent one step further on the same 0.25 s grid, then holds for the
    // remaining 1.25 s.
    AddTone(out, 0.75f, 1.25f, MidiHz(64), Wave::Warm, 0.6f, 0.6f);
    return Unfinished(std::move(out), 0.2f);
}

Effect Cheer() {
    const float seconds = 2.4f;
    Sound out = Silence(seconds, 2);
    Noise noise(SeedOf("cheer"));
    // Scratch buffer for one voice at a time. The loops below overwrite it from end to end, so it
    // needs no clearing in between.
    std::vector<float> voice(static_cast<size_t>(Frames(seconds)));
    for (int v = 0; v < 14; ++v) {
        float f0 = noise.Range(160.0f, 330.0f);
        float f1 = noise.Range(550.0f, 850.0f);
        float f2 = noise.Range(1000.0f, 1600.0f);
        float onset = noise.Range(0.0f, 0.35f);
        float rise = noise.Range(0.3f, 0.6f);
        float end = seconds - noise.Range(0.0f, 0.4f);
        float vibRate = noise.Range(4.5f, 7.0f);
        float pan = noise.Range(-0.8f, 0.8f);
        Oscillator source(Wave::Saw), vibrato;
        Filter formant1(f1, 5.0f), formant2(f2, 6.0f);
        const float invRise = 1.0f / rise;
        for (size_t i = 0; i < voice.size(); ++i) {
            float t = TimeOf(i);
            // Rises over `rise` seconds from the onset and falls over the last 0.5 s before `end`;
            // outside that span the clamps hold it at zero.
            float env = std::clamp((t - onset) * invRise, 0.0f, 1.0f) *
                        std::clamp((end - t) * 2.0f, 0.0f, 1.0f);
            // The pitch lifts as the voice swells, like a shout.
            float hz = f0 * (1.0f + 0.15f * env + 0.03f * vibrato.Next(vibRate));
            float x = source.Next(hz) + 0.1f * noise.Next();
            voice[i] = (formant1.Process(x).band + 0.7f * formant2.Process(x).band) * env;
        }
        MixInto(out, voice, 0, 1.0f, pan);
    }
    // Breath of the crowd under the voices.
    for (float pan : {-0.6f, 0.6f}) {
        // The two sides draw successive stretches of the same noise, so they differ and the crowd
        // sounds wide. At pan -0.6 the left gets 1.5 and the right 1.5 * 0.4 = 0.6.
        Filter bed(1200.0f, 0.7f);
        for (size_t i = 0; i < voice.size(); ++i) {
            float t = TimeOf(i);
            float env =
                std::clamp(t / 0.4f, 0.0f, 1.0f) * std::clamp((seconds - t) / 0.8f, 0.0f, 1.0f);
            voice[i] = bed.Process(noise.Next()).band * env;
        }
        MixInto(out, voice, 0, 1.5f, pan);
    }
    return Unfinished(std::move(out), 0.3f);
}

Effect Applause() {
    const float seconds = 2.6f;
    Sound out = Silence(seconds, 2);
    Noise noise(SeedOf("applause"));
    for (int c = 0; c < 220; ++c) {
        float r = noise.Range(0.0f, 1.0f);
        // The power above 1 thickens the start and thins the end: r = 0.5 gives 0.77 s of a
        // possible 2.34 s. The last 10% is kept free of new claps, so late ones still fit.
        float start = seconds * 0.9f * std::pow(r, 1.6f);
        auto clap = Burst(noise, 0.03f, noise.Range(900.0f, 2600.0f), 1.2f, 0.006f);
        MixInto(out, clap, Frames(start), noise.Range(0.3f, 1.0f), noise.Range(-1.0f, 1.0f));
    }
    return Unfinished(std::move(out), 0.4f);
}

// A saw plays the voice and three band-passes shape the vowel. Variant 1 is shorter and 8% higher;
// the female voice raises the formants by 15% as well as the pitch.
Effect Ouch(bool female, int variant) {
    int v = std::clamp(variant, 0, 1);
    const float seconds = v == 0 ? 0.42f : 0.34f;
    const float base = (female ? 290.0f : 150.0f) * (v == 0 ? 1.0f : 1.08f);
    const float formantScale = female ? 1.15f : 1.0f;
    Sound out = Silence(seconds);
    Noise noise(SeedOf(female ? "ouch_female" : "ouch_male") + v);
    Oscillator source(Wave::Saw);
    Filter f1, f2, f3(2600.0f * formantScale, 10.0f);
    NoteShape shape(seconds, 0.02f, 0.15f);
    for (size_t i = 0; i < out.samples.size(); ++i) {
        float t = TimeOf(i);
        // Drives the fall of pitch and formants alike. For the male variant 0 the pitch is about
        // 155 Hz at 0.06 s (150 * 1.08 * 0.957) and ends near 113 Hz (150 * 1.08 * 0.7).
        float s = t / seconds;
        // A quick lift at the start, then a fall: "ow".
        float hz = base * (1.0f + 0.08f * std::min(1.0f, t / 0.06f)) * (1.0f - 0.3f * s);
        float x = source.Next(hz) + 0.05f * noise.Next();
        // The vowel moves from "ah" to "oo".
        float a = (800.0f - 350.0f * s) * formantScale;
        float b = (1250.0f - 400.0f * s) * formantScale;
        float y = f1.Process(x, a, 6.0f).band + 0.6f * f2.Process(x, b, 8.0f).band +
                  0.25f * f3.Process(x).band;
        out.samples[i] = y * shape.Next();
    }
    return Unfinished(std::move(out));
}

Effect TutorialCue() {
    Sound out = Silence(1.3f);
    const int notes[] = {79, 84, 88};
    for (int i = 0; i < 3; ++i) {
        float start = i * 0.13f;
        float hz = MidiHz(notes[i]);
        AddTone(out, start, 1.3f - start, hz, Wave::Sine, 0.5f, 0.4f);
        // The upper partials are inharmonic and fade well before the fundamental, so the chime
        // starts bright and ends as a sine.
        AddTone(out, start, 0.5f, hz * 2.76f, Wave::Sine, 0.2f, 0.12f);
        AddTone(out, start, 0.2f, hz * 5.4f, Wave::Sine, 0.08f, 0.05f);
    }
    return Unfinished(std::move(out), 0.2f);
}

Effect PadStep() {
    Sound out = Silence(0.5f);
    AddTone(out, 0.0f, 0.25f, MidiHz(76), Wave::Sine, 0.6f, 0.12f);
    // Rises by a fifth over the first note and rings to the end of the clip.
    AddTone(out, 0.08f, 0.42f, MidiHz(83), Wave::Sine, 0.6f, 0.18f);
    return Unfinished(std::move(out), 0.05f);
}

// Fading comes after levelling, so the meter hears the unfaded tail, and the fade can lower the
// result but not push it over the peak ceiling. The recorded steps leave the fade out; the other
// overload does it itself.
Sound Finish(Effect effect, LoudnessSteps* measured) {
    LoudnessSteps steps = NormaliseShortLoudness(effect.sound, kEffectLufs + effect.levelLu,
                                                 kEffectTruePeak, kMaxLimitDb);
    if (measured != nullptr) {
        *measured = steps;
    }
    FadeOut(effect.sound, effect.fade);
    return std::move(effect.sound);
}

// Repeats stored steps without metering. They fit only the samples they were measured on, so a
// changed recipe has to go through the measuring overload again.
Sound Finish(Effect effect, const LoudnessSteps& steps) {
    ApplyLoudnessSteps(effect.sound, steps);
    FadeOut(effect.sound, effect.fade);
    return std::move(effect.sound);
}

}  // namespace rv::sfx
