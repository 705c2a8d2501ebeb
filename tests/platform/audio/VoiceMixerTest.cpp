/*
 * Feeds a VoiceMixer known clips and checks the stereo samples that come out. SetVoices hands over
 * the whole list of wanted voices and Render then pulls interleaved left/right frames. Positions,
 * fades and the limiter gain carry over inside the mixer, so the number and order of Render calls
 * is part of what a test sets up. Clips are mostly constant levels, where a sample tells the gain,
 * or ramps, where it tells the clip frame being read.
 */
#include "platform/audio/VoiceMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace rv {
namespace {

constexpr int kFrames = 256;

// `frames` counts per channel, so a stereo clip holds twice as many samples.
AudioClipRef Constant(int frames, float level, int channels = 1) {
    return std::make_shared<const AudioClip>(
        "c", channels, std::vector<float>(static_cast<size_t>(frames) * channels, level));
}

// A ramp 0, 1, 2, ... times `scale`, to see which frames were read.
AudioClipRef Ramp(int frames, float scale = 1.0f / 1000.0f) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        s[i] = static_cast<float>(i) * scale;
    }
    return std::make_shared<const AudioClip>("ramp", 1, std::move(s));
}

// The start time is 0, so a voice begins at clip frame 0 and, unlike one that joins midway, sounds
// at its full gain from the first sample.
AudioVoice Voice(std::uint64_t id, AudioClipRef clip, float gain = 1.0f, float pitch = 1.0f,
                 bool loop = false) {
    return AudioVoice{id, std::move(clip), 0.0f, gain, pitch, loop};
}

std::vector<float> Render(VoiceMixer& mixer, int frames = kFrames) {
    // The buffer starts at 99, not 0, so a sample that Render left unwritten cannot pass for
    // silence.
    std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);
    mixer.Render(out.data(), frames);
    return out;
}

TEST(VoiceMixer, MonoVoiceReachesBothChannelsAtItsGain) {
    VoiceMixer mixer;
    // The clip outlasts the buffer, so its end plays no part. 0.5 level times 0.5 gain is 0.25 on
    // both sides, with no loss from spreading mono to stereo.
    mixer.SetVoices({Voice(1, Constant(4 * kFrames, 0.5f), 0.5f)});
    auto out = Render(mixer);
    for (float s : out) {
        ASSERT_FLOAT_EQ(s, 0.25f);
    }
}

TEST(VoiceMixer, ASilentClipThatKeepsNoSamplesAddsNothing) {
    VoiceMixer mixer;
    // The silent voice comes first, so the audible one must still be mixed after it.
    mixer.SetVoices({Voice(1, AudioClip::Silent("s", 1, 4 * kFrames)),
                     Voice(2, Constant(4 * kFrames, 0.5f), 0.5f)});
    for (float s : Render(mixer)) {
        ASSERT_FLOAT_EQ(s, 0.25f);
    }
}

TEST(VoiceMixer, StereoVoiceKeepsItsChannelsApart) {
    std::vector<float> lr(kFrames * 2);
    for (int i = 0; i < kFrames; ++i) {
        lr[2 * i] = 0.5f;
        lr[2 * i + 1] = -0.25f;
    }
    VoiceMixer mixer;
    mixer.SetVoices({Voice(1, std::make_shared<const AudioClip>("lr", 2, lr))});
    auto out = Render(mixer, kFrames / 2);
    for (int i = 0; i < kFrames / 2; ++i) {
        ASSERT_FLOAT_EQ(out[2 * i], 0.5f);
        ASSERT_FLOAT_EQ(out[2 * i + 1], -0.25f);
    }
}

TEST(VoiceMixer, PitchReadsTheClipFasterAndItEnds) {
    VoiceMixer mixer;
    // At pitch 2 the 256 clip frames last for 128 output frames, which is why silence is expected
    // from kFrames / 2 on.
    mixer.SetVoices({Voice(1, Ramp(kFrames), 1.0f, 2.0f)});
    auto out = Render(mixer);
    EXPECT_FLOAT_EQ(out[2 * 10], 20.0f / 1000.0f);  // frame 10 reads clip frame 20
    // Half the buffer used the whole clip; the rest is silence.
    EXPECT_FLOAT_EQ(out[2 * (kFrames / 2)], 0.0f);
    EXPECT_FLOAT_EQ(out[2 * (kFrames - 1)], 0.0f);
    // A further buffer shows that the ended voice does not begin again.
    auto next = Render(mixer);
    EXPECT_FLOAT_EQ(next[0], 0.0f);
}

