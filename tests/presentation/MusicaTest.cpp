/*
 * Drives the music component by hand and listens to what comes out: the clip on its emitter, the
 * mixer's level and, for restarts, the voice id at the null audio device. The fixture puts two
 * emitters and the component on one object and steps the world once before each test. Time passes
 * only through the world's steps, so gaps and blends can be checked to fractions of a second. The
 * last test covers the component that plays a random clip at each showing of its object.
 */
#include "presentation/Musica.h"

#include "platform/audio/AudioService.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/testing/TestWorld.h"
#include "presentation/SomRandomEfeito.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rv {
namespace {

// A clip of its own, so a test can tell which track an emitter holds.
AudioClipRef Track(const std::string& name, float seconds = 30) {
    // At the default 30 seconds a track outlasts each test's waiting, so silence means that it was
    // stopped, not that it ran out.
    const auto frames = static_cast<size_t>(seconds * kAudioSampleRate);
    return std::make_shared<const AudioClip>(name, 1, std::vector<float>(frames, 0.1f));
}

class MusicaTest : public ::testing::Test {
protected:
    MusicaTest() {
        world.loop().AddService(&audio);
        GameObject* o = world.Create("Music");
        music = o->AddComponent<AudioSource>();
        music->group = AudioGroup::Music;
        music->loop = true;
        fx = o->AddComponent<AudioSource>();  // the first one is the music emitter
        musica = o->AddComponent<Musica>();
        musica->somFx = fx;
        musica->musicas = {Track("t0"), Track("t1"), Track("t2")};
        musica->somClick = {Track("c0", 0.1f), Track("c1", 0.1f), Track("c2", 0.1f)};
        musica->musicaVenceCampeonato = Track("win");
        // The listener captures this fixture, so the destructor has to remove it before the
        // fixture is gone.
        logId = log::AddListener([this](LogLevel, std::string_view line) {
            if (line.find("<MUS>") != std::string_view::npos) {
                lines.emplace_back(line);
            }
        });
        world.Step();
    }
    ~MusicaTest() override { log::RemoveListener(logId); }

    [[nodiscard]] std::string Playing() const {
        return music->isPlaying() && music->clip ? music->clip->Name() : "";
    }
    // Id of the one voice the device hears; a restarted sound gets a new one.
    [[nodiscard]] std::uint64_t MusicVoice() {
        const auto& voices = static_cast<NullAudioDevice&>(audio.system().Device()).LastVoices();
        // Anything but exactly one voice gives 0, so a second sound cannot be mistaken for the
        // music.
        return voices.size() == 1 ? voices[0].id : 0;
    }
    [[nodiscard]] float MusicLevel() { return audio.system().Mixer().Volume(AudioGroup::Music); }

