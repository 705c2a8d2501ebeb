/*
 * Provides the wave tables, envelope setup and mixing that sounds are built from, and the metering
 * and levelling that finish them. Sounds hold interleaved float samples and are changed in place;
 * level changes are worked out in dB and applied as linear factors. Loudness and true peak come
 * from libebur128 through a meter made for the one call, so no measuring state carries over.
 * MasterLoudness levels by integrated loudness, NormaliseShortLoudness by the loudest short
 * window, and both rely on LimitPeaks.
 */
#include "platform/audio/SoundSynth.h"

#include <ebur128.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace rv::synth {
namespace {

constexpr int kTableSize = kWaveTableSize;
using Table = std::array<float, kTableSize + 1>;

// Sums harmonics 1..count with amplitude amp(n); the extra last entry
// repeats the first so interpolation never wraps.
template <typename Amp>
Table MakeTable(int count, Amp amp) {
    Table t{};
    double peak = 0.0;
    for (int i = 0; i < kTableSize; ++i) {
        double x = 2.0 * 3.14159265358979323846 * i / kTableSize;
        double v = 0.0;
        for (int n = 1; n <= count; ++n) {
            v += amp(n) * std::sin(n * x);
        }
        t[i] = static_cast<float>(v);
        peak = std::max(peak, std::fabs(v));
    }
    for (int i = 0; i < kTableSize; ++i) {
        // Dividing by the table's own peak lets waves with many harmonics reach the same 1.0 as a
        // plain sine. At least one amplitude must be non-zero, or this divides by zero.
        t[i] = static_cast<float>(t[i] / peak);
    }
    t[kTableSize] = t[0];
    return t;
}

// Built once, on first use. The order must match the values of Wave, which WaveData uses as the
// index. Few harmonics limit aliasing: twelve stay below half of 44100 Hz for notes up to 1837 Hz.
const std::array<Table, 4>& Tables() {
    static const std::array<Table, 4> tables = {
        MakeTable(1, [](int) { return 1.0; }),
        MakeTable(3, [](int n) { return n == 1 ? 1.0 : (n == 2 ? 0.3 : 0.12); }),
        MakeTable(9, [](int n) { return n % 2 == 1 ? 1.0 / n : 0.0; }),
        MakeTable(12, [](int n) { return 1.0 / n; }),
    };
    return tables;
}

}  // namespace

int Frames(float seconds) {
    return std::max(0, static_cast<int>(std::lround(seconds * kRate)));
}

Sound Silence(float seconds, int channels) {
    return Sound{channels, std::vector<float>(static_cast<size_t>(Frames(seconds)) * channels)};
}

// Note 69 is 440 Hz and 12 more double it, so 81 is 880 Hz.
float MidiHz(float note) {
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}

// FNV-1a hash of the name: the same name yields the same noise in each run, and renaming a seed
// changes the sound. The cast keeps the result the same whether char is signed or not.
std::uint32_t SeedOf(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return h;
}

const float* WaveData(Wave wave) {
    return Tables()[static_cast<int>(wave)].data();
}

// total_ must be declared before the two members computed from it. Attack and release are cut to
// the note's length, so releaseStart_ cannot go below zero: a 0.1 s note with a 0.03 s release has
// 4410 frames and starts releasing at 3087.
NoteShape::NoteShape(float length, float attack, float release)
    : total_(Frames(length)),
      attack_(std::min(Frames(attack), total_)),
      releaseStart_(total_ - std::min(Frames(release), total_)) {
    attackStep_ = attack_ > 0 ? 1.0f / static_cast<float>(attack_) : 0.0f;
    int releaseFrames = total_ - releaseStart_;
    releaseStep_ = releaseFrames > 0 ? 1.0f / static_cast<float>(releaseFrames) : 0.0f;
}

void MixInto(Sound& dst, const std::vector<float>& mono, std::int64_t startFrame, float gain,
             float pan, bool wrap) {
    const std::int64_t frames = static_cast<std::int64_t>(dst.samples.size()) / dst.channels;
    if (frames == 0) {
        return;
    }
    float left = gain;
    float right = gain;
    if (dst.channels == 2) {
        float p = std::clamp(pan, -1.0f, 1.0f);
        // Panning turns the far side down and leaves the near one alone: 0.5 gives left 0.5 and
        // right 1, and the centre keeps both at full gain.
        left = gain * std::min(1.0f, 1.0f - p);
        right = gain * std::min(1.0f, 1.0f + p);
    }
    std::int64_t at = startFrame;
    if (wrap) {
        // The remainder of a negative number is negative or zero in C++, so frames is added before
        // the second one: -3 in 10 frames becomes 7.
        at = ((at % frames) + frames) % frames;
    }
    for (float s : mono) {
        if (at >= frames) {
            if (!wrap) {
                return;
            }
            at = 0;
        }
        // Without wrap, a negative start skips the part before the sound and mixes in the rest.
        if (at >= 0) {
            if (dst.channels == 1) {
                dst.samples[at] += s * gain;
            } else {
                dst.samples[2 * at] += s * left;
                dst.samples[2 * at + 1] += s * right;
            }
        }
        ++at;
    }
}

