// The player's settings as a damaged or edited store may hold them: volumes
// load in tenths from 0 to 1 (a value outside that range, or not a number, as
// 1), the language as one the settings row offers (anything else as the
// device's), the marker on unless 0; what loads saves and loads back the same.
// Input: two little-endian floats, one int, then the stored language.
#include "FuzzCheck.h"

#include "platform/storage/MemoryPreferenceStore.h"
#include "progress/PrefKeys.h"
#include "progress/UserSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using rv::fuzz::Require;

template <typename T>
T Take(const uint8_t*& data, size_t& size) {
    T value{};
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    return value;
}

void CheckVolume(float loaded, float stored) {
    Require(loaded >= 0 && loaded <= 1, "a volume loads within 0 to 1");
    const float tenths = loaded * 10;
    Require(std::fabs(tenths - std::round(tenths)) < 1e-4f, "a volume loads in tenths");
    if (std::isfinite(stored) && stored >= 0 && stored <= 1) {
        Require(std::fabs(loaded - stored) <= 0.05f + 1e-6f,
                "a volume in range loads as its nearest tenth");
    } else {
        Require(loaded == 1, "a volume out of range loads as 1");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rv::fuzz::Quiet();
    rv::MemoryPreferenceStore store;
    rv::SetPrefs(&store);
    rv::UserSettings::ResetForTests();
    const auto music = Take<float>(data, size);
    const auto effects = Take<float>(data, size);
    const auto marker = Take<int32_t>(data, size);
    const std::string language = rv::fuzz::Text(data, size);
    store.SetFloat(rv::keys::kSettingsMusic, music);
    store.SetFloat(rv::keys::kSettingsEffects, effects);
    store.SetInt(rv::keys::kSettingsMarker, marker);
    store.SetString(rv::keys::kSettingsLanguage, language);

    rv::UserSettings::Load();
    CheckVolume(rv::UserSettings::musicVolume, music);
    CheckVolume(rv::UserSettings::effectsVolume, effects);
    const auto& offered = rv::UserSettings::kLanguages;
    const bool known = std::ranges::find(offered, language) != std::end(offered);
    Require(rv::UserSettings::language == (known ? language : ""),
            "a language the row offers loads as stored, any other as the device's");
    Require(rv::UserSettings::enemyMarker == (marker != 0), "the marker is on unless 0");

    const float musicLoaded = rv::UserSettings::musicVolume;
    const float effectsLoaded = rv::UserSettings::effectsVolume;
    const std::string languageLoaded = rv::UserSettings::language;
    rv::UserSettings::Save();
    rv::UserSettings::ResetForTests();
    rv::UserSettings::Load();
    Require(rv::UserSettings::musicVolume == musicLoaded &&
                rv::UserSettings::effectsVolume == effectsLoaded &&
                rv::UserSettings::language == languageLoaded &&
                rv::UserSettings::enemyMarker == (marker != 0),
            "loaded settings save and load back the same");
    rv::SetPrefs(nullptr);
    return 0;
}
