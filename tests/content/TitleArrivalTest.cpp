/*
 * Runs the title's arrival animation under twelve random seeds. Each run must start hidden, end at
 * full size with no turn, and switch its animator off; together the runs must show all three
 * flourishes.
 */
#include "content/Templates.h"
#include "platform/animation/Animator.h"
#include "platform/core/Random.h"
#include "platform/testing/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace rv {
namespace {

TEST(TitleArrival, PlaysOneRandomFlourishFromHiddenToRestThenSwitchesOff) {
    std::set<std::string> flourishes;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        TestWorld world(seed);
        GameObject* title = world.Create("Title");
        AddTitleArrival(title);
        auto* animator = title->GetComponent<Animator>();
        world.Step();
        EXPECT_FLOAT_EQ(title->transform()->localScale().x, 0);  // never seen before it plays
        // The loop ends when the animator switches itself off, with 120 steps as the limit so a
        // stuck animation fails instead of hanging.
        for (int i = 0; i < 120 && animator->enabled(); ++i) {
            world.Step();
            const std::string state(animator->GetCurrentStateName());
            if (state != "Pick" && state != "Done") {
                flourishes.insert(state);
            }
        }
        EXPECT_FALSE(animator->enabled()) << "seed " << seed;
        const Vec3 scale = title->transform()->localScale();
        EXPECT_NEAR(scale.x, 1, 1e-4f);
        EXPECT_NEAR(scale.y, 1, 1e-4f);
        EXPECT_NEAR(scale.z, 1, 1e-4f);
        // Both w = 1 and w = -1 mean no rotation, hence the absolute value.
        EXPECT_NEAR(std::abs(title->transform()->localRotation().w), 1, 1e-5f);  // no turn left
    }
    EXPECT_EQ(flourishes, (std::set<std::string>{"Stamp", "Swing", "Stretch"}));
}

}  // namespace
}  // namespace rv
