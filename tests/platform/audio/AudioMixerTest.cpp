/*
 * Drives an AudioMixer through named snapshots and checks the volumes that come out. The fixture
 * registers two mixes and each test then calls TransitionTo, feeds time through Update and reads
 * the groups back. Three layers are kept apart: the mix that snapshots and SetVolume change, the
 * user volumes multiplied on top of it, and a focus mute that silences the result. Volume reads
 * the first layer alone, while EffectiveVolume folds them together with the master.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <limits>

namespace rv {
namespace {

class AudioMixerTest : public ::testing::Test {
protected:
    // Registering a snapshot does not apply it. The tests start from the mixer's own volumes,
    // which are 1 for each group and so happen to equal "Menu".
    void SetUp() override {
        mixer.AddSnapshot({"Menu", 1.0f, 1.0f, 1.0f});
        mixer.AddSnapshot({"Play", 0.8f, 0.2f, 0.6f});
    }

    void ExpectVolumes(float master, float music, float effects) const {
        EXPECT_FLOAT_EQ(mixer.Volume(AudioGroup::Master), master);
        EXPECT_FLOAT_EQ(mixer.Volume(AudioGroup::Music), music);
        EXPECT_FLOAT_EQ(mixer.Volume(AudioGroup::Effects), effects);
    }

    AudioMixer mixer;
};

TEST_F(AudioMixerTest, BlendMovesLinearlyAndLandsOnTheSnapshot) {
    ASSERT_TRUE(mixer.TransitionTo("Play", 1.0f));
    ExpectVolumes(1.0f, 1.0f, 1.0f);  // nothing moves before time passes
    EXPECT_TRUE(mixer.IsTransitioning());

    // Half of the 1 s blend: music goes 1.0 + (0.2 - 1.0) * 0.5 = 0.6, and master and effects
    // likewise reach 0.9 and 0.8.
    mixer.Update(0.5f);
    ExpectVolumes(0.9f, 0.6f, 0.8f);

    mixer.Update(0.75f);  // overshooting the end lands exactly on it
    ExpectVolumes(0.8f, 0.2f, 0.6f);
    EXPECT_FALSE(mixer.IsTransitioning());
    EXPECT_EQ(mixer.TargetSnapshot(), "Play");
}

TEST_F(AudioMixerTest, InterruptedBlendContinuesFromWhereItStood) {
    mixer.TransitionTo("Play", 1.0f);
    mixer.Update(0.25f);
    ExpectVolumes(0.95f, 0.8f, 0.9f);

    // The new blend starts from the current volumes and runs for its own 0.5 s. Music stands at
    // 0.8, so halfway to 1.0 it reads 0.9.
    mixer.TransitionTo("Menu", 0.5f);
    ExpectVolumes(0.95f, 0.8f, 0.9f);  // no jump back to either end
    mixer.Update(0.25f);
    ExpectVolumes(0.975f, 0.9f, 0.95f);
    mixer.Update(0.25f);
    ExpectVolumes(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(mixer.TargetSnapshot(), "Menu");
}

TEST_F(AudioMixerTest, NonPositiveDurationAppliesAtOnce) {
    // No Update follows: with a duration of zero or less the volumes must be in place when
    // TransitionTo returns.
    mixer.TransitionTo("Play", 0.0f);
    ExpectVolumes(0.8f, 0.2f, 0.6f);
    EXPECT_FALSE(mixer.IsTransitioning());
    mixer.TransitionTo("Menu", -3.0f);
    ExpectVolumes(1.0f, 1.0f, 1.0f);
}

TEST_F(AudioMixerTest, UnknownSnapshotLeavesTheMixAndWarns) {
    int warnings = 0;
    // Counts only warnings that name the missing snapshot, so other log lines cannot upset the
    // result. The lambda holds a reference to the local counter, so the listener has to be removed
    // before the test returns.
    int id = log::AddListener([&](LogLevel level, std::string_view line) {
        warnings += level == LogLevel::Warn && line.find("Nope") != std::string_view::npos;
    });
    mixer.TransitionTo("Play", 1.0f);
    mixer.Update(0.5f);
    EXPECT_FALSE(mixer.TransitionTo("Nope", 1.0f));
    log::RemoveListener(id);
    EXPECT_EQ(warnings, 1);
    mixer.Update(0.5f);  // the running blend carries on untouched
    ExpectVolumes(0.8f, 0.2f, 0.6f);
}

TEST_F(AudioMixerTest, EffectiveVolumeIsGroupTimesMaster) {
    mixer.TransitionTo("Play", 0.0f);
    EXPECT_FLOAT_EQ(mixer.EffectiveVolume(AudioGroup::Music), 0.8f * 0.2f);
    EXPECT_FLOAT_EQ(mixer.EffectiveVolume(AudioGroup::Effects), 0.8f * 0.6f);
    // The master is not multiplied by itself: the answer is 0.8, not 0.64.
    EXPECT_FLOAT_EQ(mixer.EffectiveVolume(AudioGroup::Master), 0.8f);
}

TEST_F(AudioMixerTest, SetVolumeEndsTheBlendAndClampsBadValues) {
    mixer.TransitionTo("Play", 1.0f);
    mixer.Update(0.5f);
    // Setting one group by hand freezes the others where the blend had brought them, here master
    // 0.9 and effects 0.8. The later Update must not move them, and 2.0 is cut to 1.0.
    mixer.SetVolume(AudioGroup::Music, 2.0f);
    EXPECT_FALSE(mixer.IsTransitioning());
    mixer.Update(0.5f);
    ExpectVolumes(0.9f, 1.0f, 0.8f);
    // NaN fails every ordered comparison, so a plain range check can let it through. It has to end
    // up as silence.
    mixer.SetVolume(AudioGroup::Effects, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(mixer.Volume(AudioGroup::Effects), 0.0f);
}

TEST_F(AudioMixerTest, UserVolumeSurvivesSnapshotsAndMultipliesOnTop) {
    mixer.SetUserVolume(AudioGroup::Master, 0.5f);
    mixer.SetUserVolume(AudioGroup::Music, 0.25f);
    mixer.TransitionTo("Play", 1.0f);
    mixer.Update(0.5f);
    mixer.Update(0.75f);
    // This changes the mix and not the user's setting, which is why UserVolume for effects still
    // reads 1.0 from its default.
    mixer.SetVolume(AudioGroup::Effects, 1.0f);
    EXPECT_FLOAT_EQ(mixer.UserVolume(AudioGroup::Master), 0.5f);
    EXPECT_FLOAT_EQ(mixer.UserVolume(AudioGroup::Music), 0.25f);
    EXPECT_FLOAT_EQ(mixer.UserVolume(AudioGroup::Effects), 1.0f);
    ExpectVolumes(0.8f, 0.2f, 1.0f);  // the mix itself is the snapshot's
    EXPECT_FLOAT_EQ(mixer.EffectiveVolume(AudioGroup::Master), 0.8f * 0.5f);
    // Both master factors and both music factors count: 0.8 * 0.5 * 0.2 * 0.25 = 0.02.
    EXPECT_FLOAT_EQ(mixer.EffectiveVolume(AudioGroup::Music), 0.8f * 0.5f * 0.2f * 0.25f);
    EXPECT_FLOAT_EQ(mixer.EffectiveVolume(AudioGroup::Effects), 0.8f * 0.5f);

    mixer.SetUserVolume(AudioGroup::Music, 3.0f);
    EXPECT_FLOAT_EQ(mixer.UserVolume(AudioGroup::Music), 1.0f);
    mixer.SetUserVolume(AudioGroup::Music, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(mixer.UserVolume(AudioGroup::Music), 0.0f);
}

TEST_F(AudioMixerTest, FocusMuteSilencesWithoutTouchingMixOrUserVolumes) {
    mixer.SetUserVolume(AudioGroup::Effects, 0.5f);
    mixer.SetFocusMuted(true);
    // A blend finishing while in the background must not bring sound back.
    mixer.TransitionTo("Play", 0.5f);
    mixer.Update(1.0f);
    for (AudioGroup g : {AudioGroup::Master, AudioGroup::Music, AudioGroup::Effects}) {
        EXPECT_FLOAT_EQ(mixer.EffectiveVolume(g), 0.0f) << AudioGroupName(g);
    }
    // The mix went on blending under the mute, so lifting it gives the finished snapshot at once:
    // 0.8 * 0.6 * 0.5 = 0.24 for effects.
    ExpectVolumes(0.8f, 0.2f, 0.6f);
    mixer.SetFocusMuted(false);
    EXPECT_FLOAT_EQ(mixer.EffectiveVolume(AudioGroup::Effects), 0.8f * 0.6f * 0.5f);
}

TEST_F(AudioMixerTest, SnapshotOfTheSameNameIsReplaced) {
    // "Play" already exists from SetUp. If the old entry were found first, the volumes would read
    // 0.8, 0.2 and 0.6.
    mixer.AddSnapshot({"Play", 0.5f, 0.5f, 0.5f});
    mixer.TransitionTo("Play", 0.0f);
    ExpectVolumes(0.5f, 0.5f, 0.5f);
}

}  // namespace
}  // namespace rv
