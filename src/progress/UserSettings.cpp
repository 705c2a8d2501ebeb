/*
 * Holds the player's settings in static members and moves them to and from the preference store.
 * Load checks each value, Save writes the members as they stand, and Apply logs them and hands the
 * language to the application. Save therefore has to follow a Load, or defaults replace the stored
 * settings. ResetProgress relies on those members to restore the settings after the store is
 * erased.
 */
#include "progress/UserSettings.h"

#include "platform/app/Application.h"
#include "platform/app/DeviceLanguage.h"
#include "platform/core/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "progress/Balls.h"
#include "progress/GameManager.h"
#include "progress/Maps.h"
#include "progress/PrefKeys.h"
#include "progress/SavedProgress.h"

#include <algorithm>
#include <cmath>

namespace rv {
namespace {

float ReadVolume(std::string_view key) {
    const float v = Prefs().GetFloat(key, 1);
    // NaN fails both range comparisons, so it needs the separate finite check.
    if (!std::isfinite(v) || v < 0 || v > 1) {
        LogWarning("<SETTINGS> ", key, " holds ", v, "; using 1");
        return 1;
    }
    // Rounds to the grid that Step uses: a stored 0.34 becomes 0.3.
    return std::round(v * 10) / 10;
}

// The empty setting is in the list too, so a missing key loads without a warning.
bool KnownLanguage(std::string_view language) {
    return std::ranges::find(UserSettings::kLanguages, language) !=
           std::end(UserSettings::kLanguages);
}

}  // namespace

void UserSettings::Load() {
    musicVolume = ReadVolume(keys::kSettingsMusic);
    effectsVolume = ReadVolume(keys::kSettingsEffects);
    language = Prefs().GetString(keys::kSettingsLanguage, "");
    if (!KnownLanguage(language)) {
        LogWarning("<SETTINGS> unknown language '", language, "'; using the device's");
        language.clear();
    }
    enemyMarker = Prefs().GetInt(keys::kSettingsMarker, 1) != 0;
}

void UserSettings::Save() {
    Prefs().SetFloat(keys::kSettingsMusic, musicVolume);
    Prefs().SetFloat(keys::kSettingsEffects, effectsVolume);
    Prefs().SetString(keys::kSettingsLanguage, language);
    Prefs().SetInt(keys::kSettingsMarker, enemyMarker ? 1 : 0);
}

void UserSettings::Apply(bool keepLanguage) {
    // The volumes are the player's own gain on the music and effects groups,
    // on top of whatever mix the game is in; the mixer's user gain takes them
    // (its call goes here once it exists).
    Log("<SETTINGS> music ", musicVolume, ", effects ", effectsVolume, ", language '", language,
        "', enemy marker ", enemyMarker ? "on" : "off");
    // Without a running application the language is not applied.
    if (Application* app = Application::Current(); app && !keepLanguage) {
        app->SetLanguage(LanguageTag(language));
    }
}

float UserSettings::Step(float volume, int direction) {
    // Counting in whole tenths stops float error from building up over repeated steps: 0.3 up
    // gives 3 + 1 = 4, then 0.4. At full volume 11 is clamped to 10.
    const float tenths = std::round(volume * 10) + static_cast<float>(direction);
    return std::clamp(tenths, 0.0f, 10.0f) / 10;
}

std::string UserSettings::NextLanguage(std::string_view current) {
    const auto* at = std::ranges::find(kLanguages, current);
    // An unknown language restarts at the first entry, just as the last one wraps to it.
    if (at == std::end(kLanguages) || at + 1 == std::end(kLanguages)) {
        return std::string(kLanguages[0]);
    }
    return std::string(*(at + 1));
}

std::string UserSettings::LanguageTag(std::string_view setting) {
    if (setting == "BR") {
        return "pt-BR";
    }
    if (setting == "ES") {
        return "es";
    }
    if (setting == "US") {
        return "en-US";
    }
    // The empty setting and any unlisted one end up here.
    return DetectDeviceLanguage();
}

void UserSettings::ResetProgress() {
    PreferenceStore& store = Prefs();
    // The stamp and the flag must be read before the reset erases the store; Save then writes the
    // settings back from memory.
    const std::string install = store.GetString(keys::kInstall, "");
    const int reminded = store.GetInt(keys::kNotifica1, keys::kNotifica1Default);
    SavedProgress::DeveloperReset(Balls::Shared(), Maps::Shared());
    Save();
    if (!install.empty()) {
        store.SetString(keys::kInstall, install);
    }
    store.SetInt(keys::kNotifica1, reminded);
    // The next map scene reads coins, ball and levels back; the map list is
    // read again too.
    GameManager::mapsLoaded = false;
    Log("<SETTINGS> progress reset");
}

void UserSettings::ResetForTests() {
    musicVolume = 1;
    effectsVolume = 1;
    language.clear();
    enemyMarker = true;
}

}  // namespace rv
