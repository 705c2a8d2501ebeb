/*
 * Tests the building blocks of the sound synthesiser, then the loudness tools that work on
 * finished sounds. The first part checks oscillator, noise, filter, envelope and mixing against
 * values that can be worked out by hand. The second part builds 1 kHz tones and knocks, passes
 * them through the mastering functions, which change a Sound in place, and measures them again.
 * Stereo samples are interleaved, so a frame is two neighbouring entries.
 */
#include "platform/audio/SoundSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace rv::synth {
namespace {

TEST(SoundSynth, WavetableSineMatchesTheRealSine) {
    // The argument counts cycles, not radians, and has to wrap: 3.3 reads like 0.3, and -0.25 like
    // 0.75, where the sine is -1.
    for (float c : {0.0f, 0.1f, 0.25f, 0.6f, 0.999f, 3.3f, -0.25f}) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(Sine(c), std::sin(2.0f * 3.14159265f * c), 1e-5f);
    }
}

TEST(SoundSynth, OscillatorRunsAtItsFrequency) {
    Oscillator osc;
    int crossings = 0;
    float prev = 0.0f;
    for (int i = 0; i < kAudioSampleRate; ++i) {  // one second at 440 Hz
        float v = osc.Next(440.0f);
        crossings += (prev < 0.0f) != (v < 0.0f);
        prev = v;
    }
    // A sine changes sign twice per cycle, so 440 cycles give 880. The margin covers the crossings
    // at the two ends.
    EXPECT_NEAR(crossings, 880, 2);
}

TEST(SoundSynth, NoiseIsSeededAndStaysInRange) {
    Noise a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 10000; ++i) {
        float x = a.Next();
        ASSERT_GE(x, -1.0f);
        ASSERT_LT(x, 1.0f);
        ASSERT_EQ(x, b.Next());
        // A single difference in the whole run is enough, as two seeds may agree on some draws.
        differs |= x != c.Next();
        int k = a.Index(5);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 5);
        // Index draws from the same stream as Next. Without this call b would fall behind a, and
        // the equality check would fail in the next round.
        b.Index(5);
    }
    EXPECT_TRUE(differs);
}

TEST(SoundSynth, FilterStaysBoundedAcrossItsWholeRange) {
    for (float cutoff : {5.0f, 200.0f, 3000.0f, 7000.0f, 20000.0f}) {
        SCOPED_TRACE(cutoff);
        Filter filter(cutoff, 10.0f);
        Noise noise(1);
        float peak = 0.0f;
        for (int i = 0; i < kAudioSampleRate; ++i) {
            auto out = filter.Process(noise.Next());
            // Checked for each sample because the peak cannot be relied on for this:
            // std::max(peak, NaN) returns the old peak, so a NaN would go unnoticed.
            ASSERT_TRUE(std::isfinite(out.low) && std::isfinite(out.band) &&
                        std::isfinite(out.high));
            peak = std::max(peak, std::fabs(out.band));
        }
        EXPECT_LT(peak, 100.0f);
    }
}

TEST(SoundSynth, LowPassKeepsLowsAndDropsHighs) {
    auto level = [](float hz) {
        Filter filter(500.0f, 0.7f);
        Oscillator osc;
        float peak = 0.0f;
        for (int i = 0; i < kAudioSampleRate / 4; ++i) {
            float y = filter.Process(osc.Next(hz)).low;
            // The first eighth of a second is skipped, so the filter's settling does not count as
            // its steady level.
            if (i > kAudioSampleRate / 8) {
                peak = std::max(peak, std::fabs(y));
            }
        }
        return peak;
    };
    EXPECT_GT(level(100.0f), 0.8f);
    EXPECT_LT(level(5000.0f), 0.05f);
}

TEST(SoundSynth, NoteShapeRisesHoldsAndReleasesToZero) {
    // Length 0.1 s, rise 0.01 s, release 0.02 s. The release lies inside the length: it begins at
    // 0.08 s, is half done at 0.09 s and reaches zero at 0.1 s.
    NoteShape shape(0.1f, 0.01f, 0.02f);
    std::vector<float> v;
    for (int i = 0; i < Frames(0.12f); ++i) {
        v.push_back(shape.Next());
    }
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[Frames(0.05f)], 1.0f);
    EXPECT_NEAR(v[Frames(0.09f)], 0.5f, 0.01f);
    EXPECT_LT(v[Frames(0.1f) - 1], 0.01f);
    EXPECT_FLOAT_EQ(v[Frames(0.11f)], 0.0f);
    // The rise must not dip anywhere. is_sorted accepts equal neighbours, so flat spots are
    // allowed.
    EXPECT_TRUE(std::is_sorted(v.begin(), v.begin() + Frames(0.01f)));
}

