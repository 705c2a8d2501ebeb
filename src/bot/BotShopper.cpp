#include "bot/BotShopper.h"

#include "menus/ItemButton.h"
#include "menus/MenuBalls.h"
#include "menus/MenuMaps.h"
#include "menus/MenuSkills.h"
#include "menus/MenuSkins.h"
#include "menus/RaraveduMenu.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "progress/Balls.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace rv {
namespace {

bool Shown(const Ref<GameObject>& panel) {
    return panel && panel->activeInHierarchy();
}

// The number in a label ("Upgrade $ 75", "150"); 0 when it holds none.
int NumberIn(const Text* label) {
    int n = 0;
    bool any = false;
    if (label) {
        for (char c : label->text) {
            if (std::isdigit(static_cast<unsigned char>(c))) {
                n = n * 10 + (c - '0');
                any = true;
            } else if (any) {
                break;
            }
        }
    }
    return n;
}

// Whether the worn skin's marker sits on the button.
bool Marks(const Ref<GameObject>& marker, const Button* button) {
    const auto* m = marker ? marker->GetComponent<RectTransform>() : nullptr;
    const auto* b = button->GetComponent<RectTransform>();
    return m && b && m->anchoredPosition == b->anchoredPosition && m->anchorMin == b->anchorMin;
}

ScreenChoice With(ScreenChoice c, ShopTap tap, int price = 0) {
    if (c.button) {
        c.shop = tap;
        c.price = price;
    }
    return c;
}

}  // namespace

void BotShopper::Plan(RaraveduMenu& menu) {
    planned_ = true;
    pages_ = 0;
    mapPick_ = kNotDrawn;
    skinPick_ = -1;
    scrolls_ = 0;
    look_ = Draw::notYet;
    privacy_ = Draw::notYet;
    errand_ = Errand::None;
    if (!played_) {
        return;  // a fresh start goes straight to its first match
    }
    BotRandom& rng = rng_;
    if (!seeded_) {
        seeded_ = true;
        ballNext_ = rng.Chance(0.5f);
        speedNext_ = rng.Chance(0.5f);
    }
    cashWanted_ = rng.Chance(habits_.cashChance);
    if (rng.Chance(habits_.mapChance)) {
        errand_ = Errand::Map;
        return;
    }
    // The counter keeps the balance the screens last showed.
    const int coins = NumberIn(menu.textCoins.Get());
    const int wanted = ballNext_ ? ballPrice_ : levelPrice_;
    const int other = ballNext_ ? levelPrice_ : ballPrice_;
    if (wanted > coins && other <= coins) {
        ballNext_ = !ballNext_;  // what it can afford now, the other next time
    }
    const bool affords = coins > 0 && (wanted <= coins || other <= coins);
    errand_ = affords || cashWanted_ ? Errand::Shop : Errand::None;
    // Drawn every visit from its own stream, so the shopping's draws stay put.
    if (wardrobe_.Chance(habits_.skinsChance)) {
        errand_ = Errand::Skins;
    }
}

ScreenChoice BotShopper::Done() {
    errand_ = Errand::None;
    return {};
}

ScreenChoice BotShopper::Choose(RaraveduMenu& menu) {
    holding_ = false;
    if (Shown(menu.menuIntro) && !planned_) {
        Plan(menu);
    }
    if (errand_ == Errand::None) {
        return {};
    }
    if (Shown(menu.menuIntro)) {
        const char* to = errand_ == Errand::Map ? "buttonMaps" : "buttonUpdates";
        return With(BotScreens::Pick(BotScreens::Find(menu.menuIntro, to)), ShopTap::Enter);
    }
    if (Shown(menu.menuSkins)) {
        return InSkins(menu);  // opened over the store, which stays shown
    }
    if (Shown(menu.menuUpdates)) {
        const char* to = errand_ == Errand::Skins   ? "buttonSkins"
                         : ballNext_ || cashWanted_ ? "buttonBalls"
                                                    : "buttonSkills";
        return With(BotScreens::Pick(BotScreens::Find(menu.menuUpdates, to)), ShopTap::Enter);
    }
    if (Shown(menu.menuBalls)) {
        return InBalls(menu);
    }
    if (Shown(menu.menuSkills)) {
        return InSkills(menu);
    }
    if (Shown(menu.menuSpeed) || Shown(menu.menuPower)) {
        return InSkillLevels(menu);
    }
    if (Shown(menu.menuMaps)) {
        return InMaps(menu);
    }
    return {};
}