    TestWorld world;
    AudioService audio;
    AudioSource* music = nullptr;
    AudioSource* fx = nullptr;
    Musica* musica = nullptr;
    std::vector<std::string> lines;
    int logId = 0;
};

TEST_F(MusicaTest, NextTrackComesAfterAOneSecondGapAndWrapsToTheFirst) {
    ASSERT_EQ(musica->som, music);  // taken from its own object
    // The last of the three tracks, so the ProximaMusica below has to wrap from 2 to 0.
    musica->musicaAtual = 2;
    musica->TrocarMusica();
    world.Step();
    EXPECT_EQ(Playing(), "t0");

    musica->ProximaMusica();
    world.Step();
    EXPECT_EQ(Playing(), "");  // stopped at once
    world.StepSeconds(0.9f);
    EXPECT_EQ(Playing(), "");
    // Together with the steps before, this brings the wait to a little over 1.05 seconds, just
    // past the gap.
    world.StepSeconds(0.15f);
    EXPECT_EQ(Playing(), "t0");
    EXPECT_EQ(musica->musicaAtual, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Proxima musica: 2"), std::string::npos);
    EXPECT_NE(lines[1].find("Proxima musica: 0"), std::string::npos);

    musica->ProximaMusica();
    world.StepSeconds(1.1f);
    EXPECT_EQ(Playing(), "t1");
}

TEST_F(MusicaTest, TheGapIsScaledTimeAndDisablingDuringItLeavesTheMusicStopped) {
    musica->ProximaMusica();
    // With time stopped the gap does not run down, so even two seconds of steps bring no track.
    world.SetTimeScale(0);
    world.StepSeconds(2);
    EXPECT_EQ(Playing(), "");
    world.SetTimeScale(1);
    world.StepSeconds(1.1f);
    EXPECT_EQ(Playing(), "t1");

    musica->ProximaMusica();
    world.StepSeconds(0.5f);
    // Switching the object off drops the pending start, and switching it on again does not bring
    // it back. The index stays at 1, the track last reached.
    musica->gameObject()->SetActive(false);
    musica->gameObject()->SetActive(true);
    world.StepSeconds(2);
    EXPECT_EQ(Playing(), "");
    EXPECT_EQ(musica->musicaAtual, 1);
}

TEST_F(MusicaTest, TrackZeroNeverMovesTheRotation) {
    musica->ProximaMusica();
    world.StepSeconds(1.1f);
    // Plays t0 but leaves the index at 1, which is why the next change gives t2 and not t1.
    musica->LigaMusicaBackground();
    world.Step();
    EXPECT_EQ(Playing(), "t0");
    musica->ProximaMusica();
    world.StepSeconds(1.1f);
    EXPECT_EQ(Playing(), "t2");  // continues from the index last reached
}

TEST_F(MusicaTest, MenuMixKeepsAPlayingTrackAndStartsTrackZeroOtherwise) {
    musica->MusicaMenu();
    world.Step();
    EXPECT_EQ(Playing(), "t0");

    musica->MusicaJogo();  // play mix, music stopped
    world.StepSeconds(0.1f);
    EXPECT_FLOAT_EQ(MusicLevel(), 0.6f);
    EXPECT_EQ(Playing(), "");
    musica->ProximaMusica();
    world.StepSeconds(1.1f);
    ASSERT_EQ(Playing(), "t1");
    // Remembered before the menu mix, since the clip name alone would look the same after a
    // restart.
    const std::uint64_t voice = MusicVoice();

    musica->MusicaMenu();
    world.StepSeconds(0.05f);
    // The level climbs from 0.6 to 1.0, so half the time gives 0.6 + 0.4 / 2 = 0.8.
    EXPECT_NEAR(MusicLevel(), 0.8f, 0.05f);  // halfway through the 0.1 s blend
    world.StepSeconds(0.06f);
    EXPECT_FLOAT_EQ(MusicLevel(), 1.0f);
    EXPECT_EQ(Playing(), "t1");
    EXPECT_EQ(MusicVoice(), voice);  // a restart would be a new voice
}

TEST_F(MusicaTest, MixBlendsRunOnUnscaledTime) {
    world.SetTimeScale(0);
    musica->MusicaJogo();
    world.StepSeconds(0.12f);
    EXPECT_FLOAT_EQ(MusicLevel(), 0.6f);
    EXPECT_EQ(audio.system().Mixer().TargetSnapshot(), "Play");
}

TEST_F(MusicaTest, PlayMixStopsEvenWhenSilentAndVictoryReplacesTheTrack) {
    musica->MusicaJogo();
    world.StepSeconds(0.12f);
    EXPECT_EQ(Playing(), "");
    EXPECT_FLOAT_EQ(MusicLevel(), 0.6f);

    // Starts a track, so that the victory music has one to replace.
    musica->TrocarMusica();
    world.Step();
    musica->MusicaVenceCampeonato();
    world.StepSeconds(0.12f);
    EXPECT_EQ(Playing(), "win");
    EXPECT_EQ(audio.system().Mixer().TargetSnapshot(), "Menu");
    EXPECT_FLOAT_EQ(MusicLevel(), 1.0f);
}

TEST_F(MusicaTest, ClicksArePickedFromTheListOnTheEffectsEmitter) {
    std::set<std::string> heard;
    // Forty picks from three clips make it very unlikely that one is left out by chance.
    for (int i = 0; i < 40; ++i) {
        musica->SomClick();
        world.Step();
        ASSERT_TRUE(fx->isPlaying());
        heard.insert(fx->clip->Name());
    }
    EXPECT_EQ(heard, (std::set<std::string>{"c0", "c1", "c2"}));
    EXPECT_EQ(Playing(), "");  // the music emitter is left alone
}

TEST(SomRandomEfeito, EachShowingPlaysOneRandomClip) {
    TestWorld world;
    AudioService audio;
    world.loop().AddService(&audio);
    GameObject* o = world.Create("Pickup");
    auto* src = o->AddComponent<AudioSource>();
    auto* random = o->AddComponent<SomRandomEfeito>();
    random->somPossivel = {Track("a", 0.5f), Track("b", 0.5f)};
    int plays = 0;
    std::set<std::string> heard;
    // Steps once and counts the showing if the emitter is playing. A clip lasts half a second, so
    // it cannot have ended within that step.
    auto count = [&] {
        world.Step();
        if (src->isPlaying()) {
            ++plays;
            heard.insert(src->clip->Name());
        }
    };
    count();  // first showing: the start plays, the enable before it does not
    EXPECT_EQ(plays, 1);
    for (int i = 0; i < 30; ++i) {
        o->SetActive(false);
        world.Step();
        EXPECT_FALSE(src->isPlaying());
        o->SetActive(true);
        count();
    }
    // One from the first showing and 30 from the loop.
    EXPECT_EQ(plays, 31);
    EXPECT_EQ(heard, (std::set<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace rv
