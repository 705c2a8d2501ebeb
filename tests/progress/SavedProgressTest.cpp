/*
 * Exercises the layer that moves progress between the preference store, the map and ball lists,
 * and the static copies in GameManager. Maps, balls and gifts are stored as strings with one
 * character per entry, so position is the only link between a character and its record. The tests
 * put a string or number in an in-memory store, call one SavedProgress method, then check the
 * lists, the stored value and the log lines. Absent keys read as start-of-game defaults, while
 * short or damaged values are tolerated character by character.
 */
#include "progress/SavedProgress.h"

#include "../platform/storage/TempFolder.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "progress/GameManager.h"
#include "progress/InstallStamp.h"
#include "progress/PrefKeys.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace rv {
namespace {

// Derives the open flag from the code as loading does, so a fixture list starts out consistent.
Maps MakeMaps(const std::vector<int>& stars) {
    Maps maps;
    for (int code : stars) {
        MapInfo map;
        map.stars = code;
        map.available = code > 0;
        maps.maps.push_back(map);
    }
    return maps;
}

// Needs a count of at least 1, because the first kind is marked as owned without a check.
Balls MakeBalls(size_t count) {
    Balls balls;
    balls.balls.resize(count);
    balls.balls[0].available = true;
    return balls;
}

std::vector<int> Stars(const Maps& maps) {
    std::vector<int> out;
    for (const MapInfo& map : maps.maps) {
        out.push_back(map.stars);
    }
    return out;
}

std::vector<bool> MapsOpen(const Maps& maps) {
    std::vector<bool> out;
    for (const MapInfo& map : maps.maps) {
        out.push_back(map.available);
    }
    return out;
}

std::vector<bool> Owned(const Balls& balls) {
    std::vector<bool> out;
    for (const BallInfo& ball : balls.balls) {
        out.push_back(ball.available);
    }
    return out;
}

// Each test gets its own fixture object and so an empty store. GameManager is static and would
// carry values from one test to the next, hence the reset in SetUp.
class SavedProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameManager::ResetForTests();
        SetPrefs(&store_);
    }
    // Detaches the store before the member is destroyed, so the global preference pointer does not
    // outlive it.
    void TearDown() override { SetPrefs(nullptr); }

    MemoryPreferenceStore store_;
    testing::LogCapture log_;
};

// --- Map progress