ScreenChoice BotShopper::InBalls(RaraveduMenu& menu) {
    MenuBalls* store = menu.ballsStore.Get();
    if (!store) {
        return Done();
    }
    if (cashWanted_) {
        ScreenChoice cash = BotScreens::Pick(store->buttonCashRewarded.Get());
        if (cash.button) {
            return With(cash, ShopTap::Cash);
        }
        cashWanted_ = false;  // already used in this showing
    }
    if (!ballNext_) {
        return Done();  // came for the video only
    }
    Button* buy = store->buttonBuy.Get();
    if (buy && buy->gameObject()->activeInHierarchy()) {
        ballPrice_ = NumberIn(store->itemPrice.Get());
        ScreenChoice c = BotScreens::Pick(buy);
        return c.button ? With(c, ShopTap::Buy, ballPrice_) : Done();  // too dear for now
    }
    // An owned kind on show: page on to the next one lacking.
    if (!store->balls || pages_ >= static_cast<int>(store->balls->balls.size())) {
        ballPrice_ = 1 << 30;  // owns them all
        return Done();
    }
    return With(BotScreens::Pick(BotScreens::Find(menu.menuBalls, "buttonNext")), ShopTap::Page);
}

ScreenChoice BotShopper::InSkills(RaraveduMenu& menu) {
    MenuSkills* skills = menu.skillsPanel.Get();
    if (!skills) {
        return Done();
    }
    if (ScreenChoice about = LookUp(menu); about.button) {
        return about;
    }
    Button* first = speedNext_ ? skills->speedButton.Get() : skills->forceButton.Get();
    Button* second = speedNext_ ? skills->forceButton.Get() : skills->speedButton.Get();
    const int cheaper = std::min(skills->speedPrice, skills->forcePrice);
    for (Button* b : {first, second}) {
        ScreenChoice c = BotScreens::Pick(b);
        if (c.button) {
            const int price =
                b == skills->speedButton.Get() ? skills->speedPrice : skills->forcePrice;
            levelPrice_ = cheaper;
            return With(c, ShopTap::Upgrade, price);
        }
    }
    levelPrice_ = cheaper;
    return Done();
}

ScreenChoice BotShopper::Curious(Draw& draw, float chance, ScreenChoice c, ShopTap tap) {
    if (draw == Draw::no || !c.button) {
        return {};  // not laid out yet: drawn when it can be pressed
    }
    if (draw == Draw::notYet) {
        draw = curious_.Chance(chance) ? Draw::yes : Draw::no;
    }
    return draw == Draw::yes ? With(c, tap) : ScreenChoice{};
}

ScreenChoice BotShopper::LookUp(RaraveduMenu& menu) {
    if (look_ == Draw::no) {
        return {};
    }
    Transform* content = menu.menuSkills->transform()->Find("Content");
    Transform* block = content ? content->Find(speedNext_ ? "Speed" : "Force") : nullptr;
    Transform* about = block ? block->Find("buttonAbout") : nullptr;
    Button* button = about ? about->gameObject()->GetComponent<Button>() : nullptr;
    return Curious(look_, habits_.aboutChance, BotScreens::Pick(button), ShopTap::About);
}

// A skill's levels looked at: back to the upgrade panel to buy.
ScreenChoice BotShopper::InSkillLevels(RaraveduMenu& menu) {
    const Ref<GameObject>& page = Shown(menu.menuSpeed) ? menu.menuSpeed : menu.menuPower;
    ScreenChoice c = BotScreens::Pick(BotScreens::Find(page, "buttonUpgrades"));
    return c.button ? With(c, ShopTap::Enter) : Done();
}

