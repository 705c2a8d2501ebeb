/*
 * Checks the skin panel, where the gift level decides which skins are open and a claim string
 * decides which of those can be worn. The fixture stores both with the worn skin, reloads the map
 * and opens the panel, then States() sums up the widgets as one letter per skin. Other tests
 * follow the marker on the worn skin, a claim through to its reward, and a gift left unopened.
 * Stored skin numbers count from 1, while claim characters and widget arrays count from 0.
 */
#include "../match/MatchFixture.h"

#include "menus/GiftControl.h"
#include "menus/MenuSkins.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "progress/PrefKeys.h"

#include <string>

namespace rv::match_test {
namespace {

class MenuSkinsTest : public MatchTest {
protected:
    // Can be called repeatedly in one test: each call reloads the map and looks the panel up
    // again, so skins never points at an earlier one.
    void Open(int giftLevel, const std::string& claims, int skin = 1) {
        store.SetInt(keys::kGiftLevel, giftLevel);
        store.SetString(keys::kGiftClaim, claims);
        store.SetInt(keys::kSkin, skin);
        Load();
        menu->MenuSkins();
        world.Step();
        skins = menu->menuSkins->GetComponent<MenuSkins>();
    }
    // Per skin 2 to 6: W wearable, C its claim offered, L locked (not open).
    std::string States() const {
        std::string s;
        // Starts at index 1, which is skin 2, leaving out skin 1. Widgets that contradict each
        // other, such as wearable with a claim still offered, give '?' and fail the comparison.
        for (size_t i = 1; i < MenuSkins::kSkins; ++i) {
            const bool wear = skins->buttonSkin[i]->interactable;
            const bool claim = skins->buttonClaim[i]->activeSelf();
            const bool locked = skins->imageSkin[i]->sprite.texture == skins->iconNotOpen.texture;
            s += wear && !claim && !locked   ? 'W'
                 : claim && !wear && !locked ? 'C'
                 : locked && !wear && !claim ? 'L'
                                             : '?';
        }
        return s;
    }
    Vec2 MarkerAt() const {
        return skins->selected->GetComponent<RectTransform>()->anchoredPosition;
    }
    Vec2 ButtonAt(int skin) const {
        return skins->buttonSkin[static_cast<size_t>(skin - 1)]
            ->GetComponent<RectTransform>()
            ->anchoredPosition;
    }
    MenuSkins* skins = nullptr;
};

TEST_F(MenuSkinsTest, SkinsUnlockInOrderWithTheGiftLevel) {
    // Skin n opens at gift level n, and the claim character at n - 1 must be '1' for it to be
    // worn. Level 3 with "1100000" opens skins 2 and 3; skin 2 is claimed and skin 3 is not, hence
    // "WCLLL". A missing or odd character counts as unclaimed.
    const struct {
        int level;
        const char* claims;
        const char* states;
    } cases[] = {{1, "1000000", "LLLLL"},
                 {3, "1100000", "WCLLL"},
                 {6, "1111111", "WWWWW"},
                 {6, "1010100", "CWCWC"},
                 {40, "1000001", "CCCCC"},
                 {-2, "1111111", "LLLLL"},
                 // a damaged claim string: short, or with other characters
                 {4, "11",
                  "WCC"
                  "LL"},
                 {4, "1x1?",
                  "CWC"
                  "LL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Str(c.level, " ", c.claims));
        Open(c.level, c.claims);
        EXPECT_EQ(States(), c.states);
    }
}

TEST_F(MenuSkinsTest, TheMarkerFollowsTheWornSkin) {
    Open(6, "1111111", 3);
    EXPECT_EQ(MarkerAt(), ButtonAt(3));
    skins->ButtonSelectSkin(5);
    EXPECT_EQ(store.GetInt(keys::kSkin, 0), 5);
    EXPECT_EQ(MarkerAt(), ButtonAt(5));
    store.SetInt(keys::kSkin, 9);  // not a skin: the marker stays
    skins->UpdateSelected();
    EXPECT_EQ(MarkerAt(), ButtonAt(5));
}

TEST_F(MenuSkinsTest, AClaimedSkinIsWornAndWearableAfterItsVideo) {
    Open(3, "1100000");
    // The argument is an index: 2 means skin 3, the one open but unclaimed at this gift level.
    skins->ButtonClaimGift(2);
    // What the ad component does on the grant.
    control->RewardGiftClaim(2);
    control->SetPlayerSkin(2);
    skins->RewardedFinished();
    // The character at index 2 turns to '1', and the worn skin is saved as number 3.
    EXPECT_EQ(store.GetString(keys::kGiftClaim, ""), "1110000");
    EXPECT_EQ(store.GetInt(keys::kSkin, 0), 3);
    EXPECT_EQ(States(), "WWLLL");
    EXPECT_EQ(MarkerAt(), ButtonAt(3));
    EXPECT_TRUE(menu->fadeOut->activeSelf());
}

TEST_F(MenuSkinsTest, AGiftLeftUnopenedIsClaimableInTheSkinPanel) {
    // Close enough to full for this showing to complete the gift.
    store.SetFloat(keys::kGiftPercent, 0.8f);
    Load();
    menu->MenuGift();
    // Lets the gift's sequence run until the button for leaving it appears.
    Seconds(10);
    auto* gift = menu->menuGift->GetComponent<GiftControl>();
    ASSERT_TRUE(gift->buttonLoseGift->activeSelf());
    gift->ButtonLoseGift();
    world.Step(2);
    // Leaving the gift reloads the map, so the fixture's menu pointer has to be renewed before
    // use.
    menu = world.scene().FindObjectOfType<RaraveduMenu>();
    menu->MenuSkins();
    world.Step();
    skins = menu->menuSkins->GetComponent<MenuSkins>();
    // The gift level went up without a claim, so skin 2 is offered and the rest stay locked.
    EXPECT_EQ(States(), "CLLLL");
}

}  // namespace
}  // namespace rv::match_test
