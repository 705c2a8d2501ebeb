// Small building blocks for making sounds in code: band-limited wavetables,
// a seeded noise source, a state-variable filter, decay envelopes and
// buffer helpers. Everything is deterministic: the same calls give the same
// samples on every run. Rates are kAudioSampleRate; times are seconds,
// frequencies hertz, levels linear.
#pragma once

#include "platform/audio/AudioClip.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace rv::synth {

inline constexpr float kRate = static_cast<float>(kAudioSampleRate);

// What a recipe makes: interleaved samples and their channel count.
struct Sound {
    int channels = 1;
    std::vector<float> samples;
};

[[nodiscard]] int Frames(float seconds);
[[nodiscard]] Sound Silence(float seconds, int channels = 1);
// Equal-tempered pitch of a MIDI note (69 = A4 = 440 Hz).
[[nodiscard]] float MidiHz(float note);
// A stable 32-bit seed from a name, so each recipe has its own noise.
[[nodiscard]] std::uint32_t SeedOf(std::string_view name);

// Single-cycle tables, band-limited for the game's note range.
enum class Wave { Sine, Warm, Square, Saw };
inline constexpr int kWaveTableSize = 4096;
// kWaveTableSize + 1 values of one cycle (the last repeats the first).
[[nodiscard]] const float* WaveData(Wave wave);

// Value of a table at a phase in cycles, in [0, 1).
[[nodiscard]] inline float Lookup(const float* table, float cycles) {
    float pos = cycles * kWaveTableSize;
    int i = static_cast<int>(pos);
    i = i < 0 ? 0 : (i >= kWaveTableSize ? kWaveTableSize - 1 : i);
    float frac = pos - static_cast<float>(i);
    return table[i] + (table[i + 1] - table[i]) * frac;
}
// sin(2 pi cycles) for any real `cycles`.
[[nodiscard]] inline float Sine(float cycles) {
    return Lookup(WaveData(Wave::Sine), cycles - std::floor(cycles));
}

// Phase accumulator in cycles over one wave.
class Oscillator {
public:
    explicit Oscillator(Wave wave = Wave::Sine) : table_(WaveData(wave)) {}
    // Advances by one sample at `hz` (>= 0) and returns the wave there.
    float Next(float hz) {
        phase_ += hz * (1.0f / kRate);
        if (phase_ >= 1.0f) {
            phase_ -= static_cast<float>(static_cast<int>(phase_));
        }
        return Lookup(table_, phase_);
    }

private:
    const float* table_;
    float phase_ = 0.0f;
};

// xorshift32: cheap, seeded, the same on every platform.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
    // Uniform in [-1, 1).
    float Next() { return static_cast<float>(NextBits() >> 8) * (2.0f / 16777216.0f) - 1.0f; }
    // Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }
    // Integer in [0, count).
    int Index(int count) { return count > 0 ? static_cast<int>(NextBits() % count) : 0; }

private:
    std::uint32_t NextBits() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    std::uint32_t state_;
};

// Exponential decay with time constant `tau` seconds, starting at 1.
class Decay {
public:
    explicit Decay(float tau) : k_(tau > 0.0f ? std::exp(-1.0f / (tau * kRate)) : 0.0f) {}
    float Next() {
        float v = value_;
        value_ *= k_;
        return v;
    }

private:
    float k_;
    float value_ = 1.0f;
};

// Chamberlin state-variable filter. The cutoff is clamped to [20, 7000] Hz,
// where this form stays stable; q is the resonance, 0.5 (soft) to about 10
// (ringing).
class Filter {
public:
    struct Out {
        float low, band, high;
    };

    explicit Filter(float cutoffHz = 1000.0f, float q = 0.7f) { Tune(cutoffHz, q); }

