/*
 * Checks the sounds of the pooled effects that BuildPools makes. HeardFrom shows one pool's effect
 * many times and gathers the names of the clips, which must be exactly the takes listed for that
 * pool: none unheard, none extra. The second test checks that choosing a take draws nothing from
 * the shared Random, so showing an effect does not shift the numbers other code gets from it.
 */
#include "content/Templates.h"
#include "platform/audio/AudioService.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/testing/TestWorld.h"
#include "presentation/PoolingCentral.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace rv {
namespace {

// The clips one pool's effect plays over many showings.
std::set<std::string> HeardFrom(const Ref<PoolObjs> PoolingCentral::*slot) {
    TestWorld world;
    AudioService audio;
    world.loop().AddService(&audio);
    PoolingCentral* pools = BuildPools(world.scene());
    world.Step();
    std::set<std::string> heard;
    // Enough showings to hear every take: with three equally likely ones, the chance of missing
    // one is about 3 x (2/3)^24, below 0.0002.
    for (int i = 0; i < 24; ++i) {
        GameObject* copy = PoolingCentral::Play(pools->*slot, Vec3(0), Vec3(0));
        EXPECT_NE(copy, nullptr);
        // EXPECT_NE records the failure but runs on, and ASSERT macros need a void function, so
        // the loop is left here before the null is used.
        if (!copy) {
            break;
        }
        world.Step();
        auto* source = copy->GetComponent<AudioSource>();
        EXPECT_TRUE(source->isPlaying());
        heard.insert(source->clip->Name());
        copy->SetActive(false);
        // Some pools rest between placements.
        world.StepSeconds((pools->*slot)->tempoMinimo);
    }
    return heard;
}

TEST(EffectTemplates, CriesAndKnocksTakeARandomTakeEachShowing) {
    const struct {
        const Ref<PoolObjs> PoolingCentral::*slot;
        std::set<std::string> takes;
    } cases[] = {
        {&PoolingCentral::FxBallHit, {"ball_hit_1", "ball_hit_2", "ball_hit_3"}},
        {&PoolingCentral::FxHitOuch, {"ouch_male_1", "ouch_male_2"}},
        {&PoolingCentral::FxHitOuchFem, {"ouch_female_1", "ouch_female_2"}},
        {&PoolingCentral::FxKnockOut, {"cheer", "applause"}},
        {&PoolingCentral::FxExplosion, {"explosion"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HeardFrom(c.slot), c.takes);
    }
}

TEST(EffectTemplates, PickingATakeLeavesTheMatchRandomAlone) {
    Random::Seed(3);
    std::vector<int> expected;
    for (int i = 0; i < 5; ++i) {
        expected.push_back(Random::Range(0, 1 << 30));
    }
    // Given the same seed as above, so both runs of numbers should start from the same place.
    TestWorld world(3);
    AudioService audio;
    world.loop().AddService(&audio);
    PoolingCentral* pools = BuildPools(world.scene());
    world.Step();
    for (int i = 0; i < 6; ++i) {
        PoolingCentral::Play(pools->FxBallHit, Vec3(0), Vec3(0));
        world.Step();
    }
    std::vector<int> after;
    for (int i = 0; i < 5; ++i) {
        after.push_back(Random::Range(0, 1 << 30));
    }
    // Had building the pools or the six showings drawn even one number, this list would start
    // further along the sequence and differ.
    EXPECT_EQ(after, expected);
}

}  // namespace
}  // namespace rv
