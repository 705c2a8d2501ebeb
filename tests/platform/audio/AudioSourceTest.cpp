/*
 * Runs AudioSource components inside a TestWorld, with and without an AudioService, and follows
 * them from Play to the end of the clip or of their object.
 */
#include "platform/audio/AudioService.h"
#include "platform/audio/AudioSource.h"
#include "platform/testing/TestWorld.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(AudioSource, PlaysItsClipToTheEndAndStopsWithItsObject) {
    TestWorld world;
    AudioService audio;
    world.loop().AddService(&audio);
    auto* src = world.Create("speaker")->AddComponent<AudioSource>();
    src->SetClip("ball_hit_1");
    ASSERT_NE(src->clip, nullptr);
    const float length = src->clip->Length();

    src->Play();
    world.Step();
    EXPECT_TRUE(src->isPlaying());
    world.StepSeconds(length + 0.1f);
    EXPECT_FALSE(src->isPlaying());

    src->loop = true;
    src->Play();
    // Three lengths is well past the point where a clip that does not loop would have stopped.
    world.StepSeconds(length * 3);
    EXPECT_TRUE(src->isPlaying());
    src->gameObject()->SetActive(false);
    EXPECT_FALSE(src->isPlaying());

    world.scene().Destroy(src->gameObject());
    // The emitter count is read only after a step has followed Destroy.
    world.Step();
    EXPECT_EQ(audio.system().EmitterCount(), 0u);
}

TEST(AudioSource, WithoutAnAudioServiceEverythingIsSilent) {
    TestWorld world;
    auto* src = world.Create("mute")->AddComponent<AudioSource>();
    src->Play();
    world.Step();
    EXPECT_FALSE(src->isPlaying());
    // Clip lookup gives null as well, so callers must cope with having no clip.
    EXPECT_EQ(SoundClip("ball_hit_1"), nullptr);
}

}  // namespace
}  // namespace rv
