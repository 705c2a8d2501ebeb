// The player's own settings: music and effects volume, the language and the
// off-screen enemy marker. Kept in the preference store beside the progress
// (keys in PrefKeys.h), written at every change, read back at start-up, and
// applied at once through Apply().
#pragma once

#include <string>
#include <string_view>

namespace rv {

class UserSettings {
public:
    UserSettings() = delete;

    static inline float musicVolume = 1;    // 0 to 1, in tenths
    static inline float effectsVolume = 1;  // 0 to 1, in tenths
    static inline std::string language;     // "BR", "ES", "US" or empty: the device's
    static inline bool enemyMarker = true;

    // The languages the row steps through, automatic first.
    static constexpr std::string_view kLanguages[] = {"", "BR", "ES", "US"};
    static constexpr float kVolumeStep = 0.1f;

    // Reads every setting; a damaged value is logged and reads as its default.
    static void Load();
    // Writes every setting.
    static void Save();
    // Puts the settings into effect. With `keepLanguage` the language the run
    // started with stays (one given on the command line wins over a saved one).
    static void Apply(bool keepLanguage = false);

    // One volume step up (+1) or down (-1), kept within 0 to 1.
    [[nodiscard]] static float Step(float volume, int direction);
    // The language after `current` in kLanguages, automatic after the last.
    [[nodiscard]] static std::string NextLanguage(std::string_view current);
    // The language tag the application is given for a setting ("BR" -> "pt-BR").
    [[nodiscard]] static std::string LanguageTag(std::string_view setting);

    // Erases the saved progress (coins, balls, upgrades, maps, gifts, skins)
    // and keeps the settings, the comeback stamp and the reminder flag.
    static void ResetProgress();

    static void ResetForTests();
};

}  // namespace rv
