/*
 * Maps the menu panels now showing to at most one button and the point to tap. Choose tests the
 * panels in a fixed order and the first one shown decides, even when nothing on it can be pressed
 * yet; the result is then empty and the caller can ask again. Candidates are found by object name,
 * by caption or through the menu's own references, and all of them pass through Pressable, which
 * also works out the tap point. Nothing is pressed here and no state is kept between calls.
 */
#include "bot/BotScreens.h"

#include "menus/RaraveduMenu.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include <string>
#include <string_view>

namespace rv {
namespace {

bool Shown(const Ref<GameObject>& panel) {
    return panel && panel->activeInHierarchy();
}

// The caption a player reads on a button.
std::string Caption(Button* button) {
    if (Text* t = button->gameObject()->GetComponentInChildren<Text>()) {
        return t->text;
    }
    return {};
}

// A case-sensitive substring match, so a short word such as "NO" also matches inside a longer
// caption.
bool CaptionHas(Button* button, std::string_view word) {
    return Caption(button).find(word) != std::string::npos;
}

Button* ButtonOf(const Ref<GameObject>& object) {
    return object && object->activeInHierarchy() ? object->GetComponent<Button>() : nullptr;
}

// The first pressable button in a panel whose name or caption matches.
Button* FindIn(const Ref<GameObject>& panel, std::initializer_list<std::string_view> words) {
    // The order of the words outranks the order of the buttons: the whole panel is searched for
    // the first word before the second is tried. A match that cannot be pressed is passed over and
    // the search goes on.
    if (!Shown(panel)) {
        return nullptr;
    }
    Vec2 at;
    for (std::string_view word : words) {
        for (Button* b : panel->GetComponentsInChildren<Button>()) {
            if ((b->gameObject()->name() == word || CaptionHas(b, word)) &&
                BotScreens::Pressable(b, at)) {
                return b;
            }
        }
    }
    return nullptr;
}

// Callers must test the button, not the point: `at` may already be filled in when the button turns
// out to be covered.
ScreenChoice Pick(Button* b) {
    ScreenChoice c;
    if (b && BotScreens::Pressable(b, c.at)) {
        c.button = b;
    }
    return c;
}

}  // namespace

bool BotScreens::Pressable(Button* button, Vec2& at) {
    if (!button || !button->isActiveAndEnabled() || !button->IsInteractable() ||
        !button->Catches()) {
        return false;
    }
    const auto* rect = button->GetComponent<RectTransform>();
    // Without a finished layout the rectangle gives no usable tap point, so the button waits.
    if (!rect || !rect->laidOut()) {
        return false;
    }
    const UiRect r = rect->ScreenRect();
    at = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    UiSystem* ui = UiSystem::Current();
    if (!ui) {
        return false;
    }
    // What the finger would land on: the button, its label, or something over it.
    GameObject* top = ui->Raycast(at);
    // Hitting nothing at all also counts as not pressable.
    return top && top->transform()->IsChildOf(button->transform());
}

ScreenChoice BotScreens::AdClose(Scene& scene) {
    GameObject* close = scene.Find("AdCloseButton");
    return Pick(close ? ButtonOf(close) : nullptr);
}

// Weaker than Pressable: a button that is covered or not interactable still counts as showing.
bool BotScreens::Showing(const Button* button) {
    return button && button->isActiveAndEnabled();
}

namespace {

// A rewarded offer's button, pressed only when it can be pressed now.
ScreenChoice Video(Button* b) {
    ScreenChoice c = Pick(b);
    // Set only with a real button, so an offer that cannot be pressed is not reported as a video
    // request.
    c.video = c.button != nullptr;
    return c;
}

}  // namespace

ScreenChoice BotScreens::Choose(RaraveduMenu& menu, bool takeRevive, bool takeSkip, bool takeVideo,
                                bool openGifts) {
    if (Shown(menu.menuSettings)) {
        // Never resets anything: keeps the progress, then goes back.
        ScreenChoice c = Pick(FindIn(menu.menuSettings, {"buttonResetNo"}));
        return c.button ? c : Pick(FindIn(menu.menuSettings, {"buttonBack", "BACK"}));
    }
    if (Shown(menu.menuPause)) {
        return Pick(FindIn(menu.menuPause, {"buttonContinue", "CONTINUE"}));
    }
    // A claim that is wanted but cannot be pressed falls through to declining, so the bot does not
    // get stuck here.
    if (Shown(menu.menuComebackPrize)) {
        if (takeVideo) {
            ScreenChoice c = Video(FindIn(menu.menuComebackPrize, {"buttonClaimPrize"}));
            if (c.button) {
                return c;
            }
        }
        return Pick(FindIn(menu.menuComebackPrize, {"buttonSkipPrize", "NO", "SKIP", "CLOSE"}));
    }
    if (Shown(menu.menuGift)) {
        // Opening comes first, then the speed-up, then the way on. With openGifts false and
        // takeVideo true, a pressable speed-up is still taken.
        ScreenChoice c =
            openGifts ? Video(FindIn(menu.menuGift, {"buttonOpenGift"})) : ScreenChoice{};
        if (!c.button && takeVideo) {
            c = Video(FindIn(menu.menuGift, {"buttonAccelerate"}));
        }
        return c.button ? c : Pick(FindIn(menu.menuGift, {"NEXT", "CONTINUE", "NO", "buttonBack"}));
    }
    if (Shown(menu.menuFinished)) {
        // The plain next button wins over the bonus even when a video is wanted. The bonus is
        // declined only when neither of the other two gave a button.
        ScreenChoice c = Pick(ButtonOf(menu.buttonNext));
        if (!c.button && takeVideo) {
            c = Video(ButtonOf(menu.buttonClainBonus));
        }
        if (!c.button) {
            c = Pick(ButtonOf(menu.buttonNoBonus));
        }
        return c;
    }
    if (Shown(menu.menuLose)) {
        if (takeRevive) {
            ScreenChoice c = Pick(ButtonOf(menu.buttonRevive));
            if (c.button) {
                // The revive, skip and retry flags tell the caller which offer the button stands
                // for; each is set only when there is a button to press.
                c.revive = true;
                return c;
            }
        }
        if (takeSkip) {
            ScreenChoice c = Pick(ButtonOf(menu.buttonSkipLevel));
            if (c.button) {
                c.skip = true;
                return c;
            }
        }
        ScreenChoice c = Pick(ButtonOf(menu.buttonRetry));
        c.retry = c.button != nullptr;
        return c;
    }
    if (Shown(menu.menuIntro)) {
        return Pick(FindIn(menu.menuIntro, {"buttonStart", "START"}));
    }
    // The skins panel opens over the store, which stays shown under it.
    for (const Ref<GameObject>* panel :
         {&menu.menuSkins, &menu.menuUpdates, &menu.menuBalls, &menu.menuSkills, &menu.menuSpeed,
          &menu.menuPower, &menu.menuMaps}) {
        // The first shown panel ends the search, so skins must stay ahead of updates in the list,
        // or the bot would look for the way back on the covered store.
        if (Shown(*panel)) {
            return Pick(FindIn(*panel, {"buttonBack", "BACK"}));
        }
    }
    return {};
}

ScreenChoice BotScreens::Pick(Button* button) {
    // The qualifier is needed: a plain Pick would name this member again and recurse without end.
    return rv::Pick(button);
}

Button* BotScreens::Find(const Ref<GameObject>& panel, std::string_view name) {
    return FindIn(panel, {name});
}

ScreenChoice BotScreens::Restart(RaraveduMenu& menu) {
    // Gives nothing until the pause panel is open, so the button from Pause has to be pressed
    // first.
    return Pick(FindIn(menu.menuPause, {"buttonReload", "RESTART"}));
}

ScreenChoice BotScreens::Pause(RaraveduMenu& menu) {
    return Pick(FindIn(menu.menuGame, {"buttonPause"}));
}

}  // namespace rv
