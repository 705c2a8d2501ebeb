// The map list: one ItemButton per map record, in list order, built again
// each time the panel shows (from the progress just read back from the
// store, so a map opened in this run shows open at once). Open maps show
// their stars and load their scene when pressed; locked ones are darkened,
// drawn in greys and cannot be pressed. The panel also has BACK and the
// privacy page, which the publisher service opens.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "platform/ui/UiSprite.h"

namespace rv {

class Raravedu;
class RaraveduMenu;
class ScrollRect;

class MenuMaps : public Component {
public:
    UiMaterial defaultMaterial;
    UiMaterial lockedMaterial{{1, 1, 1, 1}, true};
    Ref<GameObject> content;  // the object under which the buttons are built
    Template prefabBotao;     // carries an ItemButton with its button
    Ref<Raravedu> control;
    Ref<RaraveduMenu> menuControl;
    Ref<ScrollRect> scroll;  // may be absent; back to the top at each showing

    void Start() override;
    void OnEnable() override;

    void ButtonBack();
    void ButtonPrivacy();
    void SelectMap(int num);
    void PrepareMenu();

    // The star strip's fill for a star code: 1 gives 0, 5, 7 and 9 a third,
    // two thirds and all of it; any other code keeps the record's `nota`.
    [[nodiscard]] static float StarFill(int starCode, float nota);
    static constexpr Color kLockedTint{0.2f, 0.2f, 0.2f, 1};

private:
    Sequence PreparaDelay();
    void FindPartners();
};

}  // namespace rv