TEST_F(SavedProgressTest, FreshInstallOpensOnlyTheTutorial) {
    // The codes start out mostly nonzero, so the zeros expected below can only come from the
    // default string.
    Maps maps = MakeMaps({1, 9, 5, 0, 7, 1});
    SavedProgress::LoadMapsInfo(maps);
    EXPECT_EQ(Stars(maps), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(MapsOpen(maps), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_TRUE(log_.Has("<< LOAD MAPS >> String: 100000000000000000000000000000000"));
    // The default string is longer than these six records. Reading stops at the sixth, and the
    // stop is logged with that count.
    EXPECT_TRUE(log_.Has("<< LOAD MAPS >> Final MAPAS registrados: 6"));
    EXPECT_FALSE(store_.HasKey("MAPS")) << "loading never writes";
}

TEST_F(SavedProgressTest, LoadingMapsReadsOneDigitPerRecord) {
    struct Case {
        std::string stored;
        std::vector<int> stars;  // from records that all held 5 and were open
        std::vector<bool> open;
        bool stopLogged;
    };
    // Any character that is not an ASCII digit reads as 0 but still uses up its record: "91x7"
    // gives 9, 1, 0, 7. Records past the end of the string keep what they held, here 5 and 5. The
    // stop is logged only when characters are left over, so the six characters of "000000" log
    // none.
    const Case cases[] = {
        {"91x7", {9, 1, 0, 7, 5, 5}, {true, true, false, true, true, true}, false},
        {"", {5, 5, 5, 5, 5, 5}, {true, true, true, true, true, true}, false},
        {"159799" + std::string(30, '9'),
         {1, 5, 9, 7, 9, 9},
         {true, true, true, true, true, true},
         true},
        // Sign, space and a non-ASCII digit (two bytes) are not digits.
        {"-3 \xD9\xA3", {0, 3, 0, 0, 0, 5}, {false, true, false, false, false, true}, false},
        {"000000", {0, 0, 0, 0, 0, 0}, {false, false, false, false, false, false}, false},
    };
    for (const Case& c : cases) {
        store_.SetString("MAPS", c.stored);
        Maps maps = MakeMaps({5, 5, 5, 5, 5, 5});
        // Without clearing, a line logged by an earlier case could satisfy the checks of this one.
        log_.lines.clear();
        SavedProgress::LoadMapsInfo(maps);
        EXPECT_EQ(Stars(maps), c.stars) << c.stored;
        EXPECT_EQ(MapsOpen(maps), c.open) << c.stored;
        EXPECT_EQ(log_.Has("<< LOAD MAPS >> Final MAPAS registrados: 6"), c.stopLogged) << c.stored;
        EXPECT_TRUE(log_.Has("<< LOAD MAPS >> String: " + c.stored));
    }
}

TEST_F(SavedProgressTest, CompletingTheTutorialOnAFreshInstallOpensMapOne) {
    Maps maps = MakeMaps({0, 0, 0, 0, 0, 0});
    SavedProgress::LoadMapsInfo(maps);
    // Build indices count from 1, so 1 is record 0, the tutorial. Its code rises from the default
    // 1 to 9 and the next record goes from 0 to 1, which gives "910000". The result is false
    // because a next map exists.
    EXPECT_FALSE(SavedProgress::CompletedMap(maps, 1, 9));
    EXPECT_EQ(store_.GetString("MAPS", ""), "910000");
    EXPECT_TRUE(log_.Has("<MENU> CompletedMap: 1 stars: 9"));
    EXPECT_TRUE(log_.Has("<SAVE MAPS> => 910000"));
    // Code that needs the open flag right after a completion has to load the maps again first.
    EXPECT_FALSE(maps.maps[1].available) << "available is only recomputed on load";
    SavedProgress::LoadMapsInfo(maps);
    EXPECT_TRUE(maps.maps[1].available);
}

TEST_F(SavedProgressTest, CompletingAMapKeepsTheBetterCodeAndOpensTheNext) {
    struct Case {
        int before, nextBefore, earned, after, nextAfter;
    };
    // Both records keep the higher of two codes: the played map compares its old code with the
    // earned one, the next map compares its own with 1. In the third row, 1 and 7 give 7, and 0
    // and 1 give 1, so "9710" is stored.
    const Case cases[] = {
        {9, 1, 5, 9, 1},  // a poorer result never lowers a code
        {5, 1, 9, 9, 1},  // a better one raises it
        {1, 0, 7, 7, 1},  // the next map opens
        {1, 9, 5, 5, 9},  // an already completed next map keeps its code
    };
    for (const Case& c : cases) {
        Maps maps = MakeMaps({9, c.before, c.nextBefore, 0});
        // Build index 2 is record 1, with record 0 and the last record there to show that
        // neighbours stay as they were.
        EXPECT_FALSE(SavedProgress::CompletedMap(maps, 2, c.earned));
        EXPECT_EQ(maps.maps[1].stars, c.after);
        EXPECT_EQ(maps.maps[2].stars, c.nextAfter);
        EXPECT_EQ(store_.GetString("MAPS", ""), Str(9, c.after, c.nextAfter, 0));
    }
}

TEST_F(SavedProgressTest, CompletingTheLastMapOpensNothingAndStillSaves) {
    Maps maps = MakeMaps({9, 9, 9, 9, 9, 1});
    // Index 6 is the last of six records. True tells the caller that no map follows, and the new
    // code 7 is saved all the same.
    EXPECT_TRUE(SavedProgress::CompletedMap(maps, 6, 7));
    EXPECT_EQ(Stars(maps), (std::vector<int>{9, 9, 9, 9, 9, 7}));
    EXPECT_EQ(store_.GetString("MAPS", ""), "999997");
    EXPECT_TRUE(log_.Has("<color=blue><b>FIM JOGO - SEM MAPAS EXTRA!</b></color>"));
}

TEST_F(SavedProgressTest, CompletingABuildIndexWithoutARecordChangesNoRecord) {
    Maps maps = MakeMaps({9, 1, 0});
    // Index 0 lies before the first record: the call does nothing, not even a save, and does not
    // report the end of the game.
    EXPECT_FALSE(SavedProgress::CompletedMap(maps, 0, 9));
    EXPECT_FALSE(store_.HasKey("MAPS"));
    // Index 5 is past the three records, so it counts as having no next map and returns true. The
    // unchanged list is still written, and the missing record is logged.
    EXPECT_TRUE(SavedProgress::CompletedMap(maps, 5, 9));
    EXPECT_EQ(Stars(maps), (std::vector<int>{9, 1, 0}));
    EXPECT_EQ(store_.GetString("MAPS", ""), "910");
    EXPECT_TRUE(log_.Contains("no map record for build index 5"));
}

TEST_F(SavedProgressTest, SavingMapsWritesExactlyOneCharacterPerRecord) {
    // Codes are limited to 0 to 9 on the way out, so 12 becomes 9 and -1 becomes 0. Writing them
    // in full would give "12-17", and each later record would then load from the wrong position.
    Maps maps = MakeMaps({12, -1, 7});
    SavedProgress::SaveMapsInfo(maps);
    EXPECT_EQ(store_.GetString("MAPS", ""), "907");
    EXPECT_TRUE(log_.Has("<SAVE MAPS> => 907"));
}

// --- Ball ownership

TEST_F(SavedProgressTest, LoadingBallsReadsOneFlagPerKind) {
    struct Case {
        std::optional<std::string> stored;  // nullopt: key absent
        std::vector<bool> owned;            // from kinds that were all owned
        bool stopLogged;
    };
    const std::vector<bool> all(10, true);
    // Only the character 1 means owned, so the x in "1x1" clears its kind. "0110" decides four
    // kinds and leaves the other six as they were. The default with a single owned ball applies
    // only when the key is absent, and twelve characters for ten kinds stop at the tenth with a
    // log line.
    const Case cases[] = {
        {std::nullopt,
         {true, false, false, false, false, false, false, false, false, false},
         false},
        {"0110", {false, true, true, false, true, true, true, true, true, true}, false},
        {"1x1", {true, false, true, true, true, true, true, true, true, true}, false},
        {"111111111111", all, true},
        {"", all, false},
    };
    for (const Case& c : cases) {
        // Empties the store so that a case with no value really runs with the key absent.
        store_.DeleteAll();
        if (c.stored) {
            store_.SetString("BALLS", *c.stored);
        }
        Balls balls = MakeBalls(10);
        // Starting with every kind owned means that a false afterwards must have come from the
        // string.
        for (BallInfo& ball : balls.balls) {
            ball.available = true;
        }
        log_.lines.clear();
        SavedProgress::LoadSpheres(balls);
        std::string shown = c.stored.value_or("1000000000");
        EXPECT_EQ(Owned(balls), c.owned) << shown;
        EXPECT_TRUE(log_.Has("<<LOAD>> : " + shown));
        EXPECT_EQ(log_.Has("<<LOAD>> End: 10"), c.stopLogged) << shown;
    }
}

TEST_F(SavedProgressTest, SavingBallsWritesEveryKindAndLengthensAShortString) {
    // The default string has ten characters, so kinds 10 and 11 are not touched by the load.
    // Saving goes by the length of the list instead, and the stored string grows to twelve.
    Balls balls = MakeBalls(12);
    SavedProgress::LoadSpheres(balls);
    balls.balls[11].available = true;
    SavedProgress::SaveSpheres(balls);
    EXPECT_EQ(store_.GetString("BALLS", ""), "100000000001");
    EXPECT_TRUE(log_.Has("<SAVE> : 100000000001"));
}

// --- Gifts and skins

TEST_F(SavedProgressTest, ClaimingAGiftSetsOnlyItsCharacter) {
    struct Case {
        std::optional<std::string> stored;
        int num;
        std::string written;
    };
    // Valid numbers are 0 to 6. A short string is first filled up with zeros to seven characters,
    // so "10" with gift 4 becomes "1000000" and then "1000100". A number outside the range changes
    // nothing, but the string is still written back, which is why the default appears in the store
    // for 7 and -1.
    const Case cases[] = {
        {std::nullopt, 0, "1000000"},  // already claimed: unchanged, still written
        {std::nullopt, 3, "1001000"},
        {"1001000", 5, "1001010"},
        {"abcdefg", 2, "ab1defg"},
        {std::nullopt, 7, "1000000"},
        {std::nullopt, -1, "1000000"},
        {"10", 4, "1000100"},  // a short, damaged string grows instead of losing the claim
        {"10", 9, "10"},
    };
    for (const Case& c : cases) {
        store_.DeleteAll();
        if (c.stored) {
            store_.SetString("GiftClaim", *c.stored);
        }
        SavedProgress::RewardGiftClaim(c.num);
        // The fallback text tells a missing key apart from a stored value.
        EXPECT_EQ(store_.GetString("GiftClaim", "absent"), c.written) << c.num;
        EXPECT_TRUE(log_.Has("<CTRL> SAVED RewardGiftClaim: " + c.written));
    }
}

TEST_F(SavedProgressTest, LoadingClaimsFillsAtMostTheEntriesGiven) {
    struct Case {
        std::optional<std::string> stored;
        std::vector<bool> before;
        std::vector<bool> after;
    };
    // The string may hold more flags than the caller has entries: the seventh character is ignored
    // here. Characters other than 1 read as not claimed, as the x and the 2 in "1x12" show, and
    // entries beyond a short string keep their values.
    const Case cases[] = {
        {std::nullopt,
         {false, true, true, true, true, true},
         {true, false, false, false, false, false}},
        {"1111111", std::vector<bool>(6, false), std::vector<bool>(6, true)},
        {"1x12", {false, false, false, false, true, true}, {true, false, true, false, true, true}},
        {"", {false, true, false, true, false, true}, {false, true, false, true, false, true}},
    };
    for (const Case& c : cases) {
        store_.DeleteAll();
        if (c.stored) {
            store_.SetString("GiftClaim", *c.stored);
        }
        std::vector<bool> claimed = c.before;
        SavedProgress::LoadClaimedGifts(claimed);
        EXPECT_EQ(claimed, c.after) << c.stored.value_or("(absent)");
    }
}

TEST_F(SavedProgressTest, BothSkinNumberingsStoreTheSkinNumber) {
    // SetPlayerSkin counts from 0 and stores one more, while SelectSkin stores its argument as
    // given. Both calls therefore mean stored skin 4, and mixing up the two numberings would
    // select a neighbouring skin.
    SavedProgress::SetPlayerSkin(3);
    EXPECT_EQ(store_.GetInt("SKIN", 0), 4);
    EXPECT_TRUE(log_.Has("<CTRL> SetPlayerSkin: 3 real: 4"));
    // Clears the first result, so the second check cannot pass on the old value.
    store_.DeleteAll();
    SavedProgress::SelectSkin(4);
    EXPECT_EQ(store_.GetInt("SKIN", 0), 4);
}

// --- Coins and the copies in GameManager

TEST_F(SavedProgressTest, CoinsAreWrittenThroughAndMayGoNegative) {
    SavedProgress::GetCoins(12);
    EXPECT_EQ(GameManager::coins, 12);
    EXPECT_EQ(store_.GetInt("Coins", 0), 12);
    // 12 - 20 leaves -8, and adding -1 gives -9. Neither call stops at zero, and each change
    // reaches the store at once.
    SavedProgress::UseCoins(20);
    EXPECT_TRUE(log_.Has("<CTRL> UseCoins : 20"));
    SavedProgress::GetCoins(-1);
    EXPECT_EQ(GameManager::coins, -9);
    EXPECT_EQ(store_.GetInt("Coins", 0), -9);
}

TEST_F(SavedProgressTest, CoinSumsSaturateInsteadOfOverflowing) {
    GameManager::coins = std::numeric_limits<int>::max() - 1;
    SavedProgress::GetCoins(5);
    EXPECT_EQ(GameManager::coins, std::numeric_limits<int>::max());
    // Subtracting the smallest int is an addition whose amount does not fit in an int, so negating
    // it first would overflow. The total stays at the maximum.
    SavedProgress::UseCoins(std::numeric_limits<int>::min());
    EXPECT_EQ(store_.GetInt("Coins", 0), std::numeric_limits<int>::max());
    GameManager::coins = std::numeric_limits<int>::min() + 1;
    // One above the minimum less 2 would wrap round to a large positive balance, but the sum is
    // held at the minimum.
    SavedProgress::UseCoins(2);
    EXPECT_EQ(GameManager::coins, std::numeric_limits<int>::min());
}

TEST_F(SavedProgressTest, ReloadingCopiesReadsTheStoreOrTheDefaults) {
    const Balls balls = MakeBalls(10);
    GameManager::coins = 77;
    GameManager::ballOption = 4;
    GameManager::speedLevel = 6;
    GameManager::forceLevel = 6;
    GameManager::mapsLoaded = true;
    // With nothing stored, the four copies fall back to their defaults instead of keeping the old
    // values.
    SavedProgress::ReloadCopies(balls);
    EXPECT_EQ(GameManager::coins, 0);
    EXPECT_EQ(GameManager::ballOption, 0);
    EXPECT_EQ(GameManager::speedLevel, 1);
    EXPECT_EQ(GameManager::forceLevel, 1);
    EXPECT_TRUE(GameManager::mapsLoaded) << "only the four copies are reloaded";

    store_.SetInt("Coins", -5);
    // 9 is the last of ten kinds and 10 the highest level, so both limits are accepted as they
    // are.
    store_.SetInt("BALL", 9);
    store_.SetInt("SPEED", 4);
    store_.SetInt("FORCE", 10);
    SavedProgress::ReloadCopies(balls);
    EXPECT_EQ(GameManager::coins, -5);
    EXPECT_EQ(GameManager::ballOption, 9);
    EXPECT_EQ(GameManager::speedLevel, 4);
    EXPECT_EQ(GameManager::forceLevel, 10);
}

TEST_F(SavedProgressTest, DamagedCopiesAreBroughtBackIntoRange) {
    store_.SetInt("BALL", 10);
    store_.SetInt("SPEED", 0);
    store_.SetInt("FORCE", 99);
    SavedProgress::ReloadCopies(MakeBalls(10));
    // A ball number outside the list falls back to the first ball and is not moved to the nearest
    // valid one. Levels are clamped to 1 to 10 instead, so 0 becomes 1 and 99 becomes 10.
    EXPECT_EQ(GameManager::ballOption, 0);
    EXPECT_EQ(GameManager::speedLevel, 1);
    EXPECT_EQ(GameManager::forceLevel, 10);
    EXPECT_EQ(log_.lines.size(), 3u) << "each repair is logged";
    store_.SetInt("BALL", -1);
    SavedProgress::ReloadCopies(MakeBalls(10));
    EXPECT_EQ(GameManager::ballOption, 0);
}

// --- Developer keys

TEST_F(SavedProgressTest, DeveloperResetEmptiesTheStoreButKeepsTheFirstEntries) {
    Maps maps = MakeMaps({9, 9, 7});
    Balls balls = MakeBalls(3);
    balls.balls[1].available = true;
    store_.SetString("MAPS", "997");
    store_.SetInt("Coins", 50);
    GameManager::coins = 50;
    GameManager::mapsLoaded = true;

    SavedProgress::DeveloperReset(balls, maps);
    EXPECT_EQ(store_.Size(), 0u);
    // Record 0 keeps its 9 in memory although its saved code is gone. Loading from the emptied
    // store would set it to the default 1.
    EXPECT_EQ(Stars(maps), (std::vector<int>{9, 0, 0}));
    EXPECT_EQ(MapsOpen(maps), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Owned(balls), (std::vector<bool>{true, false, false}));
    // The balance in GameManager stays out of step with the store until ReloadCopies runs.
    EXPECT_EQ(GameManager::coins, 50) << "the copies wait for the next scene";
    EXPECT_TRUE(GameManager::mapsLoaded);
}

TEST_F(SavedProgressTest, DeveloperUnlockAllSavesMapsButNotBalls) {
    Maps maps = MakeMaps({1, 0, 5});
    Balls balls = MakeBalls(3);
    SavedProgress::DeveloperUnlockAll(balls, maps);
    EXPECT_EQ(Owned(balls), (std::vector<bool>{true, true, true}));
    // The first map keeps its own code, while the others get 9, even the one that already had 5.
    EXPECT_EQ(Stars(maps), (std::vector<int>{1, 9, 9}));
    EXPECT_EQ(MapsOpen(maps), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(store_.GetString("MAPS", ""), "199");
    // The unlocked balls exist only in memory until something calls SaveSpheres.
    EXPECT_FALSE(store_.HasKey("BALLS"));
}

// --- Comeback timestamp

TEST_F(SavedProgressTest, InstallMomentRoundTripsThroughTheStore) {
    EXPECT_EQ(SavedProgress::LoadInstall(), std::nullopt) << "no check yet";
    const auto moment = WallClock::TimePoint(std::chrono::seconds(1767225600)) +
                        std::chrono::nanoseconds(123456789);
    std::string text = SavedProgress::SaveInstall(moment);
    EXPECT_EQ(store_.GetString("install", ""), text);
    EXPECT_EQ(text.front(), '-');
    auto loaded = SavedProgress::LoadInstall();
    ASSERT_TRUE(loaded.has_value());
    // Ticks are 100 ns long, so 123456789 ns is stored as 123456700 ns and the last 89 are lost.
    EXPECT_EQ(*loaded, moment - std::chrono::nanoseconds(89));
}

TEST_F(SavedProgressTest, UnreadableInstallMomentCountsAsNoCheck) {
    // The second value lacks the local-time mark and the third has a leading space. Like plain
    // garbage, they give the same result as an absent key, except that a log line is written.
    for (const char* stored : {"abc", "638712864000000000", " -8584659172854775808", "-1x"}) {
        store_.SetString("install", stored);
        log_.lines.clear();
        EXPECT_EQ(SavedProgress::LoadInstall(), std::nullopt) << stored;
        EXPECT_TRUE(log_.Contains("Unreadable comeback check time")) << stored;
    }
}

}  // namespace
}  // namespace rv
