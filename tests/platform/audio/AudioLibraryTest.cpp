/*
 * Checks the synthesised sounds and the library that makes, keeps and defers them. The first group
 * shares one fully made library and measures its clips: level, ending, loudness and repeatability.
 * The next builds fresh libraries to see when work happens: on first use, in the background, when
 * a song is played, or not at all in silent mode. The last tests the clips themselves: repair of
 * bad samples, late filling and 16-bit storage.
 */
#include "platform/audio/AudioLibrary.h"

#include "platform/audio/MusicLoops.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <thread>
#include <vector>

namespace rv {
namespace {

// Root mean square over all channels together; a constant 0.5 gives 0.5. ToFloats makes it work
// for compact clips too, whose Samples are empty.
float Rms(const AudioClip& clip) {
    const std::vector<float> samples = clip.ToFloats();
    double sum = 0.0;
    for (float s : samples) {
        sum += static_cast<double>(s) * s;
    }
    // The lower bound of 1 avoids dividing by zero, so an empty clip gives 0.
    return static_cast<float>(std::sqrt(sum / std::max<size_t>(1, samples.size())));
}

class AudioLibraryTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, because making every clip is the costly part. The tests share
    // the result and only read from it.
    static void SetUpTestSuite() {
        library = new AudioLibrary();
        library->SynthesiseAll();
    }
    static void TearDownTestSuite() {
        delete library;
        library = nullptr;
    }
    static AudioLibrary* library;
};
AudioLibrary* AudioLibraryTest::library = nullptr;

TEST_F(AudioLibraryTest, EveryClipIsAudibleFiniteAndWithinRange) {
    auto names = library->Names();
    ASSERT_GE(names.size(), 30u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        AudioClipRef clip = library->Get(name);
        // Ends the test here, since everything below dereferences the clip.
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Name(), name);
        EXPECT_TRUE(clip->Channels() == 1 || clip->Channels() == 2);
        EXPECT_EQ(clip->SampleRate(), kAudioSampleRate);
        EXPECT_GT(clip->Length(), 0.04f);
        EXPECT_LE(clip->Length(), 70.0f);
        float peak = 0.0f;
        for (float s : clip->ToFloats()) {
            // Needed before the peak: std::max(peak, NaN) returns peak, so a NaN would pass the
            // range checks unnoticed.
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(peak, 0.3f);
        EXPECT_GT(Rms(*clip), 0.02f);
    }
}

TEST_F(AudioLibraryTest, EffectsEndInSilenceSoTheyNeverClick) {
    auto music = library->MusicNames();
    for (const std::string& name : library->Names()) {
        // Songs are left out; they are stored compactly, so Samples would be empty and back()
        // invalid.
        if (std::find(music.begin(), music.end(), name) != music.end()) {
            continue;
        }
        SCOPED_TRACE(name);
        // The reference outlives the temporary handle because the library keeps the clip.
        const auto& s = library->Get(name)->Samples();
        EXPECT_LT(std::fabs(s.back()), 1e-3f);
    }
}

TEST_F(AudioLibraryTest, SongsAreStereoOverAMinuteAndMasteredAlike) {
    auto music = library->MusicNames();
    for (const char* expected : {"music_menu", "music_play_1", "music_play_2", "music_victory"}) {
        EXPECT_NE(std::find(music.begin(), music.end(), expected), music.end()) << expected;
    }
    // Lengths follow from tempo and bars.
    struct Case {
        const char* name;
        float bpm;
        int bars;
    };
    for (Case c : {Case{"music_menu", 100, 28}, Case{"music_play_1", 128, 36},
                   Case{"music_play_2", 140, 40}, Case{"music_victory", 120, 32}}) {
        SCOPED_TRACE(c.name);
        AudioClipRef clip = library->Get(c.name);
        EXPECT_EQ(clip->Channels(), 2);
        EXPECT_NEAR(clip->Length(), music::SongSeconds(c.bpm, c.bars), 1e-3f);
        EXPECT_GE(clip->Length(), 60.0f);
        // Kept at 16 bits: half the memory of floats.
        EXPECT_TRUE(clip->Compact());
        // Two channels at two bytes per sample, so four bytes a frame.
        EXPECT_EQ(clip->SampleBytes(), static_cast<size_t>(clip->FrameCount()) * 2 * 2);
        const std::vector<float> samples = clip->ToFloats();
        synth::Sound sound{2, samples};
        // All songs must land within 0.5 of the same loudness, so none jumps out when the music
        // changes.
        EXPECT_NEAR(synth::IntegratedLoudness(sound), -16.0, 0.5);
        float peak = 0.0f;
        for (float s : samples) {
            peak = std::max(peak, std::fabs(s));
        }
        // Conversion to 16 bits may round a sample at the ceiling up, so one step of 1/32767 is
        // allowed.
        EXPECT_LE(peak, 0.8f + 1.0f / 32767);  // the limiter's ceiling, to 16 bits
        // No stretch of a song is left silent: every second carries sound.
        const auto perSecond = static_cast<size_t>(kAudioSampleRate) * 2;
        // Samples are interleaved, so one second is the rate times two. A last stretch shorter
        // than a second is not measured.
        for (size_t at = 0; at + perSecond <= samples.size(); at += perSecond) {
            synth::Sound second{2,
                                {samples.begin() + static_cast<std::ptrdiff_t>(at),
                                 samples.begin() + static_cast<std::ptrdiff_t>(at + perSecond)}};
            ASSERT_GT(Rms(AudioClip("second", 2, second.samples)), 0.01f)
                << "second " << at / perSecond;
        }
    }
}

TEST_F(AudioLibraryTest, SynthesisIsDeterministicAndVariantsDiffer) {
    // Makes each clip again on its own; the comparison is exact, with no tolerance, so any random
    // source must start from a fixed state.
    AudioLibrary again;
    for (const std::string& name : library->Names()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(again.Get(name)->ToFloats(), library->Get(name)->ToFloats());
    }
    EXPECT_NE(library->Get("ball_hit_1")->Samples(), library->Get("ball_hit_2")->Samples());
    EXPECT_NE(library->Get("footstep_1")->Samples(), library->Get("footstep_3")->Samples());
    // The female cry sits higher than the male one: more zero crossings.
    auto crossings = [](const AudioClip& clip) {
        int n = 0;
        const auto& s = clip.Samples();
        for (size_t i = 1; i < s.size(); ++i) {
            // Adds 1 where neighbours differ in sign, with zero counted as positive: 0.2, -0.1, 0,
            // 0.3 gives 2.
            n += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
        }
        return n;
    };
    EXPECT_GT(crossings(*library->Get("ouch_female_1")), crossings(*library->Get("ouch_male_1")));
}

TEST(AudioLibrary, MakesClipsOnFirstUseAndKeepsThem) {
    AudioLibrary library;
    EXPECT_EQ(library.SynthesisedCount(), 0u);
    AudioClipRef click = library.Get("ui_click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(library.SynthesisedCount(), 1u);
    // Compares handles, not samples: the second call must return the very same clip.
    EXPECT_EQ(library.Get("ui_click"), click);
    EXPECT_TRUE(library.Has("music_menu"));
    // Still 1, so asking whether a song exists did not make it.
    EXPECT_EQ(library.SynthesisedCount(), 1u);
}

TEST(AudioLibrary, PreparedClipsAreMadeOffThreadAndMatchTheDirectOnes) {
    AudioLibrary direct;
    AudioLibrary prepared;
    // "kazoo" is no known clip; it must not disturb the others in the list.
    prepared.Prepare({"music_victory", "ui_click", "kazoo"});
    prepared.Prepare({"music_victory"});  // already on its way: not started twice
    // Work started in the background is not counted yet; the count rises when Get collects a clip.
    EXPECT_EQ(prepared.SynthesisedCount(), 0u);
    // Songs are held at 16 bits, so the compact samples are compared; comparing Samples would only
    // compare two empty vectors.
    EXPECT_EQ(prepared.Get("music_victory")->CompactSamples(),
              direct.Get("music_victory")->CompactSamples());
    EXPECT_EQ(prepared.Get("ui_click")->Samples(), direct.Get("ui_click")->Samples());
    // The unknown name adds nothing to the count.
    EXPECT_EQ(prepared.SynthesisedCount(), 2u);
    // One left running when the library goes is waited for, not cut off.
    AudioLibrary leaving;
    // The library is destroyed at the end of the test while this song may still be in the making.
    leaving.Prepare({"music_menu"});
}

TEST(AudioLibrary, ASongAskedForWhenPlayedIsMadeOnlyOnceSomethingPlaysIt) {
    AudioLibrary library;
    // Returns a named clip with no samples yet, which a caller can hold and pass on before the
    // song exists.
    AudioClipRef song = library.GetWhenPlayed("music_victory");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->Name(), "music_victory");
    EXPECT_TRUE(song->Pending());
    EXPECT_EQ(song->FrameCount(), 0);
    // Asking again gives the same clip, so all holders see it filled together.
    EXPECT_EQ(library.GetWhenPlayed("music_victory"), song);
    // Not started by being asked for: still pending a while later.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(song->Pending());
    // Neither request has caused any synthesis.
    EXPECT_EQ(library.SynthesisedCount(), 0u);

    library.StartMaking(song);
    // Get waits for it and hands out the same clip, now whole.
    EXPECT_EQ(library.Get("music_victory"), song);
    // The handle taken at the start is now filled, so earlier holders need not fetch the clip
    // again.
    EXPECT_FALSE(song->Pending());
    EXPECT_TRUE(song->Compact());
    EXPECT_GT(song->Length(), 60.0f);
    EXPECT_EQ(library.SynthesisedCount(), 1u);

    // Effects are not deferred, and a silent library's songs are made at once.
    EXPECT_FALSE(library.GetWhenPlayed("ui_click")->Pending());
    AudioLibrary silent;
    // Must come before the request, since it decides whether the song is deferred.
    silent.SetSilent(true);
    EXPECT_FALSE(silent.GetWhenPlayed("music_menu")->Pending());
}

TEST(AudioLibrary, SilentEffectsKeepTheirLengthWithoutBeingMade) {
    AudioLibrary made;
    AudioLibrary silent;
    silent.SetSilent(true);
    for (const char* name : {"cheer", "ui_click", "footstep_2", "music_menu"}) {
        SCOPED_TRACE(name);
        const AudioClipRef quiet = silent.Get(name);
        ASSERT_NE(quiet, nullptr);
        // The length is compared for effects only, which also spares making the whole song in the
        // other library.
        if (std::string_view(name) != "music_menu") {
            const AudioClipRef heard = made.Get(name);
            EXPECT_EQ(quiet->FrameCount(), heard->FrameCount());
            EXPECT_EQ(quiet->Channels(), heard->Channels());
        }
        // No sample memory is held, yet ToFloats still yields zeros for the clip's length.
        EXPECT_EQ(quiet->SampleBytes(), 0u);
        const std::vector<float> samples = quiet->ToFloats();
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0; }));
    }
    // One the level table does not know is made, to learn its length.
    AudioLibrary unknown(nullptr);
    unknown.SetSilent(true);
    // Equal to the audible version: even in silent mode this clip carries its real samples.
    EXPECT_EQ(unknown.Get("ui_click")->Samples(), made.Get("ui_click")->Samples());
}