    void Tune(float cutoffHz, float q) {
        float fc = cutoffHz < 20.0f ? 20.0f : (cutoffHz > 7000.0f ? 7000.0f : cutoffHz);
        f_ = 2.0f * Lookup(WaveData(Wave::Sine), fc * (0.5f / kRate));
        damping_ = q > 0.5f ? 1.0f / q : 2.0f;
    }
    Out Process(float in) {
        low_ += f_ * band_;
        float high = in - low_ - damping_ * band_;
        band_ += f_ * high;
        return Out{low_, band_, high};
    }
    // For a sweeping cutoff: retunes, then processes.
    Out Process(float in, float cutoffHz, float q) {
        Tune(cutoffHz, q);
        return Process(in);
    }

private:
    float f_ = 0.0f;
    float damping_ = 1.0f;
    float low_ = 0.0f;
    float band_ = 0.0f;
};

// Shape of a note `length` seconds long, one sample per Next(): a linear
// attack to 1, a linear release to 0 over its last `release` seconds, and 0
// after its end.
class NoteShape {
public:
    NoteShape(float length, float attack, float release);
    float Next() {
        if (i_ >= total_) {
            return 0.0f;
        }
        float v = i_ < attack_ ? static_cast<float>(i_) * attackStep_ : 1.0f;
        if (i_ >= releaseStart_) {
            v *= static_cast<float>(total_ - i_) * releaseStep_;
        }
        ++i_;
        return v;
    }

private:
    int i_ = 0;
    int total_, attack_, releaseStart_;
    float attackStep_, releaseStep_;
};

// Adds a mono source into `dst` (channels 1 or 2) from `startFrame`, with
// gain and pan (-1 left .. 1 right, ignored for mono). With `wrap`, frames
// past the end continue at the start (for loops); otherwise they are cut.
void MixInto(Sound& dst, const std::vector<float>& mono, std::int64_t startFrame, float gain,
             float pan = 0.0f, bool wrap = false);
// Scales so that the largest absolute sample is `peak`; silence stays silent.
void Normalise(Sound& sound, float peak);
// Ramps the last `seconds` down to 0, so a clip never ends on a click.
void FadeOut(Sound& sound, float seconds);

// Integrated loudness (ITU-R BS.1770, gated) in LUFS; -inf for silence or
// a sound too short to measure (under 0.4 s).
[[nodiscard]] double IntegratedLoudness(const Sound& sound);
// Scales a sound to `lufs` integrated loudness, then holds its peaks to
// `ceiling` (linear) with a smooth limiter: a 3 ms ramp down before a peak,
// a 120 ms ramp back up after it. A sound that cannot be measured is only
// peak-limited.
void MasterLoudness(Sound& sound, float lufs, float ceiling);
// Holds every sample to `ceiling` with the limiter of MasterLoudness.
void LimitPeaks(Sound& sound, float ceiling);

// The loudest momentary loudness (400 ms window, ITU-R BS.1770, ungated) in
// LUFS, over windows 10 ms apart; a sound shorter than the window counts as
// padded with silence. -inf for silence. The measure for short effects,
// where integrated loudness has too little to go on.
[[nodiscard]] double MaxMomentaryLoudness(const Sound& sound);
// True peak (4x oversampled, BS.1770) of the loudest channel, in dBTP;
// -inf for silence.
[[nodiscard]] double TruePeak(const Sound& sound);
// What NormaliseShortLoudness did to a sound, in order, so that the same
// sound can be treated alike without measuring it again.
struct LoudnessSteps {
    bool measured = false;          // false: silence, left as it was
    double gainDb = 0;              // to the target loudness
    std::optional<double> downDb;   // a peak too far over the ceiling
    std::optional<double> limitDb;  // the limiter's ceiling, dBFS
    std::optional<double> trimDb;   // what the limiter left over the ceiling
    bool operator==(const LoudnessSteps&) const = default;
};
// Scales a short sound to `lufs` maximum momentary loudness with its true
// peak held under `truePeakCeiling` dBTP: loud peaks above it are limited,
// at most `maxLimitDb` of them; past that the whole sound is turned down
// instead, so a sharp click is not flattened into a buzz.
LoudnessSteps NormaliseShortLoudness(Sound& sound, double lufs, double truePeakCeiling,
                                     double maxLimitDb);
// Does the steps again: the same samples as NormaliseShortLoudness gave the
// sound they were measured on.
void ApplyLoudnessSteps(Sound& sound, const LoudnessSteps& steps);

}  // namespace rv::synth