TEST(VoiceMixer, LoopWrapsAroundTheClip) {
    VoiceMixer mixer;
    mixer.SetVoices({Voice(1, Ramp(100), 1.0f, 1.0f, true)});
    auto out = Render(mixer);
    EXPECT_FLOAT_EQ(out[2 * 99], 99.0f / 1000.0f);
    EXPECT_FLOAT_EQ(out[2 * 100], 0.0f);
    // Output frame 205 is in the third pass over the 100-frame clip: 205 - 2 * 100 = 5.
    EXPECT_FLOAT_EQ(out[2 * 205], 5.0f / 1000.0f);
    EXPECT_EQ(mixer.PlayingCount(), 1u);
}

TEST(VoiceMixer, VoiceStartsAtItsStartTime) {
    VoiceMixer mixer;
    // The clip lasts one second, so a start time of 0.5 falls on frame kAudioSampleRate / 2. The
    // finer step keeps such a long ramp at a low level.
    AudioVoice v = Voice(1, Ramp(kAudioSampleRate, 1e-5f));
    v.startTime = 0.5f;
    mixer.SetVoices({v});
    auto first = Render(mixer);  // joined midway, so it fades in over the first buffer
    EXPECT_LT(first[0], 0.01f);
    auto out = Render(mixer);
    // The position moved on by kFrames during the fade-in, so the second buffer starts that much
    // further along.
    EXPECT_NEAR(out[0], (kAudioSampleRate / 2 + kFrames) * 1e-5f, 1e-4f);
}

TEST(VoiceMixer, VoiceLeftOutFadesOverOneBufferThenIsGone) {
    VoiceMixer mixer;
    AudioClipRef clip = Constant(10 * kFrames, 0.5f);
    mixer.SetVoices({Voice(1, clip)});
    Render(mixer);
    // An empty list does not cut the voice off. The next buffer carries it from about 0.5 down to
    // about 0, and only then does it leave the count.
    mixer.SetVoices({});
    auto fade = Render(mixer);
    EXPECT_GT(fade[0], 0.45f);
    EXPECT_LT(fade[2 * (kFrames - 1)], 0.01f);
    EXPECT_EQ(mixer.PlayingCount(), 0u);
    EXPECT_FLOAT_EQ(Render(mixer)[0], 0.0f);
}

TEST(VoiceMixer, GainChangeRampsAcrossTheBuffer) {
    VoiceMixer mixer;
    AudioClipRef clip = Constant(10 * kFrames, 0.5f);
    mixer.SetVoices({Voice(1, clip, 1.0f)});
    Render(mixer);
    mixer.SetVoices({Voice(1, clip, 0.0f)});
    auto out = Render(mixer);
    EXPECT_GT(out[0], 0.475f);
    // Halfway through the ramp the gain is 0.5, and 0.5 * 0.5 = 0.25. One frame changes the output
    // by about 0.002, so the tolerance covers a couple of frames.
    EXPECT_NEAR(out[2 * (kFrames / 2)], 0.25f, 0.005f);
    EXPECT_NEAR(out[2 * (kFrames - 1)], 0.0f, 0.01f);
}

TEST(VoiceMixer, KnownIdKeepsItsPositionAndANewIdStartsOver) {
    VoiceMixer mixer;
    AudioClipRef clip = Ramp(10 * kFrames);
    mixer.SetVoices({Voice(1, clip)});
    Render(mixer);
    // Listing the same id again must not rewind it: the second buffer starts at clip frame 256,
    // which reads 0.256.
    mixer.SetVoices({Voice(1, clip)});
    EXPECT_FLOAT_EQ(Render(mixer)[0], kFrames / 1000.0f);

    mixer.SetVoices({Voice(2, clip)});
    auto out = Render(mixer);
    // The old voice fades out while the new one plays from frame 0.
    EXPECT_NEAR(out[0], 2.0f * kFrames / 1000.0f, 0.005f);
    // The old voice reads about 0.767 here, so its fade must be practically complete for the sum
    // to stay within 1e-3 of the new voice's 0.255.
    EXPECT_NEAR(out[2 * (kFrames - 1)], (kFrames - 1) / 1000.0f, 1e-3f);
}

TEST(VoiceMixer, ClipThatRanOutIsNotRestartedWhileStillListed) {
    VoiceMixer mixer;
    // Half a buffer long, so the voice runs out inside the first Render. The mixer has to remember
    // the finished id while it stays listed, or SetVoices would take it for a new voice and play
    // 0.5 again.
    AudioClipRef clip = Constant(kFrames / 2, 0.5f);
    mixer.SetVoices({Voice(1, clip)});
    Render(mixer);
    // The main thread has not noticed for a few frames yet.
    for (int frame = 0; frame < 3; ++frame) {
        mixer.SetVoices({Voice(1, clip)});
        EXPECT_FLOAT_EQ(Render(mixer)[0], 0.0f);
    }
}