TEST(AudioLibrary, UnknownNameGivesNothingAndWarnsOnce) {
    AudioLibrary library;
    int warnings = 0;
    int id = log::AddListener([&](LogLevel level, std::string_view line) {
        // Adds 1 only for a warning that names the clip, so unrelated log lines do not disturb the
        // count.
        warnings += level == LogLevel::Warn && line.find("kazoo") != std::string_view::npos;
    });
    EXPECT_EQ(library.Get("kazoo"), nullptr);
    // The second request also returns null but must not warn again.
    EXPECT_EQ(library.Get("kazoo"), nullptr);
    log::RemoveListener(id);
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(library.Has("kazoo"));
}

TEST(AudioClip, RepairsDamagedSamples) {
    // Three samples in two channels are one and a half frames: 0.5 and the NaN form the frame that
    // stays, 0.25 is dropped.
    std::vector<float> samples{0.5f, std::numeric_limits<float>::quiet_NaN(), 0.25f};
    AudioClip stereo("bad", 2, samples);
    EXPECT_EQ(stereo.FrameCount(), 1);  // the partial frame is dropped
    EXPECT_EQ(stereo.Samples()[1], 0.0f);
    // Five channels and a rate of -1 are not usable; the clip falls back to mono and the standard
    // rate.
    AudioClip odd("odd", 5, samples, -1);
    EXPECT_EQ(odd.Channels(), 1);
    EXPECT_EQ(odd.SampleRate(), kAudioSampleRate);
}

