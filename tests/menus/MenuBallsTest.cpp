/*
 * Exercises the ball shop inside a loaded map. The fixture installs a shared list of three kinds,
 * opens the panel with a chosen purse, and the tests press its handlers or tap the screen. Results
 * are read from the panel's widgets, the GameManager statics and the stored preferences, which
 * have to agree after a purchase. The kind list and any damaged preferences must be in place
 * before Open loads the map. A derived fixture adds a scripted ad network for the video that pays
 * coins.
 */
#include "../match/MatchFixture.h"
#include "../support/ScriptedAdNetwork.h"

#include "menus/MenuBalls.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progress/PrefKeys.h"
#include "services/SuperADs.h"

#include <string>

namespace rv::match_test {
namespace {

// Three kinds: 0 owned from the start, 1 for 100 coins, 2 for 250.
class MenuBallsTest : public MatchTest {
protected:
    // Kind 2 starts as a copy of kind 0, so it differs only in the fields set here. The tests
    // address it as index 2, which holds only while TestBalls() returns exactly two kinds.
    MenuBallsTest() {
        Balls list = TestBalls();
        list.balls[0].price = 0;
        list.balls[1].name = "Bomb";
        list.balls[1].price = 100;
        list.balls[1].available = false;
        BallInfo heavy = list.balls[0];
        heavy.name = "Heavy";
        heavy.price = 250;
        heavy.available = false;
        list.balls.push_back(heavy);
        Balls::SetShared(list);
    }
    // The purse is set after Load, in both the static and the store, so whatever the load put
    // there is overwritten and the two start equal. The store menu opens before the ball panel,
    // and the step gives the panel a frame before its widgets are read.
    MenuBalls* Open(int coins) {
        Load(Scenario(1, 1));
        GameManager::coins = coins;
        store.SetInt(keys::kCoins, coins);
        menu->MenuUpdates();
        menu->MenuBalls();
        world.Step();
        return menu->ballsStore.Get();
    }
    // What the panel shows: index, name, price, then "buy+"/"buy-" for an
    // enabled or disabled buy button, or the use label with "+"/"-".
    static std::string Shows(MenuBalls& s) {
        // An owned kind has no price text, which leaves two spaces in a row: "0 Plain  IN USE-"
        // against "1 Bomb 100 buy+".
        std::string out =
            std::to_string(s.index) + " " + s.itemName->text + " " + s.itemPrice->text + " ";
        if (s.buttonBuy->gameObject()->activeSelf()) {
            out += std::string("buy") + (s.buttonBuy->interactable ? "+" : "-");
            EXPECT_TRUE(s.imageCoin->activeSelf());
            EXPECT_FALSE(s.buttonUse->gameObject()->activeSelf());
        } else {
            out += s.useText->text + (s.buttonUse->interactable ? "+" : "-");
            EXPECT_FALSE(s.imageCoin->activeSelf());
        }
        return out;
    }
};

TEST_F(MenuBallsTest, PagesBuysAndUsesKinds) {
    MenuBalls* shop = Open(120);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(Shows(*shop), "0 Plain  IN USE-");
    struct Step {
        // A pointer to member lets each row name the handler to press on the one open panel.
        void (MenuBalls::*press)();
        const char* shows;
        int coins;
        int ball;           // "BALL"
        const char* owned;  // "BALLS"
    };
    // The rows form one session: each starts from the state the row above left, so none can be
    // moved alone. Buying Bomb takes 120 to 20, and "110" holds one character per kind: 0 and 1
    // owned, 2 not.
    const Step steps[] = {
        {&MenuBalls::ButtonNextItem, "1 Bomb 100 buy+", 120, 0, ""},
        {&MenuBalls::ButtonNextItem, "2 Heavy 250 buy-", 120, 0, ""},
        {&MenuBalls::ButtonNextItem, "0 Plain  IN USE-", 120, 0, ""},      // wraps forward
        {&MenuBalls::ButtonPreviousItem, "2 Heavy 250 buy-", 120, 0, ""},  // and back
        {&MenuBalls::ButtonPreviousItem, "1 Bomb 100 buy+", 120, 0, ""},
        {&MenuBalls::ButtonBuy, "1 Bomb  IN USE-", 20, 1, "110"},  // bought is in use
        {&MenuBalls::ButtonBuy, "1 Bomb  IN USE-", 20, 1, "110"},  // a second tap pays nothing
        {&MenuBalls::ButtonNextItem, "2 Heavy 250 buy-", 20, 1, "110"},
        {&MenuBalls::ButtonBuy, "2 Heavy 250 buy-", 20, 1, "110"},  // not enough coins
        {&MenuBalls::ButtonNextItem, "0 Plain  USE IT+", 20, 1, "110"},
        {&MenuBalls::ButtonUse, "0 Plain  IN USE-", 20, 0, "110"},
        {&MenuBalls::ButtonPreviousItem, "2 Heavy 250 buy-", 20, 0, "110"},
        {&MenuBalls::ButtonUse, "2 Heavy 250 buy-", 20, 0, "110"},  // not owned: not used
    };
    // No frame runs between presses, so each handler must refresh the panel and save before it
    // returns.
    for (const Step& s : steps) {
        (shop->*s.press)();
        EXPECT_EQ(Shows(*shop), s.shows);
        EXPECT_EQ(GameManager::coins, s.coins) << s.shows;
        // No purse is -1, so a key that was never written fails here instead of passing for an
        // empty purse.
        EXPECT_EQ(store.GetInt(keys::kCoins, -1), s.coins) << s.shows;
        EXPECT_EQ(store.GetInt(keys::kBall, 0), s.ball) << s.shows;
        EXPECT_EQ(GameManager::ballOption, s.ball) << s.shows;
        EXPECT_EQ(store.GetString(keys::kBalls, ""), s.owned) << s.shows;
    }
}

TEST_F(MenuBallsTest, ExactPriceLeavesNothingAndTooFewCoinsBuyNothing) {
    // Purse and price are both 100, which pins the comparison as "at least the price".
    MenuBalls* shop = Open(100);
    shop->ButtonNextItem();
    EXPECT_TRUE(shop->buttonBuy->interactable);
    shop->ButtonBuy();
    EXPECT_EQ(GameManager::coins, 0);
    EXPECT_EQ(Shows(*shop), "1 Bomb  IN USE-");

    // One coin short of Heavy's 250. Only the static changes, and paging makes the panel judge the
    // button against it.
    GameManager::coins = 249;
    shop->ButtonNextItem();
    EXPECT_FALSE(shop->buttonBuy->interactable);
    LogCounter refused("nothing bought");
    shop->ButtonBuy();  // a call that slips past the disabled button
    EXPECT_EQ(refused.count, 1);
    EXPECT_EQ(GameManager::coins, 249);  // never below zero, nothing owned
    EXPECT_FALSE(Balls::Shared().balls[2].available);
}

TEST_F(MenuBallsTest, TwoQuickTapsOnBuyPayOnce) {
    MenuBalls* shop = Open(300);
    // 300 coins could pay for Bomb twice, so a second charge would show as 100 left instead of
    // 200.
    shop->ButtonNextItem();
    world.Step();
    // Measured once, before the first tap, because buying hides this button and the second tap
    // must land on the same spot.
    const UiRect r = shop->buttonBuy->GetComponent<RectTransform>()->ScreenRect();
    const Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
    world.Tap(at);
    world.Tap(at);  // lands on the kind's use button, now IN USE
    EXPECT_EQ(GameManager::coins, 200);
    EXPECT_EQ(Shows(*shop), "1 Bomb  IN USE-");
}

TEST_F(MenuBallsTest, CashVideoButtonServesOncePerShowing) {
    MenuBalls* shop = Open(40);
    shop->ButtonNextItem();
    ASSERT_FALSE(shop->buttonBuy->interactable);
    // This fixture has no ad component, so the press can't lead to a payment; the test calls the
    // reward itself below.
    shop->ButtonCashReward();
    EXPECT_FALSE(shop->buttonCashRewarded->interactable);  // even with no video shown
    menu->RewardReceiveStoreCashCoins();
    // The reward is 150 coins: 40 + 150 = 190, more than the 100 Bomb costs.
    EXPECT_EQ(GameManager::coins, 190);
    EXPECT_EQ(store.GetInt(keys::kCoins, -1), 190);
    // The kind on show keeps its button until the player pages.
    EXPECT_FALSE(shop->buttonBuy->interactable);
    // Paging away and back returns to kind 1 and judges its button again, now against 190 coins.
    shop->ButtonNextItem();
    shop->ButtonPreviousItem();
    EXPECT_TRUE(shop->buttonBuy->interactable);
}

// Ownership is read one character per kind, and only '1' counts. Kind 0 has '0' but is restored,
// kind 1 has 'x' and stays unowned, kind 2 has '1', and the characters after the third belong to
// no kind.
TEST_F(MenuBallsTest, DamagedOwnershipAndKindInUseAreMended) {
    // Kind 0 missing, kind 2 owned, too many characters; kind 1 in use but not owned.
    store.SetString(keys::kBalls, "0x11111111111");
    store.SetInt(keys::kBall, 1);
    // Must exist before Open, since the mending happens while the map and panel come up.
    LogCounter mended("not owned; kind 0 in use");
    MenuBalls* shop = Open(0);
    EXPECT_EQ(mended.count, 1);
    const Balls& kinds = Balls::Shared();
    EXPECT_TRUE(kinds.balls[0].available);
    EXPECT_FALSE(kinds.balls[1].available);
    EXPECT_TRUE(kinds.balls[2].available);
    EXPECT_EQ(GameManager::ballOption, 0);
    // The default of -1 shows that the mended choice was written back, not just corrected in
    // memory.
    EXPECT_EQ(store.GetInt(keys::kBall, -1), 0);
    EXPECT_EQ(Shows(*shop), "0 Plain  IN USE-");
}

TEST_F(MenuBallsTest, BackReloadsAndTheNextMatchThrowsTheBoughtKind) {
    MenuBalls* shop = Open(100);
    shop->ButtonNextItem();
    shop->ButtonBuy();
    shop->ButtonBack();
    world.Step(2);
    // The reload replaces the scene's objects, so the balls are looked up afresh and pointers from
    // before it are not used.
    auto reloaded = world.scene().FindObjectsOfType<RaraveduBall>();
    ASSERT_FALSE(reloaded.empty());
    EXPECT_EQ(reloaded[0]->typeNum, 1);
    EXPECT_TRUE(reloaded[0]->explosive);  // kind 1 of the test list explodes
}

// With the ad component, made before the map as the loader makes it.
class MenuBallsAdsTest : public MenuBallsTest {
protected:
    // The network is registered first, then the component gets a frame to start, all before a
    // test's Open loads the map.
    MenuBallsAdsTest() {
        world.loop().AddService(&net);
        ads = world.Create("SuperADs")->AddComponent<SuperADs>();
        world.Step();
    }
    // The network is a member here and is destroyed before the base's world, so it must leave the
    // loop first. The scene is cleared before that, while the ad component can still reach the
    // network.
    ~MenuBallsAdsTest() override {
        world.scene().Clear();
        world.loop().RemoveService(&net);
    }
    ScriptedAdNetwork net;
    SuperADs* ads = nullptr;
};

TEST_F(MenuBallsAdsTest, TheCashVideoPaysOnceWhenWatched) {
    // Set before Open, because the panel decides on the cash button when it is shown.
    net.rewardedAvailable = true;
    MenuBalls* shop = Open(40);
    EXPECT_TRUE(shop->buttonCashRewarded->interactable);
    shop->ButtonCashReward();
    EXPECT_EQ(net.rewardedShows, std::vector<std::string>{"Store_CashCoins"});
    EXPECT_EQ(GameManager::coins, 40);  // nothing until the video has paid
    net.WatchRewarded();
    // Paying both calls would give 340 instead of 190.
    net.Reward("Store_CashCoins");  // said twice: paid once
    net.Flush();
    EXPECT_EQ(GameManager::coins, 190);
    EXPECT_EQ(store.GetInt(keys::kCoins, -1), 190);
    EXPECT_FALSE(shop->buttonCashRewarded->interactable);
}

TEST_F(MenuBallsAdsTest, NoVideoReadyMeansNoCashButton) {
    net.rewardedAvailable = false;
    MenuBalls* shop = Open(40);
    EXPECT_FALSE(shop->buttonCashRewarded->interactable);
}

}  // namespace
}  // namespace rv::match_test