TEST(VoiceMixer, VoiceCountIsCapped) {
    VoiceMixer mixer(4);
    std::vector<AudioVoice> voices;
    for (std::uint64_t i = 1; i <= 10; ++i) {
        // With 0.1 per voice the sum counts the voices that sound: four give 0.4.
        voices.push_back(Voice(i, Constant(kFrames, 0.1f)));
    }
    mixer.SetVoices(voices);
    EXPECT_EQ(mixer.PlayingCount(), 4u);
    EXPECT_NEAR(Render(mixer)[0], 0.4f, 1e-6f);
}

TEST(VoiceMixer, ALoudSumIsTurnedDownNotClippedAndComesBackAfterwards) {
    VoiceMixer mixer;
    std::vector<AudioVoice> voices;
    for (std::uint64_t i = 1; i <= 4; ++i) {
        voices.push_back(Voice(i, Constant(8 * kFrames, 0.4f)));  // a sum of 1.6
    }
    mixer.SetVoices(voices);
    auto out = Render(mixer);
    float peak = 0.0f;
    for (float s : out) {
        peak = std::max(peak, std::fabs(s));
    }
    EXPECT_LE(peak, VoiceMixer::kCeiling + 1e-5f);  // held from the very first frame
    // Landing on the ceiling, not under it, shows the sum is turned down only as far as needed.
    EXPECT_NEAR(out.back(), VoiceMixer::kCeiling, 1e-5f);
    out = Render(mixer);
    // The lowered gain holds across the buffer boundary, without a jump at the first frame.
    EXPECT_NEAR(out.front(), VoiceMixer::kCeiling, 1e-5f);

    // Only one quiet voice left: the gain climbs back to 1, not at once.
    mixer.SetVoices({Voice(9, Constant(100 * kFrames, 0.2f), 1.0f, 1.0f, true)});
    Render(mixer);  // the others fade out
    Render(mixer);
    EXPECT_LT(mixer.LimiterGain(), 1.0f);
    for (int i = 0; i < 60; ++i) {  // 0.35 s
        out = Render(mixer);
    }
    EXPECT_FLOAT_EQ(mixer.LimiterGain(), 1.0f);
    // A plain 0.2 at the output means the limiter no longer touches the voice.
    EXPECT_NEAR(out.back(), 0.2f, 1e-6f);
}

TEST(VoiceMixer, ACompactClipSoundsLikeItsFloatOriginal) {
    std::vector<float> wave(2 * kFrames);
    for (size_t i = 0; i < wave.size(); ++i) {
        wave[i] = 0.6f * std::sin(static_cast<float>(i) * 0.05f);
    }
    const auto floats = std::make_shared<const AudioClip>("f", 2, wave);
    const auto compact =
        std::make_shared<const AudioClip>("c", 2, wave, kAudioSampleRate, SampleStorage::Compact16);
    // 0.73 makes reads fall between clip frames, so blending of neighbouring samples is compared
    // as well as direct reads.
    for (float pitch : {1.0f, 0.73f}) {
        SCOPED_TRACE(pitch);
        VoiceMixer a;
        VoiceMixer b;
        a.SetVoices({Voice(1, floats, 0.9f, pitch)});
        b.SetVoices({Voice(1, compact, 0.9f, pitch)});
        const auto outA = Render(a);
        const auto outB = Render(b);
        for (size_t i = 0; i < outA.size(); ++i) {
            // Allows two steps of a scale with 32767 steps per unit.
            ASSERT_NEAR(outA[i], outB[i], 2.0f / 32767) << i;
        }
    }
}

TEST(VoiceMixer, ALoudMomentInAQuietBufferIsHeldToTheCeilingWithTheGainEasedDownBeforeIt) {
    VoiceMixer mixer;
    std::vector<float> burst(kFrames, 0.3f);
    // Only ten of the 256 frames are loud. The gain must fall before frame 150, so the mixer has
    // to know the peak ahead of the frames it is writing.
    for (int i = 150; i < 160; ++i) {
        burst[static_cast<size_t>(i)] = 1.6f;
    }
    mixer.SetVoices({Voice(1, std::make_shared<const AudioClip>("burst", 1, burst))});
    const auto out = Render(mixer);
    for (int f = 0; f < kFrames; ++f) {
        ASSERT_LE(std::fabs(out[2 * f]), VoiceMixer::kCeiling + 1e-5f) << f;
    }
    EXPECT_NEAR(out[2 * 100], 0.3f, 1e-6f);                       // well before it: untouched
    EXPECT_LT(out[2 * 145], 0.3f);                                // just before it: already lower
    // The right side is the level that the burst's full reduction would give. Staying above it
    // five frames early shows a slope.
    EXPECT_GT(out[2 * 145], 0.3f * VoiceMixer::kCeiling / 1.6f);  // eased, not dropped
    EXPECT_NEAR(out[2 * 155], VoiceMixer::kCeiling, 1e-5f);
}

}  // namespace
}  // namespace rv