TEST(SoundSynth, MixIntoWrapsPastTheEndOnlyWhenAsked) {
    std::vector<float> source{1.0f, 2.0f, 3.0f};
    // Dividing by the rate turns a frame count into seconds, which gives a buffer of four frames.
    // Three samples placed at frame 2 then have one too many: it is dropped here, and lands on
    // frame 0 when wrapping.
    Sound cut = Silence(4.0f / kRate);
    MixInto(cut, source, 2, 1.0f);
    EXPECT_EQ(cut.samples, (std::vector<float>{0.0f, 0.0f, 1.0f, 2.0f}));

    Sound loop = Silence(4.0f / kRate);
    MixInto(loop, source, 2, 1.0f, 0.0f, true);
    EXPECT_EQ(loop.samples, (std::vector<float>{3.0f, 0.0f, 1.0f, 2.0f}));
}

TEST(SoundSynth, MixIntoPansStereo) {
    Sound stereo = Silence(1.0f / kRate, 2);
    MixInto(stereo, {1.0f}, 0, 0.5f, -1.0f);
    EXPECT_EQ(stereo.samples, (std::vector<float>{0.5f, 0.0f}));
    // Mixing adds to what is there. In the centre both sides get the full gain of 0.5, not a
    // reduced share, so the left goes from 0.5 to 1.0 and the right from 0 to 0.5.
    MixInto(stereo, {1.0f}, 0, 0.5f, 0.0f);
    EXPECT_EQ(stereo.samples, (std::vector<float>{1.0f, 0.5f}));
}

TEST(SoundSynth, NormaliseAndFadeOut) {
    Sound s{1, {0.1f, -0.4f, 0.2f, 0.2f}};
    // The largest magnitude counts, whatever its sign: 0.4 has to become 0.8, so each sample is
    // doubled and the last two stand at 0.4.
    Normalise(s, 0.8f);
    EXPECT_FLOAT_EQ(s.samples[1], -0.8f);
    // Two frames long: the gain is one half on the first of them and zero on the last.
    FadeOut(s, 2.0f / kRate);
    EXPECT_FLOAT_EQ(s.samples[3], 0.0f);
    EXPECT_FLOAT_EQ(s.samples[2], 0.2f);  // 0.4 at half gain
    Sound quiet = Silence(0.01f);
    Normalise(quiet, 1.0f);  // silence stays silent, no division by zero
    EXPECT_TRUE(
        std::all_of(quiet.samples.begin(), quiet.samples.end(), [](float x) { return x == 0.0f; }));
}

}  // namespace
}  // namespace rv::synth

