/*
 * Checks AudioSystem by looking at the voices it hands to a NullAudioDevice, so no sound hardware
 * is needed. A test sets up an emitter, calls Update with a time step and then reads both the
 * emitter's state and the device's last voices. The first Update after Play reports the sound at
 * its start without advancing it, which is why many tests spend one kStep before they count time.
 * Emitters that are muted, out of range or silenced by the mixer keep playing but are left out of
 * the voice list.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/NullAudioDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace rv {
namespace {

// A clip of constant level, so gains can be read straight off samples.
AudioClipRef ConstantClip(float seconds, std::string name = "test") {
    // The cast drops any fraction of a frame. The clip has one channel, so frames and samples are
    // the same number.
    auto frames = static_cast<size_t>(seconds * kAudioSampleRate);
    return std::make_shared<const AudioClip>(std::move(name), 1, std::vector<float>(frames, 0.5f));
}

// Steps are powers of two so that times add up exactly.
constexpr float kStep = 0.125f;

class AudioSystemTest : public ::testing::Test {
protected:
    // The system owns the device, so the raw pointer is taken before the move and is good only
    // until the device is replaced. Tests also keep using `emitter` after creating more emitters,
    // so its address must not change when others are added.
    AudioSystemTest() {
        auto device = std::make_unique<NullAudioDevice>();
        null = device.get();
        audio = std::make_unique<AudioSystem>(std::move(device));
        id = audio->CreateEmitter();
        emitter = audio->Emitter(id);
    }

    // Seconds of Update until the emitter's main clip stops; -1 if it never
    // does within `limit`.
    float SecondsUntilStopped(float limit) {
        // This step does not count towards the elapsed time, because a sound stays at its start
        // during the first Update after Play.
        audio->Update(kStep);  // the frame the sound was started in
        float elapsed = 0.0f;
        while (emitter->IsPlaying()) {
            // Checked before the next step, so a clip that ends exactly at the limit still returns
            // its time. Results are multiples of kStep.
            if (elapsed >= limit) {
                return -1.0f;
            }
            audio->Update(kStep);
            elapsed += kStep;
        }
        return elapsed;
    }

    // Matches the clip object and not its name, so two clips called "test" stay distinct. With
    // several emitters on one clip it returns the first match. The pointer leads into the device's
    // list: copy what you need before the next Update.
    const AudioVoice* FindVoice(const AudioClipRef& clip) const {
        for (const AudioVoice& v : null->LastVoices()) {
            if (v.clip == clip) {
                return &v;
            }
        }
        return nullptr;
    }

    NullAudioDevice* null = nullptr;
    std::unique_ptr<AudioSystem> audio;
    AudioEmitterId id;
    AudioEmitter* emitter = nullptr;
};

TEST_F(AudioSystemTest, ClipStopsAfterItsLengthDividedByPitch) {
    struct Case {
        float pitch;
        float expected;
    };
    // A clip of 1 s at pitch 2 is used up in 0.5 s, or four steps, and at pitch 0.5 in 2 s, or
    // sixteen. The same emitter is reused, so each round also proves that a finished clip can be
    // replaced and played again.
    for (Case c : {Case{1.0f, 1.0f}, Case{2.0f, 0.5f}, Case{0.5f, 2.0f}}) {
        SCOPED_TRACE(c.pitch);
        emitter->SetClip(ConstantClip(1.0f));
        emitter->SetPitch(c.pitch);
        emitter->Play();
        EXPECT_TRUE(emitter->IsPlaying());
        EXPECT_FLOAT_EQ(SecondsUntilStopped(10.0f), c.expected);
        EXPECT_FLOAT_EQ(emitter->Time(), 0.0f);
    }
}

TEST_F(AudioSystemTest, LoopKeepsPlayingAndWrapsItsTime) {
    emitter->SetClip(ConstantClip(0.75f));
    emitter->SetLoop(true);
    emitter->Play();
    audio->Update(kStep);
    for (int i = 0; i < 5; ++i) {  // 2.5 s: three and a third times round
        audio->Update(0.5f);
    }
    EXPECT_TRUE(emitter->IsPlaying());
    // Three full rounds take 2.25 s of the 2.5 s, which leaves 0.25 s. The kStep before the loop
    // adds nothing, as it was the starting frame.
    EXPECT_FLOAT_EQ(emitter->Time(), 0.25f);
    ASSERT_NE(FindVoice(emitter->Clip()), nullptr);
    EXPECT_TRUE(FindVoice(emitter->Clip())->loop);
}

TEST_F(AudioSystemTest, SoundStartedThisFrameIsStillPlayingNextFrame) {
    // Shorter than one frame: still reported for the frame it was started in.
    emitter->SetClip(ConstantClip(0.01f));
    emitter->Play();
    audio->Update(kStep);
    EXPECT_TRUE(emitter->IsPlaying());
    EXPECT_NE(FindVoice(emitter->Clip()), nullptr);
    // Only this second Update advances the clip, and 0.125 s is far more than its 0.01 s.
    audio->Update(kStep);
    EXPECT_FALSE(emitter->IsPlaying());
    EXPECT_TRUE(null->LastVoices().empty());
}

TEST_F(AudioSystemTest, PlayRestartsFromTheStartWithANewVoice) {
    emitter->SetClip(ConstantClip(2.0f));
    emitter->Play();
    audio->Update(kStep);
    audio->Update(0.5f);
    EXPECT_FLOAT_EQ(emitter->Time(), 0.5f);
    // The id is copied out because the voice list changes with the next Update.
    std::uint64_t first = FindVoice(emitter->Clip())->id;

    emitter->Play();
    EXPECT_FLOAT_EQ(emitter->Time(), 0.0f);
    audio->Update(kStep);
    const AudioVoice* again = FindVoice(emitter->Clip());
    ASSERT_NE(again, nullptr);
    // A fresh id marks the restart. With the old one, the voice would look like the same sound
    // carrying on.
    EXPECT_NE(again->id, first);
    EXPECT_FLOAT_EQ(again->startTime, 0.0f);
}

TEST_F(AudioSystemTest, APendingClipPlaysSilentlyFromItsStartOnceItsSamplesCome) {
    // Kept as a non-const pointer so that the test can fill in the samples later. The emitter
    // shares the same object and therefore sees them arrive.
    auto song = std::make_shared<AudioClip>("song", AudioClip::PendingTag{});
    emitter->SetClip(song);
    emitter->SetLoop(true);
    emitter->Play();
    for (int i = 0; i < 4; ++i) {
        audio->Update(0.5f);
    }
    // Waiting for its samples: playing, held at its start, and nothing heard.
    EXPECT_TRUE(emitter->IsPlaying());
    EXPECT_TRUE(emitter->Waiting());
    EXPECT_FLOAT_EQ(emitter->Time(), 0.0f);
    EXPECT_EQ(FindVoice(emitter->Clip()), nullptr);

    // One channel with kAudioSampleRate samples makes a clip of exactly 1 s.
    song->Fill(1, std::vector<float>(kAudioSampleRate, 0.5f));
    // The Update that first finds the samples counts as the starting frame: its 0.5 s are not
    // added, and the voice begins at 0. Only the following 0.25 s move the time.
    audio->Update(0.5f);
    const AudioVoice* voice = FindVoice(emitter->Clip());
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(voice->startTime, 0.0f);
    EXPECT_FALSE(emitter->Waiting());
    audio->Update(0.25f);
    EXPECT_FLOAT_EQ(emitter->Time(), 0.25f);
}

TEST_F(AudioSystemTest, ANewDeviceTakesOverWhatPlaysFromWhereItStands) {
    emitter->SetClip(ConstantClip(4.0f));
    emitter->Play();
    audio->Update(kStep);
    audio->Update(1.0f);
    auto next = std::make_unique<NullAudioDevice>();
    NullAudioDevice* later = next.get();
    // Destroys the first device, so the fixture's `null` would dangle. It is cleared, and
    // FindVoice, which reads through it, must not be used in the rest of this test.
    audio->SetDevice(std::move(next));  // the old one is gone
    null = nullptr;
    audio->Update(kStep);
    ASSERT_EQ(later->LastVoices().size(), 1u);
    // The starting frame adds nothing, the second Update adds 1 s and the third adds kStep, so the
    // new device is told to start 1.125 s into the clip.
    EXPECT_FLOAT_EQ(later->LastVoices()[0].startTime, 1.0f + kStep);
    EXPECT_TRUE(emitter->IsPlaying());
}

TEST_F(AudioSystemTest, OneShotOverlaysWithoutTouchingTheMainClip) {
    AudioClipRef music = ConstantClip(4.0f, "main");
    AudioClipRef click = ConstantClip(0.25f, "click");
    emitter->SetClip(music);
    emitter->SetVolume(0.5f);
    emitter->Play();
    audio->Update(kStep);
    audio->Update(kStep);

    // The main clip stands at one kStep here, as the first of the two updates only started it.
    // Neither its clip nor its time may change through this call.
    emitter->PlayOneShot(click, 0.5f);
    EXPECT_EQ(emitter->Clip(), music);
    EXPECT_TRUE(emitter->IsPlaying());
    EXPECT_FLOAT_EQ(emitter->Time(), kStep);
    audio->Update(kStep);
    ASSERT_NE(FindVoice(click), nullptr);
    // The emitter's volume applies to one-shots too: 0.5 times the shot's own scale of 0.5.
    EXPECT_FLOAT_EQ(FindVoice(click)->gain, 0.25f);
    EXPECT_NE(FindVoice(music), nullptr);

    // The shot's own starting frame has passed, so these two steps use up its 0.25 s.
    audio->Update(kStep);
    audio->Update(kStep);  // the one-shot's 0.25 s are over
    EXPECT_EQ(FindVoice(click), nullptr);
    EXPECT_EQ(emitter->OneShotCount(), 0);
    EXPECT_TRUE(emitter->IsPlaying());
    // Five updates have run and the first of them did not count, which leaves four steps, or 0.5
    // s.
    EXPECT_FLOAT_EQ(emitter->Time(), 4 * kStep);
}

TEST_F(AudioSystemTest, OneShotOnAStoppedEmitterDoesNotStartIt) {
    AudioClipRef click = ConstantClip(0.25f, "click");
    emitter->PlayOneShot(click);
    audio->Update(kStep);
    // IsPlaying speaks for the main clip only. A one-shot can be heard while it is false.
    EXPECT_FALSE(emitter->IsPlaying());
    EXPECT_NE(FindVoice(click), nullptr);
}

TEST_F(AudioSystemTest, StopSilencesMainClipAndOneShots) {
    emitter->SetClip(ConstantClip(2.0f));
    emitter->Play();
    emitter->PlayOneShot(ConstantClip(2.0f, "shot"));
    audio->Update(kStep);
    // One voice for the main clip and one for the shot, so the empty list below proves that Stop
    // ended both.
    ASSERT_EQ(null->LastVoices().size(), 2u);
    emitter->Stop();
    audio->Update(kStep);
    EXPECT_FALSE(emitter->IsPlaying());
    EXPECT_TRUE(null->LastVoices().empty());
}

TEST_F(AudioSystemTest, MutedEmitterIsSilentButKeepsTime) {
    emitter->SetClip(ConstantClip(2.0f));
    emitter->Play();
    emitter->SetMute(true);
    audio->Update(kStep);
    audio->Update(0.5f);
    EXPECT_TRUE(emitter->IsPlaying());
    // Time runs on under the mute: the starting frame adds nothing and the second Update adds 0.5
    // s.
    EXPECT_FLOAT_EQ(emitter->Time(), 0.5f);
    EXPECT_TRUE(null->LastVoices().empty());
    emitter->SetMute(false);
    audio->Update(kStep);
    ASSERT_EQ(null->LastVoices().size(), 1u);
    // Heard again from where it has got to, not from the start.
    EXPECT_FLOAT_EQ(null->LastVoices()[0].startTime, 0.5f + kStep);
}

TEST_F(AudioSystemTest, ChangingTheClipStopsTheOldOne) {
    emitter->SetClip(ConstantClip(2.0f));
    emitter->Play();
    // Play is not called again, so the emitter must be stopped by the change itself and not carry
    // on with the new clip.
    emitter->SetClip(ConstantClip(1.0f, "other"));
    EXPECT_FALSE(emitter->IsPlaying());
}

TEST_F(AudioSystemTest, PlayWithoutAClipPlaysNothing) {
    emitter->Play();
    EXPECT_FALSE(emitter->IsPlaying());
    // A clip with no samples is treated like no clip at all: Play leaves the emitter stopped.
    emitter->SetClip(std::make_shared<const AudioClip>("empty", 1, std::vector<float>{}));
    emitter->Play();
    EXPECT_FALSE(emitter->IsPlaying());
    audio->Update(kStep);
    EXPECT_TRUE(null->LastVoices().empty());
}

TEST_F(AudioSystemTest, GainFoldsEmitterGroupAndMasterVolumes) {
    emitter->SetGroup(AudioGroup::Music);
    emitter->SetVolume(0.5f);
    emitter->SetClip(ConstantClip(2.0f));
    emitter->Play();
    audio->Mixer().SetVolume(AudioGroup::Music, 0.5f);
    audio->Mixer().SetVolume(AudioGroup::Master, 0.8f);
    audio->Update(kStep);
    ASSERT_EQ(null->LastVoices().size(), 1u);
    // Emitter 0.5, music group 0.5 and master 0.8 multiply to 0.2. The user's music volume of 0.5
    // then brings it to 0.1.
    EXPECT_FLOAT_EQ(null->LastVoices()[0].gain, 0.5f * 0.5f * 0.8f);

    audio->Mixer().SetUserVolume(AudioGroup::Music, 0.5f);
    audio->Update(kStep);
    EXPECT_FLOAT_EQ(null->LastVoices()[0].gain, 0.5f * 0.5f * 0.8f * 0.5f);
    audio->Mixer().SetFocusMuted(true);
    audio->Update(kStep);
    // A gain of zero removes the voice from the list instead of handing it over silent.
    EXPECT_TRUE(null->LastVoices().empty());
}

TEST_F(AudioSystemTest, BlendsRunOnTheTimeUpdateIsGiven) {
    // The play mix is the system's default; 0.1 s blend from the menu mix.
    audio->Mixer().TransitionTo(AudioSystem::kPlaySnapshot, 0.1f);
    // A blend has no starting frame, unlike a sound: this first Update counts in full. Music is
    // halfway from 1.0 to 0.6, so it reads 0.8.
    audio->Update(0.05f);
    EXPECT_FLOAT_EQ(audio->Mixer().Volume(AudioGroup::Music), 0.8f);
    audio->Update(0.05f);
    EXPECT_FLOAT_EQ(audio->Mixer().Volume(AudioGroup::Music), 0.6f);
}

TEST_F(AudioSystemTest, DestroyedEmitterReadsEmptyAndFallsSilent) {
    emitter->SetClip(ConstantClip(2.0f));
    emitter->Play();
    audio->Update(kStep);
    ASSERT_EQ(null->LastVoices().size(), 1u);

    // From here on the fixture's `emitter` pointer must not be used. Only the id may still be
    // asked about, and it answers null.
    audio->DestroyEmitter(id);
    EXPECT_EQ(audio->Emitter(id), nullptr);
    EXPECT_EQ(audio->EmitterCount(), 0u);
    audio->Update(kStep);
    EXPECT_TRUE(null->LastVoices().empty());

    // The slot is reused, but the old id stays empty.
    AudioEmitterId next = audio->CreateEmitter();
    EXPECT_NE(audio->Emitter(next), nullptr);
    EXPECT_EQ(audio->Emitter(id), nullptr);
    audio->DestroyEmitter(id);  // stale: ignored
    EXPECT_NE(audio->Emitter(next), nullptr);
    // A default-built id refers to no emitter, even while a live one exists.
    EXPECT_EQ(audio->Emitter(AudioEmitterId{}), nullptr);
}

TEST_F(AudioSystemTest, VoicesOfDifferentEmittersNeverShareAnId) {
    // Both emitters share one clip object, so nothing but the id can tell their voices apart.
    // FindVoice would return only the first, hence the access by index.
    AudioClipRef clip = ConstantClip(2.0f);
    AudioEmitter* other = audio->Emitter(audio->CreateEmitter());
    emitter->SetClip(clip);
    other->SetClip(clip);
    emitter->Play();
    other->Play();
    audio->Update(kStep);
    ASSERT_EQ(null->LastVoices().size(), 2u);
    EXPECT_NE(null->LastVoices()[0].id, null->LastVoices()[1].id);
}

TEST(DistanceAttenuation, FallsLinearlyBetweenMinAndMax) {
    struct Case {
        float distance, expected;
    };
    // Full level up to the minimum distance, silence from the maximum on. Between them the level
    // is the share of the span still left: (10 - 6) / 8 = 0.5 and (10 - 9) / 8 = 0.125.
    for (Case c : {Case{0.0f, 1.0f}, Case{2.0f, 1.0f}, Case{6.0f, 0.5f}, Case{9.0f, 0.125f},
                   Case{10.0f, 0.0f}, Case{500.0f, 0.0f}}) {
        SCOPED_TRACE(c.distance);
        EXPECT_FLOAT_EQ(DistanceAttenuation(c.distance, 2.0f, 10.0f), c.expected);
    }
}

TEST_F(AudioSystemTest, SpatialEmitterIsAttenuatedByDistanceToTheListener) {
    emitter->SetClip(ConstantClip(4.0f));
    emitter->SetSpatial(true);
    emitter->SetDistanceRange(2.0f, 10.0f);
    emitter->SetPosition({0.0f, 0.0f, 6.0f});
    emitter->Play();
    audio->SetListenerPosition({0.0f, 0.0f, 0.0f});
    audio->Update(kStep);
    ASSERT_EQ(null->LastVoices().size(), 1u);
    // The distance is 6 in a range from 2 to 10, so half the level remains.
    EXPECT_FLOAT_EQ(null->LastVoices()[0].gain, 0.5f);

    audio->SetListenerPosition({0.0f, 0.0f, -20.0f});
    audio->Update(kStep);
    EXPECT_TRUE(null->LastVoices().empty());  // out of range: not mixed at all
    EXPECT_TRUE(emitter->IsPlaying());        // but still playing

    // The listener is still 26 units away. Full gain shows that position and range are ignored
    // once the emitter is not spatial.
    emitter->SetSpatial(false);
    audio->Update(kStep);
    ASSERT_EQ(null->LastVoices().size(), 1u);
    EXPECT_FLOAT_EQ(null->LastVoices()[0].gain, 1.0f);
}

TEST_F(AudioSystemTest, BadSettingsAreClampedNotStored) {
    emitter->SetVolume(3.0f);
    EXPECT_FLOAT_EQ(emitter->Volume(), 1.0f);
    emitter->SetVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(emitter->Volume(), 0.0f);
    // A negative pitch becomes 0, while an infinite one falls back to the normal 1.0, as it has no
    // usable nearest limit.
    emitter->SetPitch(-2.0f);
    EXPECT_FLOAT_EQ(emitter->Pitch(), 0.0f);
    emitter->SetPitch(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(emitter->Pitch(), 1.0f);
    // A reversed range must still leave a gap above zero, because the falloff is spread over the
    // span from minimum to maximum.
    emitter->SetDistanceRange(5.0f, 1.0f);
    EXPECT_GT(emitter->MaxDistance(), emitter->MinDistance());
}

TEST_F(AudioSystemTest, LoudestVoicesWinWhenTooManySound) {
    AudioClipRef clip = ConstantClip(2.0f);
    // With the fixture's emitter there are kMaxVoices + 7 sounds: one at 0.01, one at full volume
    // and the rest at 0.5. Seven must be dropped, and the faint one has to be among them.
    for (std::size_t i = 0; i < AudioSystem::kMaxVoices + 6; ++i) {
        AudioEmitter* e = audio->Emitter(audio->CreateEmitter());
        e->SetClip(clip);
        e->SetVolume(i == 0 ? 0.01f : 0.5f);
        e->Play();
    }
    AudioClipRef loud = ConstantClip(2.0f, "loud");
    // Started last on purpose. Choosing voices by the order they were started in would lose the
    // loudest sound.
    emitter->SetClip(loud);
    emitter->Play();
    audio->Update(kStep);
    ASSERT_EQ(null->LastVoices().size(), AudioSystem::kMaxVoices);
    EXPECT_NE(FindVoice(loud), nullptr);
    for (const AudioVoice& v : null->LastVoices()) {
        EXPECT_GE(v.gain, 0.5f);
    }
}

}  // namespace
}  // namespace rv