void Normalise(Sound& sound, float peak) {
    float max = 0.0f;
    for (float s : sound.samples) {
        max = std::max(max, std::fabs(s));
    }
    if (max <= 0.0f) {
        return;
    }
    float scale = peak / max;
    for (float& s : sound.samples) {
        s *= scale;
    }
}

void FadeOut(Sound& sound, float seconds) {
    const std::int64_t frames = static_cast<std::int64_t>(sound.samples.size()) / sound.channels;
    const std::int64_t fade = std::min<std::int64_t>(frames, Frames(seconds));
    for (std::int64_t i = 0; i < fade; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(std::max<std::int64_t>(1, fade));
        // Counts back from the end, so the very last frame gets gain 0.
        std::int64_t frame = frames - 1 - i;
        for (int c = 0; c < sound.channels; ++c) {
            sound.samples[frame * sound.channels + c] *= g;
        }
    }
}

namespace {

using Meter = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;

Meter MakeMeter(int channels, int mode) {
    Meter meter(ebur128_init(static_cast<unsigned>(channels), kAudioSampleRate, mode),
                [](ebur128_state* st) { ebur128_destroy(&st); });
    if (meter && channels == 1) {
        // Mono clips are heard on both speakers.
        ebur128_set_channel(meter.get(), 0, EBUR128_DUAL_MONO);
    }
    return meter;
}

double ToDb(double linear) {
    return linear > 0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

void Scale(Sound& sound, double db) {
    const auto g = static_cast<float>(std::pow(10.0, db / 20.0));
    for (float& s : sound.samples) {
        s *= g;
    }
}

}  // namespace

double IntegratedLoudness(const Sound& sound) {
    constexpr double kUnmeasured = -std::numeric_limits<double>::infinity();
    const std::int64_t frames = static_cast<std::int64_t>(sound.samples.size()) / sound.channels;
    if (frames == 0) {
        return kUnmeasured;
    }
    Meter meter = MakeMeter(sound.channels, EBUR128_MODE_I);
    if (!meter) {
        return kUnmeasured;
    }
    double lufs = kUnmeasured;
    if (ebur128_add_frames_float(meter.get(), sound.samples.data(), static_cast<size_t>(frames)) !=
            EBUR128_SUCCESS ||
        ebur128_loudness_global(meter.get(), &lufs) != EBUR128_SUCCESS) {
        return kUnmeasured;
    }
    return lufs;
}

void LimitPeaks(Sound& sound, float ceiling) {
    const int channels = sound.channels;
    const std::int64_t frames = static_cast<std::int64_t>(sound.samples.size()) / channels;
    std::vector<float> gain(static_cast<size_t>(frames), 1.0f);
    bool any = false;
    for (std::int64_t f = 0; f < frames; ++f) {
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c) {
            peak = std::max(peak, std::fabs(sound.samples[f * channels + c]));
        }
        if (peak > ceiling) {
            // One gain for the whole frame, taken from its loudest channel, so limiting does not
            // shift the stereo image.
            gain[f] = ceiling / peak;
            any = true;
        }
    }
    if (!any) {
        return;
    }
    // Linear ramps that never rise above what each frame needs: back from
    // every peak over the attack, forward over the release.
    const float attackStep = 1.0f / static_cast<float>(std::max(1, Frames(0.003f)));
    const float releaseStep = 1.0f / static_cast<float>(std::max(1, Frames(0.12f)));
    // For a peak that needs a gain of 0.5, the gain starts to fall 66 frames (1.5 ms) ahead and
    // takes 2646 frames (60 ms) to recover, so it is already down when the peak arrives.
    for (std::int64_t f = frames - 2; f >= 0; --f) {
        gain[f] = std::min(gain[f], gain[f + 1] + attackStep);
    }
    for (std::int64_t f = 1; f < frames; ++f) {
        gain[f] = std::min(gain[f], gain[f - 1] + releaseStep);
    }
    for (std::int64_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            float& s = sound.samples[f * channels + c];
            s = std::clamp(s * gain[f], -ceiling, ceiling);
        }
    }
}

void MasterLoudness(Sound& sound, float lufs, float ceiling) {
    // Limiting takes a little loudness away; a second pass makes up for it
    // when that is more than a fifth of a decibel.
    for (int pass = 0; pass < 2; ++pass) {
        const double measured = IntegratedLoudness(sound);
        // The first pass scales whatever the difference is. Silence or a failed measurement gives
        // minus infinity and leaves the loop unscaled.
        if (!std::isfinite(measured) || (pass > 0 && std::fabs(measured - lufs) < 0.2)) {
            break;
        }
        const auto scale = static_cast<float>(std::pow(10.0, (lufs - measured) / 20.0));
        for (float& s : sound.samples) {
            s *= scale;
        }
        LimitPeaks(sound, ceiling);
    }
    LimitPeaks(sound, ceiling);
}