namespace rv::synth {
namespace {

// A 1 kHz tone: the standard's offset makes K-weighting read it as its mean
// square, so a stereo sine of amplitude a reads 20 log10(a) LUFS.
Sound StereoTone(float seconds, float amplitude) {
    Sound s = Silence(seconds, 2);
    Oscillator osc;
    for (size_t i = 0; i < s.samples.size(); i += 2) {
        s.samples[i] = s.samples[i + 1] = amplitude * osc.Next(1000.0f);
    }
    return s;
}

// Largest magnitude among the stored samples. It does not see how high the wave rises between
// them, which TruePeak is used for below.
float Peak(const Sound& s) {
    float peak = 0.0f;
    for (float x : s.samples) {
        peak = std::max(peak, std::fabs(x));
    }
    return peak;
}

TEST(SoundSynthMastering, LoudnessOfAToneMatchesTheStandard) {
    // Half amplitude is 20 log10(0.5), about -6.02 LUFS.
    EXPECT_NEAR(IntegratedLoudness(StereoTone(3, 0.5f)), 20 * std::log10(0.5), 0.2);
    // Silence has no finite loudness. The 0.2 s tone gives the same answer because it does not
    // fill one 400 ms measuring block.
    EXPECT_TRUE(std::isinf(IntegratedLoudness(Silence(3, 2))));
    EXPECT_TRUE(std::isinf(IntegratedLoudness(StereoTone(0.2f, 0.5f))));  // too short
}

TEST(SoundSynthMastering, QuietAndLoudSoundsMeetAtTheTargetWithPeaksHeld) {
    // One tone needs about 20 dB more and the other about 19 dB less. The extra gain would lift
    // the spike of 1.0 to about 10, so the first case leans hard on the limiter.
    for (float amplitude : {0.01f, 0.9f}) {
        SCOPED_TRACE(amplitude);
        Sound tone = StereoTone(3, amplitude);
        // A spike the limiter must catch without touching the rest much.
        tone.samples[44100] = tone.samples[44101] = 1.0f;
        MasterLoudness(tone, -20.0f, 0.5f);
        EXPECT_NEAR(IntegratedLoudness(tone), -20.0, 0.3);
        EXPECT_LE(Peak(tone), 0.5f);
    }
}

TEST(SoundSynthMastering, LimiterRampsInsteadOfClipping) {
    Sound s = StereoTone(1, 0.4f);
    // These are sample indices: in stereo they cover frames 10000 to 10049, the unit peakOf uses
    // below.
    for (size_t i = 20000; i < 20100; ++i) {
        s.samples[i] *= 2.5f;  // a burst to 1.0
    }
    LimitPeaks(s, 0.5f);
    EXPECT_LE(Peak(s), 0.5f);
    // Well before the burst the tone is untouched; just before it the gain is
    // already on its way down, so the burst's first sample is not a jump.
    auto peakOf = [&](size_t firstFrame, size_t frames) {
        // Copies the chosen frames into a small stereo Sound. Each frame index is doubled because
        // left and right are interleaved.
        return Peak(
            Sound{2,
                  {s.samples.begin() + static_cast<std::ptrdiff_t>(2 * firstFrame),
                   s.samples.begin() + static_cast<std::ptrdiff_t>(2 * (firstFrame + frames))}});
    };
    EXPECT_NEAR(peakOf(9000, 200), 0.4f, 0.01f);
    // The 44 frames end exactly where the burst begins. The tone's own peak is 0.4, so anything
    // under 0.36 shows that the gain was lowered ahead of time.
    EXPECT_LT(peakOf(9956, 44), 0.36f);
    // A burst at 1.0 needs its gain halved, and it should sit at the ceiling and not far below it.
    EXPECT_NEAR(peakOf(10000, 50), 0.5f, 0.02f);
}

Sound MonoTone(float seconds, float amplitude) {
    Sound s = Silence(seconds, 1);
    Oscillator osc;
    for (float& x : s.samples) {
        x = amplitude * osc.Next(1000.0f);
    }
    return s;
}

// A knock: one loud sample on a faint decaying tail, all peak and little body.
Sound Knock(float amplitude) {
    // The tail starts at a twentieth of the knock's height and falls by a factor of e every 2000
    // samples.
    Sound s = MonoTone(0.2f, amplitude * 0.05f);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        s.samples[i] *= std::exp(-static_cast<float>(i) / 2000.0f);
    }
    // Set after the decay and not added to the tail, so the highest sample is exactly `amplitude`.
    s.samples[10] = amplitude;
    return s;
}

TEST(SoundSynthShortLoudness, MomentaryLoudnessAndTruePeakOfTones) {
    // Mono is heard on both speakers: it reads like the same stereo tone.
    EXPECT_NEAR(MaxMomentaryLoudness(MonoTone(1, 0.5f)), 20 * std::log10(0.5), 0.2);
    // The drop for the short tone below comes from its energy being averaged over the window: 10
    // log10(0.1 / 0.4) = -6.02 dB.
    EXPECT_NEAR(MaxMomentaryLoudness(StereoTone(1, 0.5f)), 20 * std::log10(0.5), 0.2);
    // A tenth of a second fills a quarter of the 400 ms window: 6 dB less.
    EXPECT_NEAR(MaxMomentaryLoudness(MonoTone(0.1f, 0.5f)), 20 * std::log10(0.5) - 6.02, 0.3);
    EXPECT_NEAR(TruePeak(MonoTone(0.5f, 0.5f)), 20 * std::log10(0.5), 0.1);
    EXPECT_TRUE(std::isinf(MaxMomentaryLoudness(Silence(0.5f, 1))));
    EXPECT_TRUE(std::isinf(TruePeak(Silence(0.5f, 2))));
}

TEST(SoundSynthShortLoudness, QuietAndLoudClipsMeetAtTheTargetUnderTheCeiling) {
    const struct {
        const char* name;
        Sound sound;
        // False for sounds whose peak meets the ceiling before their loudness meets the target.
        bool reachesTarget;
    } cases[] = {
        {"quiet tone", MonoTone(0.3f, 0.01f), true},
        {"loud stereo tone", StereoTone(0.8f, 0.95f), true},
        {"quiet knock", Knock(0.05f), false},
        {"loud knock", Knock(1.5f), false},
    };
    // Target loudness, the true-peak ceiling and the most dB that limiting may take off a peak.
    constexpr double kTarget = -20, kCeiling = -1.5, kMaxLimit = 6;
    // Taken by value because normalising changes the sound, and the table is const.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        const double before = MaxMomentaryLoudness(c.sound);
        NormaliseShortLoudness(c.sound, kTarget, kCeiling, kMaxLimit);
        // No tolerance: the ceiling holds for the peaks between samples as well, and for each
        // case.
        EXPECT_LE(TruePeak(c.sound), kCeiling);
        const double after = MaxMomentaryLoudness(c.sound);
        if (c.reachesTarget) {
            EXPECT_NEAR(after, kTarget, 0.3);
        } else {
            // All peak: limited by no more than it may be, then left quieter.
            EXPECT_LT(after, kTarget - 1);
            // A wide bound that only rules out a knock being wiped out, as silence would measure
            // minus infinity.
            EXPECT_GT(after, before - 60);
        }
    }
    Sound silence = Silence(0.2f, 1);
    // The loudness of silence is minus infinity, so no finite gain could reach the target. The
    // sound has to come back as zeros.
    NormaliseShortLoudness(silence, kTarget, kCeiling, kMaxLimit);
    EXPECT_EQ(Peak(silence), 0.0f);
}

}  // namespace
}  // namespace rv::synth
