/*
 * Tests the player's settings, which live in static fields and pass through the preference store
 * only on Save and Load. Loading replaces values it cannot use with defaults, and small helpers
 * step volumes and languages for the menu. ResetProgress works on the same store but must tell
 * progress keys from settings and time stamps. It also has to reset the shared ball and map lists,
 * which would otherwise still show the old progress.
 */
#include "progress/UserSettings.h"

#include "platform/storage/MemoryPreferenceStore.h"
#include "progress/Balls.h"
#include "progress/GameManager.h"
#include "progress/Maps.h"
#include "progress/PrefKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace rv {
namespace {

// The store must be attached before a test saves or loads, and detached before it is destroyed.
// The static fields are reset on both sides so that no test sees another one's values.
class UserSettingsTest : public ::testing::Test {
protected:
    UserSettingsTest() {
        SetPrefs(&store);
        UserSettings::ResetForTests();
    }
    ~UserSettingsTest() override {
        SetPrefs(nullptr);
        UserSettings::ResetForTests();
        GameManager::ResetForTests();
    }
    MemoryPreferenceStore store;
};

TEST_F(UserSettingsTest, SavedSettingsComeBackAndDamagedOnesReadAsDefaults) {
    UserSettings::musicVolume = 0.3f;
    UserSettings::effectsVolume = 0;
    UserSettings::language = "ES";
    UserSettings::enemyMarker = false;
    UserSettings::Save();
    // Wipes the fields first, so the values checked below can only have come from the store.
    UserSettings::ResetForTests();
    UserSettings::Load();
    EXPECT_FLOAT_EQ(UserSettings::musicVolume, 0.3f);
    EXPECT_FLOAT_EQ(UserSettings::effectsVolume, 0);
    EXPECT_EQ(UserSettings::language, "ES");
    EXPECT_FALSE(UserSettings::enemyMarker);

    // A volume outside 0 to 1 becomes the default 1 and is not clamped: -0.5 would clamp to 0, but
    // 1 is expected.
    store.SetFloat(keys::kSettingsMusic, 7);
    store.SetFloat(keys::kSettingsEffects, -0.5f);
    store.SetString(keys::kSettingsLanguage, "FR");
    store.SetString(keys::kSettingsMarker, "yes");  // the wrong type reads as absent
    UserSettings::Load();
    EXPECT_FLOAT_EQ(UserSettings::musicVolume, 1);
    EXPECT_FLOAT_EQ(UserSettings::effectsVolume, 1);
    EXPECT_EQ(UserSettings::language, "");
    EXPECT_TRUE(UserSettings::enemyMarker);
}

TEST_F(UserSettingsTest, VolumesStepInTenthsWithinRangeAndLanguagesCycle) {
    const struct {
        float from;
        int direction;
        // The result is held between 0 and 1, so a step up from 1 or down from 0 changes nothing.
        float to;
    } steps[] = {{1, 1, 1}, {1, -1, 0.9f}, {0.1f, -1, 0}, {0, -1, 0}, {0.3f, 1, 0.4f}};
    for (const auto& c : steps) {
        EXPECT_FLOAT_EQ(UserSettings::Step(c.from, c.direction), c.to) << c.from;
    }
    std::string language;
    std::string seen;
    for (int i = 0; i < 5; ++i) {
        language = UserSettings::NextLanguage(language);
        seen += language + ",";
    }
    // After US comes the entry with no language, seen as the double comma, and then the cycle
    // starts again. An unknown code also leads to that entry.
    EXPECT_EQ(seen, "BR,ES,US,,BR,");
    EXPECT_EQ(UserSettings::NextLanguage("XX"), "");
    EXPECT_EQ(UserSettings::LanguageTag("BR"), "pt-BR");
    EXPECT_EQ(UserSettings::LanguageTag("US"), "en-US");
}

TEST_F(UserSettingsTest, ResetProgressErasesProgressAndKeepsSettingsAndStamps) {
    Balls balls;
    balls.balls.resize(3);
    // Ball 2 and map 1 are made to look earned, so the reset has something to undo in the shared
    // lists.
    balls.balls[0].available = balls.balls[2].available = true;
    Balls::SetShared(balls);
    Maps maps;
    maps.maps.resize(3);
    maps.maps[1].stars = 9;
    maps.maps[1].available = true;
    Maps::SetShared(maps);
    store.SetInt(keys::kCoins, 500);
    store.SetString(keys::kMaps, "1970000");
    store.SetInt(keys::kSpeed, 4);
    // The reset must leave this text exactly as it is, so its format does not matter here.
    store.SetString(keys::kInstall, "2026-12-25 10:00:00");
    store.SetInt(keys::kNotifica1, 1);
    UserSettings::musicVolume = 0.5f;
    UserSettings::language = "BR";
    UserSettings::Save();
    GameManager::mapsLoaded = true;

    UserSettings::ResetProgress();
    EXPECT_FALSE(store.HasKey(keys::kCoins));
    EXPECT_FALSE(store.HasKey(keys::kMaps));
    EXPECT_FALSE(store.HasKey(keys::kSpeed));
    EXPECT_FALSE(Balls::Shared().balls[2].available);
    EXPECT_EQ(Maps::Shared().maps[1].stars, 0);
    // DeveloperReset leaves this flag set, but ResetProgress clears it.
    EXPECT_FALSE(GameManager::mapsLoaded);
    EXPECT_EQ(store.GetString(keys::kInstall, ""), "2026-12-25 10:00:00");
    EXPECT_EQ(store.GetInt(keys::kNotifica1, 0), 1);
    EXPECT_FLOAT_EQ(store.GetFloat(keys::kSettingsMusic, 1), 0.5f);
    EXPECT_EQ(store.GetString(keys::kSettingsLanguage, ""), "BR");
}

}  // namespace
}  // namespace rv