ScreenChoice BotShopper::InMaps(RaraveduMenu& menu) {
    MenuMaps* maps = menu.mapsList.Get();
    if (!maps || !maps->content) {
        return Done();
    }
    if (privacy_ != Draw::no) {
        ScreenChoice c = Curious(privacy_, habits_.privacyChance,
                                 BotScreens::Pick(BotScreens::Find(menu.menuMaps, "buttonPrivacy")),
                                 ShopTap::Privacy);
        if (c.button) {
            return c;
        }
    }
    const ScrollRect* scroll = maps->scroll.Get();
    holding_ = scroll && (scroll->dragging() || glm::length(scroll->velocity()) > 1);
    if (holding_) {
        return {};  // a drag still gliding: look when the list is still
    }
    // The open maps in sight; the list may still be building this frame.
    std::vector<ScreenChoice> open;
    ScreenChoice furthest;                        // the furthest open map, when in sight
    const RectTransform* furthestRect = nullptr;  // wherever the list is scrolled
    for (Transform* t : maps->content->transform()->children()) {
        const auto* item = t->gameObject()->GetComponent<ItemButton>();
        if (item && t->gameObject()->activeSelf()) {
            ScreenChoice c = BotScreens::Pick(item->button.Get());
            if (c.button) {
                open.push_back(c);
            }
            if (item->button && item->button->IsInteractable()) {
                furthest = c;
                furthestRect = t->gameObject()->GetComponent<RectTransform>();
            }
        }
    }
    if (open.empty()) {
        return {};
    }
    // Mostly the furthest one open, now and then an old favourite in sight;
    // chosen once, so the press's delay runs out on the same button.
    if (mapPick_ == kNotDrawn) {
        mapPick_ = rng_.Chance(0.7f)
                       ? kFurthest
                       : static_cast<int>(rng_.Range(0, 0.999f) * static_cast<float>(open.size()));
    }
    if (mapPick_ != kFurthest) {
        const size_t pick = std::min(static_cast<size_t>(mapPick_), open.size() - 1);
        return With(open[pick], ShopTap::Map);
    }
    if (furthest.button) {
        return With(furthest, ShopTap::Map);
    }
    // Out of sight: drag the list toward it, from a map in sight, a half
    // window at a time, as a player would.
    constexpr int kMaxScrolls = 12;
    const auto* view = scroll ? scroll->GetComponent<RectTransform>() : nullptr;
    if (!view || !furthestRect || scrolls_ >= kMaxScrolls) {
        return Done();
    }
    const UiRect window = view->ScreenRect();
    const UiRect target = furthestRect->ScreenRect();
    const float below = (window.y + window.height * 0.5f) - (target.y + target.height * 0.5f);
    ScreenChoice from = open[open.size() / 2];
    from.swipe = true;
    from.swipeTo = from.at + Vec2(0, below > 0 ? window.height * 0.5f : -window.height * 0.5f);
    return With(from, ShopTap::Scroll);
}

ScreenChoice BotShopper::InSkins(RaraveduMenu& menu) {
    const MenuSkins* skins = menu.menuSkins->GetComponent<MenuSkins>();
    if (!skins) {
        return Done();
    }
    for (const Ref<GameObject>& claim : skins->buttonClaim) {
        ScreenChoice c = BotScreens::Pick(claim ? claim->GetComponent<Button>() : nullptr);
        if (c.button) {
            c.video = true;
            return With(c, ShopTap::Claim);
        }
    }
    // Another claimed skin than the one the marker sits on, drawn once an errand.
    std::vector<ScreenChoice> others;
    for (const Ref<Button>& skin : skins->buttonSkin) {
        ScreenChoice c = BotScreens::Pick(skin.Get());
        if (c.button && !Marks(skins->selected, c.button)) {
            others.push_back(c);
        }
    }
    if (others.empty()) {
        return Done();
    }
    if (skinPick_ < 0) {
        skinPick_ =
            static_cast<int>(wardrobe_.Range(0, 0.999f) * static_cast<float>(others.size()));
    }
    const size_t pick = std::min(static_cast<size_t>(skinPick_), others.size() - 1);
    return With(others[pick], ShopTap::Wear);
}

void BotShopper::Pressed(const ScreenChoice& choice) {
    switch (choice.shop) {
        case ShopTap::Buy:
            coinsSpent_ += choice.price;
            ++ballsBought_;
            ballNext_ = false;
            errand_ = Errand::None;
            break;
        case ShopTap::Upgrade:
            coinsSpent_ += choice.price;
            ++levelsBought_;
            ballNext_ = true;
            speedNext_ = !speedNext_;
            errand_ = Errand::None;
            break;
        case ShopTap::Cash:
            ++cashVideos_;
            cashWanted_ = false;
            break;
        case ShopTap::Page:
            ++pages_;
            break;
        case ShopTap::Scroll:
            ++scrolls_;
            ++mapScrolls_;
            break;
        case ShopTap::Map:
            ++mapsPicked_;
            errand_ = Errand::None;
            break;
        case ShopTap::Claim:
            ++skinVideos_;  // a claimed skin is put on by its grant
            errand_ = Errand::None;
            break;
        case ShopTap::Wear:
            ++skinsWorn_;
            errand_ = Errand::None;
            break;
        case ShopTap::About:
            ++skillPages_;
            look_ = Draw::no;
            break;
        case ShopTap::Privacy:
            ++privacyPages_;
            privacy_ = Draw::no;
            break;
        case ShopTap::Enter:
        case ShopTap::None:
            break;
    }
}

}  // namespace rv
