/*
 * Drives the settings rows and the question before a progress reset. Each row button changes one
 * UserSettings value and ends in Changed, which saves, applies and redraws. The panel keeps no
 * copy of the values: Refresh reads them from UserSettings, so a text follows what is stored
 * there. The rows and the question take each other's place through Confirming.
 */
#include "menus/MenuSettings.h"

#include "match/Raravedu.h"
#include "menus/RaraveduMenu.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "progress/UserSettings.h"

#include <cmath>

namespace rv {

// A question left open at the last showing is closed again before the rows are redrawn.
void MenuSettings::OnEnable() {
    Confirming(false);
    Refresh();
}

std::string MenuSettings::VolumeText(float volume) {
    // Rounded, not cut, so a product that lands just under 70 still reads 70%.
    return std::to_string(static_cast<int>(std::lround(volume * 100))) + "%";
}

std::string MenuSettings::LanguageText(const std::string& language) {
    return language.empty() ? "AUTO" : language;
}

void MenuSettings::Refresh() {
    if (textMusic) {
        textMusic->text = VolumeText(UserSettings::musicVolume);
    }
    if (textEffects) {
        textEffects->text = VolumeText(UserSettings::effectsVolume);
    }
    if (textLanguage) {
        textLanguage->text = LanguageText(UserSettings::language);
    }
    if (textMarker) {
        textMarker->text = UserSettings::enemyMarker ? "ON" : "OFF";
    }
}

void MenuSettings::Changed() {
    UserSettings::Save();
    UserSettings::Apply();
    Refresh();
    if (menu) {
        menu->SoundClick();
    }
}

void MenuSettings::ButtonMusicDown() {
    UserSettings::musicVolume = UserSettings::Step(UserSettings::musicVolume, -1);
    Changed();
}

void MenuSettings::ButtonMusicUp() {
    UserSettings::musicVolume = UserSettings::Step(UserSettings::musicVolume, 1);
    Changed();
}

void MenuSettings::ButtonEffectsDown() {
    UserSettings::effectsVolume = UserSettings::Step(UserSettings::effectsVolume, -1);
    Changed();
}

void MenuSettings::ButtonEffectsUp() {
    UserSettings::effectsVolume = UserSettings::Step(UserSettings::effectsVolume, 1);
    Changed();
}

void MenuSettings::ButtonLanguage() {
    UserSettings::language = UserSettings::NextLanguage(UserSettings::language);
    Changed();
}

void MenuSettings::ButtonMarker() {
    UserSettings::enemyMarker = !UserSettings::enemyMarker;
    Changed();
}

void MenuSettings::ButtonReset() {
    if (menu) {
        menu->SoundClick();
    }
    Confirming(true);
}

void MenuSettings::ButtonResetYes() {
    UserSettings::ResetProgress();
    // The reset comes first, so the load starts after it. LoadMapNumber also sets the time scale
    // to 1, which matters when the panel was opened from a paused match.
    if (menu) {
        menu->LoadMapNumber(Raravedu::kTutorialIndex);  // a fresh start
    }
}

void MenuSettings::ButtonResetNo() {
    if (menu) {
        menu->SoundBack();
    }
    Confirming(false);
}

void MenuSettings::ButtonBack() {
    // With the question open, back counts as a no and the panel stays.
    if (confirmReset && confirmReset->activeSelf()) {
        ButtonResetNo();
    } else if (menu) {
        menu->SoundBack();
        menu->CloseSettings();
    }
}

void MenuSettings::Confirming(bool on) {
    if (settingsRows) {
        settingsRows->SetActive(!on);
    }
    if (confirmReset) {
        confirmReset->SetActive(on);
    }
}

}  // namespace rv
