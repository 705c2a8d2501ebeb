/*
 * Checks that GameManager::ResetForTests puts the static run state back to its start values, by
 * changing eleven fields and comparing each one after the reset.
 */
#include "progress/GameManager.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(GameManager, ResetRestoresEveryStartOfRunDefault) {
    // Each value differs from the default expected below, so a field that the reset leaves out
    // fails its own check. The two levels start at 1, not 0.
    GameManager::coins = 5;
    GameManager::ballOption = 3;
    GameManager::ballHitPower = 2.0f;
    GameManager::ballExplosive = true;
    GameManager::speedLevel = 7;
    GameManager::forceLevel = 8;
    GameManager::textManager = true;
    GameManager::idiom = "BR";
    GameManager::decoded = true;
    GameManager::mapsLoaded = true;
    GameManager::showComebackPrize = true;
    GameManager::ResetForTests();
    EXPECT_EQ(GameManager::coins, 0);
    EXPECT_EQ(GameManager::ballOption, 0);
    EXPECT_FLOAT_EQ(GameManager::ballHitPower, 0.1f);
    EXPECT_FALSE(GameManager::ballExplosive);
    EXPECT_EQ(GameManager::speedLevel, 1);
    EXPECT_EQ(GameManager::forceLevel, 1);
    EXPECT_FALSE(GameManager::textManager);
    EXPECT_EQ(GameManager::idiom, "");
    EXPECT_FALSE(GameManager::decoded);
    EXPECT_FALSE(GameManager::mapsLoaded);
    EXPECT_FALSE(GameManager::showComebackPrize);
}

}  // namespace
}  // namespace rv