double MaxMomentaryLoudness(const Sound& sound) {
    constexpr double kUnmeasured = -std::numeric_limits<double>::infinity();
    const int channels = sound.channels;
    Meter meter = MakeMeter(channels, EBUR128_MODE_M);
    if (!meter || channels < 1) {
        return kUnmeasured;
    }
    // Steps of 10 ms (441 frames) slide the 400 ms window finely enough to catch a short hit near
    // its loudest.
    constexpr size_t kHop = kAudioSampleRate / 100;
    // Silence after the end, so every window that holds part of the sound is measured.
    std::vector<float> padded(sound.samples);
    padded.resize(padded.size() + static_cast<size_t>(Frames(0.4f)) * channels, 0.0f);
    const size_t frames = padded.size() / static_cast<size_t>(channels);
    double loudest = kUnmeasured;
    for (size_t at = 0; at < frames; at += kHop) {
        const size_t n = std::min(kHop, frames - at);
        double m = kUnmeasured;
        if (ebur128_add_frames_float(meter.get(), padded.data() + at * channels, n) !=
                EBUR128_SUCCESS ||
            ebur128_loudness_momentary(meter.get(), &m) != EBUR128_SUCCESS) {
            return kUnmeasured;
        }
        if (std::isfinite(m)) {
            loudest = std::max(loudest, m);
        }
    }
    return loudest;
}

// Estimates the level between samples too, so it can lie above the largest sample. Empty input or
// a failed meter gives minus infinity, which compares as below the ceiling.
double TruePeak(const Sound& sound) {
    const int channels = sound.channels;
    Meter meter = MakeMeter(channels, EBUR128_MODE_TRUE_PEAK);
    const size_t frames = channels > 0 ? sound.samples.size() / static_cast<size_t>(channels) : 0;
    if (!meter || frames == 0 ||
        ebur128_add_frames_float(meter.get(), sound.samples.data(), frames) != EBUR128_SUCCESS) {
        return -std::numeric_limits<double>::infinity();
    }
    double peak = 0;
    for (int c = 0; c < channels; ++c) {
        double p = 0;
        if (ebur128_true_peak(meter.get(), static_cast<unsigned>(c), &p) == EBUR128_SUCCESS) {
            peak = std::max(peak, p);
        }
    }
    return ToDb(peak);
}

LoudnessSteps NormaliseShortLoudness(Sound& sound, double lufs, double truePeakCeiling,
                                     double maxLimitDb) {
    LoudnessSteps steps;
    const double measured = MaxMomentaryLoudness(sound);
    if (!std::isfinite(measured)) {
        return steps;
    }
    steps.measured = true;
    steps.gainDb = lufs - measured;
    Scale(sound, steps.gainDb);
    const double over = TruePeak(sound) - truePeakCeiling;
    if (over > maxLimitDb) {
        // Over by 8 dB with 6 allowed gives -2 dB: the whole clip is turned down by 2 and the
        // limiter is left with 6. The clip ends quieter than the target, but its attack is
        // squashed less.
        steps.downDb = maxLimitDb - over;
        Scale(sound, *steps.downDb);
    }
    // The limiter works on samples; true peaks between them sit a little
    // higher, so it aims below the ceiling and a last check turns down what
    // is still over.
    constexpr double kInterSampleMarginDb = 0.5;
    if (TruePeak(sound) > truePeakCeiling) {
        // For a ceiling of -1.5 dBTP the limiter aims at -2 dBFS, a sample value of about 0.794.
        steps.limitDb = truePeakCeiling - kInterSampleMarginDb;
        LimitPeaks(sound, static_cast<float>(std::pow(10.0, *steps.limitDb / 20)));
    }
    const double left = TruePeak(sound) - truePeakCeiling;
    if (left > 0) {
        // The extra 0.05 dB leaves room for rounding: 0.2 dB over becomes a trim of -0.25 dB.
        steps.trimDb = -left - 0.05;
        Scale(sound, *steps.trimDb);
    }
    return steps;
}

// Must keep the order in which the steps were found: the limiter works against a fixed ceiling, so
// scaling before or after it gives different samples. Steps that were not needed are empty, and an
// unmeasured sound is left as it was.
void ApplyLoudnessSteps(Sound& sound, const LoudnessSteps& steps) {
    if (!steps.measured) {
        return;
    }
    Scale(sound, steps.gainDb);
    if (steps.downDb) {
        Scale(sound, *steps.downDb);
    }
    if (steps.limitDb) {
        LimitPeaks(sound, static_cast<float>(std::pow(10.0, *steps.limitDb / 20)));
    }
    if (steps.trimDb) {
        Scale(sound, *steps.trimDb);
    }
}

}  // namespace rv::synth
