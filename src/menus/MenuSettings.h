// The settings panel, opened from the intro and from the pause panel: music
// and effects volume in tenths, the language (automatic, BR, ES, US), the
// off-screen enemy marker, and a progress reset behind a confirmation.
// Every change is saved and applied at once (UserSettings).
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

#include <string>

namespace rv {

class RaraveduMenu;
class Text;

class MenuSettings : public Component {
public:
    Ref<RaraveduMenu> menu;
    Ref<Text> textMusic;
    Ref<Text> textEffects;
    Ref<Text> textLanguage;
    Ref<Text> textMarker;
    Ref<GameObject> settingsRows;  // every row and the way back
    Ref<GameObject> confirmReset;  // the question that replaces them

    void OnEnable() override;

    void ButtonMusicDown();
    void ButtonMusicUp();
    void ButtonEffectsDown();
    void ButtonEffectsUp();
    void ButtonLanguage();
    void ButtonMarker();
    void ButtonReset();
    void ButtonResetYes();
    void ButtonResetNo();
    // Back: from the question to the rows, from the rows to where it was opened.
    void ButtonBack();

    // What the rows show.
    [[nodiscard]] static std::string VolumeText(float volume);                   // "70%"
    [[nodiscard]] static std::string LanguageText(const std::string& language);  // "AUTO"
    void Refresh();

private:
    void Changed();
    void Confirming(bool on);
};

}  // namespace rv