TEST(AudioClip, APendingClipTakesItsSamplesOnceRepairedAsABuiltOne) {
    AudioClip clip("later", AudioClip::PendingTag{});
    EXPECT_TRUE(clip.Pending());
    EXPECT_EQ(clip.FrameCount(), 0);
    // The same damaged input as for a clip built directly, so both ways must give one frame with
    // the NaN turned to 0.
    clip.Fill(2, {0.5f, std::nanf(""), 0.25f});
    EXPECT_FALSE(clip.Pending());
    EXPECT_EQ(clip.FrameCount(), 1);
    EXPECT_EQ(clip.Samples()[1], 0.0f);
    int errors = 0;
    int id = log::AddListener(
        [&](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });
    // A clip can be filled once. The second attempt logs an error and changes nothing, so samples
    // already in use never move.
    clip.Fill(1, {1.0f, 1.0f, 1.0f});
    log::RemoveListener(id);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(clip.FrameCount(), 1);  // the first samples stay
}

TEST(AudioClip, ACompactClipKeepsItsSamplesTo16BitsInHalfTheMemory) {
    // Eight samples in two channels make four frames. Among them are 1.5, beyond full scale, and a
    // NaN.
    const std::vector<float> samples{0.5f, -0.25f, 1.0f, -1.0f, 1.5f, std::nanf(""), 0.0001f, 0};
    AudioClip compact("c", 2, samples, kAudioSampleRate, SampleStorage::Compact16);
    EXPECT_TRUE(compact.Compact());
    // Code that needs samples from a compact clip has to go through ToFloats or CompactSamples.
    EXPECT_TRUE(compact.Samples().empty());
    EXPECT_EQ(compact.FrameCount(), 4);
    // 16 bytes instead of the 32 that eight floats take.
    EXPECT_EQ(compact.SampleBytes(), samples.size() * 2);
    const std::vector<float> back = compact.ToFloats();
    const float expected[] = {0.5f, -0.25f, 1.0f, -1.0f, 1.0f, 0.0f, 0.0001f, 0};  // held, repaired
    ASSERT_EQ(back.size(), std::size(expected));
    for (size_t i = 0; i < back.size(); ++i) {
        // One 16-bit step of tolerance: 0.0001 is about 3.28 steps, so stored as 3 it comes back
        // as roughly 0.0000916.
        EXPECT_NEAR(back[i], expected[i], 1.0f / 32767) << i;
    }
}

}  // namespace
}  // namespace rv
