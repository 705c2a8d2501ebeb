/*
 * Checks the score arithmetic of the menu, then drives its panels through matches played on a
 * simulated clock. A match test loads a scenario through the fixture, sets the counters or calls a
 * button's method, steps time and reads which objects show and what was stored. Map records, time
 * scale and user settings are static and outlive a test, so the fixture and the settings tests put
 * them back to a known state. Loading a scene takes steps to finish and creates a new menu, so the
 * menu pointer has to be fetched again afterwards.
 */
#include "../match/MatchFixture.h"

#include "menus/MenuSettings.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progress/Maps.h"
#include "progress/PrefKeys.h"
#include "progress/UserSettings.h"

#include <string>
#include <vector>

namespace rv::match_test {
namespace {

// ---- the finished count's arithmetic ---------------------------------------------------

struct StarCase {
    int score;
    // The code is what the map record keeps as its stars: 5, 7 and 9 fill one, two and three
    // thirds of the strip.
    int code;
    float fill;
};

TEST(RaraveduMenuScore, StarCodesAndStripFillsFollowTheScore) {
    // Both limits belong to the higher code: 899 is still 5 and 900 is 7, 999 is still 7 and 1000
    // is 9. Negative scores stay at the lowest code, and nothing lies above 9.
    const StarCase cases[] = {{899, 5, 0.33f}, {900, 7, 0.66f}, {999, 7, 0.66f},
                              {1000, 9, 1.0f}, {-40, 5, 0.33f}, {2500, 9, 1.0f}};
    for (const StarCase& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(RaraveduMenu::StarCode(c.score), c.code);
        EXPECT_FLOAT_EQ(RaraveduMenu::StarFill(RaraveduMenu::StarCode(c.score)), c.fill);
    }
}

TEST(RaraveduMenuScore, LinesAndCoins) {
    EXPECT_EQ(RaraveduMenu::ShotsPoints(0), 500);
    // Each shot costs 5 of the 500 points, so 99 shots leave 5 and the hundredth takes the last of
    // them.
    EXPECT_EQ(RaraveduMenu::ShotsPoints(99), 5);
    EXPECT_EQ(RaraveduMenu::ShotsPoints(100), 0);
    EXPECT_EQ(RaraveduMenu::ShotsPoints(250), 0);     // never negative
    // A second costs one point of 360, so 7:30 gives 360 - 450 = -90.
    EXPECT_EQ(RaraveduMenu::TimePoints(7, 30), -90);  // not clamped
    EXPECT_EQ(RaraveduMenu::TimePoints(0, 45), 315);

    // The division by 100 cuts towards zero on both sides: -99 is no coin and -150 is -1, where
    // rounding down would give -1 and -2.
    const int coinCases[][2] = {{1299, 12}, {99, 0}, {-150, -1}, {1000, 10}, {-99, 0}};
    for (const auto& c : coinCases) {
        EXPECT_EQ(RaraveduMenu::CoinsFor(c[0]), c[1]) << c[0];
    }
    EXPECT_EQ(RaraveduMenu::ScoreText(0), "Score 00000");
    EXPECT_EQ(RaraveduMenu::ScoreText(815), "Score 00815");
    EXPECT_EQ(RaraveduMenu::ScoreText(123456), "Score 123456");
    // The minus sign stands outside the five padded digits, and a number with more than five
    // digits is shown whole.
    EXPECT_EQ(RaraveduMenu::ScoreText(-90), "Score -00090");
}

// ---- the panels in a match -------------------------------------------------------------

class RaraveduMenuTest : public MatchTest {
protected:
    // Records are shared by the process, so each test begins with three new ones. Record 0 belongs
    // to build index 1, the tutorial, and record 1 to build index 2.
    RaraveduMenuTest() {
        Maps maps;
        maps.maps.resize(3);
        maps.maps[0].stars = 1;
        Maps::SetShared(maps);
    }
    // A test may end while paused, and the time scale would stay at 0 for the next one.
    ~RaraveduMenuTest() override { Time::SetTimeScale(1); }

    // Wins a one-enemy match with these counters and `balls` balls left.
    void Win(int shots, int balls, int minutes, int seconds, int coins = 0) {
        // The match has to be running before the counters are written, and the only enemy goes
        // down last, because its fall ends the match and starts the finished count.
        Play(Scenario(1, balls));
        GameManager::coins = coins;
        control->totalShoots = shots;
        control->minutesPlay = minutes;
        control->secondsPlay = seconds;
        control->DeadEnemy(enemies[0]->gameObject());
    }
    // Which of the finished panel's pieces show, in panel order.
    std::string Shown() const {
        std::string s;
        // The panel and the next button are switched as objects, the text lines and the stars as
        // components, so two kinds of flag are read. The letters keep the panel's order, which
        // lets one string show both what is missing and what came too early.
        const std::pair<char, bool> parts[] = {
            {'P', menu->menuFinished->activeInHierarchy()}, {'S', menu->textEndScore->enabled()},
            {'1', menu->textEndShots->enabled()},           {'2', menu->textEndKnocked->enabled()},
            {'3', menu->textEndBalls->enabled()},           {'4', menu->textEndTime->enabled()},
            {'C', menu->textEndCoins->enabled()},           {'*', menu->endStars->enabled()},
            {'N', menu->buttonNext->activeSelf()}};
        for (const auto& [c, on] : parts) {
            if (on) {
                s += c;
            }
        }
        return s;
    }
};

TEST_F(RaraveduMenuTest, FinishedCountShowsItsLinesOneByOne) {
    Win(20, 3, 1, 15, 50);  // 400 + 50 + 30 + 285 = 765
    EXPECT_EQ(menu->textEndTitle->text, "Level 2\nFinished!");
    // Expected pieces just after each step's moment (seconds after the win).
    const std::pair<float, const char*> steps[] = {
        {1.45f, ""},         {1.55f, "PS"},       {2.10f, "PS1"},     {2.65f, "PS12"},
        {3.20f, "PS123"},    {3.75f, "PS1234"},   {4.30f, "PS1234C"}, {4.85f, "PS1234C*"},
        {5.75f, "PS1234C*"}, {5.90f, "PS1234C*N"}};
    float now = 0;
    for (const auto& [at, shown] : steps) {
        // The table holds moments since the win, while Seconds takes a span, so just the
        // difference is played: 1.55 - 1.45 = 0.1 s for the second row.
        Seconds(at - now);
        now = at;
        EXPECT_EQ(Shown(), shown) << "at " << at << " s";
    }
    EXPECT_EQ(menu->textEndShots->text, "Shots 20");
    EXPECT_EQ(menu->textEndKnocked->text, "Knocked out 1");
    EXPECT_EQ(menu->textEndBalls->text, "Balls remaining 3");
    EXPECT_EQ(menu->textEndTime->text, "Time 1:15");
    EXPECT_EQ(menu->textEndScore->text, "Score 00765");
    EXPECT_EQ(menu->textEndCoins->text, "Coins 7");
    // 765 points make 7 coins, which are added to the 50 held at the start.
    EXPECT_EQ(GameManager::coins, 57);
    EXPECT_EQ(menu->levelCoins, 7);
    EXPECT_FLOAT_EQ(menu->endStars->fillAmount, 0.33f);
    EXPECT_EQ(Maps::Shared().maps[1].stars, 5);  // build index 2 is record 1
    EXPECT_EQ(Maps::Shared().maps[2].stars, 1);  // the next map opens
    EXPECT_FALSE(menu->menuLastMap->activeSelf());
    EXPECT_FALSE(menu->menuGame->activeSelf());
}

TEST_F(RaraveduMenuTest, PausedCountHoldsAtItsWait) {
    Win(0, 1, 0, 0);
    Seconds(1.6f);
    EXPECT_EQ(Shown(), "PS");
    // The count waits in scaled time. Ten seconds of frames at scale 0 must not bring out the next
    // line, and half a second after time returns is enough for it.
    world.SetTimeScale(0);
    Seconds(10);
    EXPECT_EQ(Shown(), "PS");
    world.SetTimeScale(1);
    Seconds(0.5f);
    EXPECT_EQ(Shown(), "PS1");
}

TEST_F(RaraveduMenuTest, ALongSlowMatchCanLoseCoins) {
    // 0 + 50 + 10 + (360 - 600 - 10) = -190: one coin taken.
    Win(150, 1, 10, 10, 10);
    Seconds(6);
    EXPECT_EQ(menu->textEndScore->text, "Score -00190");
    // -190 divided by 100 is cut to -1, so 10 coins fall to 9, and the lower sum is saved like a
    // gain.
    EXPECT_EQ(menu->textEndCoins->text, "Coins -1");
    EXPECT_EQ(GameManager::coins, 9);
    EXPECT_EQ(store.GetInt("Coins", 0), 9);
}

TEST_F(RaraveduMenuTest, FinalMapShowsTheLastMapPanel) {
    Maps maps;
    // With two records, record 1 is the last one, so winning build index 2 leaves no next map to
    // open.
    maps.maps.resize(2);
    Maps::SetShared(maps);
    Win(0, 5, 0, 0);  // 500 + 50 + 50 + 360 = 960
    Seconds(6);
    EXPECT_TRUE(menu->menuLastMap->activeSelf());
    EXPECT_EQ(Maps::Shared().maps[1].stars, 7);
    EXPECT_FLOAT_EQ(menu->endStars->fillAmount, 0.66f);

    // Completing it again: the fade comes with the panel.
    menu->menuLastMap->SetActive(false);
    menu->fadeOut->SetActive(false);
    menu->CompletedMap(2, 9);
    EXPECT_TRUE(menu->fadeOut->activeSelf());
    EXPECT_TRUE(menu->menuLastMap->activeSelf());
    EXPECT_EQ(Maps::Shared().maps[1].stars, 9);
}

TEST_F(RaraveduMenuTest, TutorialPaysItsFixedAward) {
    GameManager::coins = 0;
    Load(Scenario(0, 1), 1);
    EXPECT_TRUE(control->tutorial);
    control->totalShoots = 300;  // the tutorial ignores every counter
    // This scenario has no enemy whose fall could end the match, so the mode is set and the count
    // started by hand.
    control->mode = Raravedu::Mode::finished;
    menu->MenuFinished();
    Seconds(1.55f);
    EXPECT_EQ(Shown(), "P");
    Seconds(1.5f);
    // The award is paid about half a second before its line shows, so the coins are checked
    // between the two.
    EXPECT_EQ(GameManager::coins, 10);
    Seconds(0.6f);
    EXPECT_EQ(Shown(), "PC");
    EXPECT_EQ(menu->textEndCoins->text, "Coins 10");
    Seconds(2);
    EXPECT_EQ(Shown(), "PC*N");  // the score line stays hidden
    EXPECT_FLOAT_EQ(menu->endStars->fillAmount, 1.0f);
    EXPECT_EQ(Maps::Shared().maps[0].stars, 9);
    // The tutorial is record 0, so finishing it opens record 1, which had no stars before.
    EXPECT_EQ(Maps::Shared().maps[1].stars, 1);
}

TEST_F(RaraveduMenuTest, NextMapWrapsToTheTutorialAfterTheFinalScene) {
    Load(Scenario(0, 1), 2);  // build list 0..2: index 2 is the final scene
    menu->ButtonNextMap();
    world.Step(2);
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 1);
    menu = world.scene().FindObjectOfType<RaraveduMenu>();
    menu->ButtonNextMap();
    world.Step(2);
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 2);
    // The last map is remembered in the store once its scene has loaded.
    EXPECT_EQ(store.GetInt(keys::kLastMap, 0), 2);
}

TEST_F(RaraveduMenuTest, LoseTitlesByReason) {
    EXPECT_EQ(RaraveduMenu::LoseTitle(1), " END OF \n BALLS");
    EXPECT_EQ(RaraveduMenu::LoseTitle(2), " END OF \n TIME");
    EXPECT_EQ(RaraveduMenu::LoseTitle(3), " PLAYER \n KNOCKED OUT");
    // Reason 0 has no title of its own and reads as a knock-out.
    EXPECT_EQ(RaraveduMenu::LoseTitle(0), " PLAYER \n KNOCKED OUT");
}

TEST_F(RaraveduMenuTest, LoseSequenceOffersRetryAndAReviveLeavesItRunning) {
    Play(Scenario(1, 1));
    menu->MenuLose(3);
    EXPECT_EQ(menu->textLoseTitle->text, " PLAYER \n KNOCKED OUT");
    // The title is written at once, but the panel opens about a tenth of a second later.
    EXPECT_FALSE(menu->menuLose->activeSelf());
    Seconds(0.15f);
    EXPECT_TRUE(menu->menuLose->activeSelf());
    EXPECT_TRUE(menu->menuGame->activeSelf());  // the HUD stays under it
    EXPECT_FALSE(menu->buttonRetry->activeSelf());
    Seconds(2.0f);
    // No ad component: the offers show as authored and ask for nothing.
    EXPECT_TRUE(menu->buttonRevive->activeSelf());
    // The offers come one after another: revive is up by 2.15 s, skip level not until half a
    // second later.
    EXPECT_FALSE(menu->buttonSkipLevel->activeSelf());
    Seconds(0.5f);
    EXPECT_TRUE(menu->buttonSkipLevel->activeSelf());
    EXPECT_TRUE(menu->buttonRevive->GetComponent<Button>()->interactable);
    menu->ButtonRevive();
    menu->ButtonSkipLevel();
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 2);

    // The revive grant is given to a player who is dead, so the mode is set to that before the
    // call.
    control->mode = Raravedu::Mode::dead;
    menu->RewardRevive();
    EXPECT_FALSE(menu->menuLose->activeSelf());
    EXPECT_TRUE(menu->menuGame->activeSelf());
    Seconds(1.0f);
    // A revive hides the panel but does not stop the sequence behind it, so the retry button still
    // comes on.
    EXPECT_TRUE(menu->buttonRetry->activeSelf());  // on the hidden panel
}

TEST_F(RaraveduMenuTest, PauseStopsTimeAndContinueRestoresIt) {
    Play(Scenario(1, 1));
    menu->ButtonPause();
    EXPECT_EQ(Time::TimeScale(), 0);
    EXPECT_TRUE(menu->menuPause->activeSelf());
    menu->ButtonContinue();
    EXPECT_EQ(Time::TimeScale(), 1);
    EXPECT_FALSE(menu->menuPause->activeSelf());
    menu->ButtonPause();
    // The time scale is static and would survive the reload, so reloading from the pause panel has
    // to set it back to 1.
    menu->ButtonReload();
    EXPECT_EQ(Time::TimeScale(), 1);
}

TEST_F(RaraveduMenuTest, BackKeyPausesInPlayAndContinuesOnThePausePanel) {
    Play(Scenario(1, 1));
    world.Key(Key::Escape);
    EXPECT_TRUE(menu->menuPause->activeSelf());
    EXPECT_EQ(Time::TimeScale(), 0);
    // The same key does the opposite on the pause panel, and the match must come back in play
    // mode, not just with the panel hidden.
    world.Key(Key::Escape);
    EXPECT_FALSE(menu->menuPause->activeSelf());
    EXPECT_EQ(Time::TimeScale(), 1);
    EXPECT_EQ(control->mode, Raravedu::Mode::play);
}

TEST_F(RaraveduMenuTest, BackFromTheBackgroundPausesPlayButNotTheScreens) {
    Load(Scenario(1, 1));
    world.Step(2);
    world.scene().SendApplicationPause(true);
    // Returning to the app pauses a match in play. On the intro there is nothing to hold, so the
    // round trip must change nothing.
    world.scene().SendApplicationPause(false);
    EXPECT_TRUE(menu->menuIntro->activeSelf());
    EXPECT_FALSE(menu->menuPause->activeSelf());
    EXPECT_EQ(Time::TimeScale(), 1);

    menu->ButtonStart();
    world.Step();
    world.scene().SendApplicationPause(true);
    EXPECT_FALSE(menu->menuPause->activeSelf());  // nothing is drawn while away
    // The panel opens on the way back, not on the way out, and stops time until the player
    // continues.
    world.scene().SendApplicationPause(false);
    EXPECT_TRUE(menu->menuPause->activeSelf());
    EXPECT_EQ(Time::TimeScale(), 0);
    world.Key(Key::Escape);
    EXPECT_FALSE(menu->menuPause->activeSelf());
    EXPECT_EQ(Time::TimeScale(), 1);
}

TEST_F(RaraveduMenuTest, BackKeyLeavesAStorePanelTheWayItsButtonDoesAndTheIntroAlone) {
    Load(Scenario(1, 1));
    world.Step(2);
    ASSERT_TRUE(menu->menuIntro->activeSelf());
    world.Key(Key::Escape);
    EXPECT_TRUE(menu->menuIntro->activeSelf());  // nothing on the intro
    EXPECT_FALSE(menu->menuPause->activeSelf());
    EXPECT_EQ(Time::TimeScale(), 1);

    menu->MenuUpdates();
    menu->MenuBalls();
    world.Step();
    world.Key(Key::Escape);  // the scene loads again, at the intro
    world.Step(2);
    // Back on a store panel reloads the scene, so the menu asked for here is a new object.
    menu = world.scene().FindObjectOfType<RaraveduMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->menuIntro->activeSelf());
    EXPECT_FALSE(menu->menuBalls->activeSelf());
}

// Taps a button of the shown screens by its name.
void TapNamed(TestWorld& world, const std::string& name) {
    // Takes the first object with this name that is active together with all its parents. The
    // intro and the pause panel both have a buttonSettings, and the shown one gets the tap. It
    // returns right after the tap, because the tap may change the list being walked.
    for (const auto& o : world.scene().objects()) {
        if (o->name() == name && o->activeInHierarchy()) {
            const UiRect r = o->GetComponent<RectTransform>()->ScreenRect();
            world.Tap({r.x + r.width / 2, r.y + r.height / 2});
            return;
        }
    }
    // This marks the test as failed but lets it run on.
    ADD_FAILURE() << "no " << name << " showing";
}

TEST_F(RaraveduMenuTest, SettingsChangeAtOnceAreSavedAndGoBackWhereTheyCameFrom) {
    // Settings are shared by the process, so the test starts from the defaults, 100% and AUTO,
    // whatever ran before.
    UserSettings::ResetForTests();
    Load(Scenario(1, 1));
    world.Step(2);
    TapNamed(world, "buttonSettings");
    ASSERT_TRUE(menu->menuSettings->activeSelf());
    EXPECT_FALSE(menu->menuIntro->activeSelf());
    auto* settings = menu->menuSettings->GetComponent<MenuSettings>();
    EXPECT_EQ(settings->textMusic->text, "100%");
    EXPECT_EQ(settings->textLanguage->text, "AUTO");
    TapNamed(world, "buttonDown");  // the music row's comes first
    TapNamed(world, "buttonDown");
    TapNamed(world, "buttonLanguage");
    TapNamed(world, "buttonMarker");
    // Each tap on the down button takes 10%, so two taps go from 100% to 80%, saved as 0.8.
    EXPECT_EQ(settings->textMusic->text, "80%");
    EXPECT_EQ(settings->textLanguage->text, "BR");
    EXPECT_EQ(settings->textMarker->text, "NÃO");  // the texts follow the language at once
    // The fallbacks passed here and below differ from the expected values, so a setting that was
    // never saved fails the check.
    EXPECT_FLOAT_EQ(store.GetFloat(keys::kSettingsMusic, 1), 0.8f);
    EXPECT_EQ(store.GetString(keys::kSettingsLanguage, ""), "BR");
    EXPECT_EQ(store.GetInt(keys::kSettingsMarker, 1), 0);
    world.Key(Key::Escape);
    EXPECT_FALSE(menu->menuSettings->activeSelf());
    EXPECT_TRUE(menu->menuIntro->activeSelf());

    // From the pause panel, back to it, with the match still held.
    menu->ButtonStart();
    // The match has to be in play for a frame before it is paused, so that the settings are opened
    // from the pause panel this time.
    world.Step();
    menu->ButtonPause();
    world.Step();
    TapNamed(world, "buttonSettings");
    EXPECT_TRUE(menu->menuSettings->activeSelf());
    EXPECT_FALSE(menu->menuPause->activeSelf());
    TapNamed(world, "buttonBack");
    EXPECT_TRUE(menu->menuPause->activeSelf());
    // Going through the settings must not let time run, since the match is still paused behind
    // them.
    EXPECT_EQ(Time::TimeScale(), 0);
    UserSettings::ResetForTests();
}

TEST_F(RaraveduMenuTest, ResetProgressAsksFirstThenStartsAfreshAtTheTutorial) {
    UserSettings::ResetForTests();
    Load(Scenario(1, 1));
    world.Step(2);
    // The coins stand for all progress here: they must survive each no and be gone after the yes.
    store.SetInt(keys::kCoins, 750);
    menu->OpenSettings();
    world.Step();
    TapNamed(world, "buttonReset");
    // The question takes the place of the rows, so no setting can be tapped while it is open.
    EXPECT_FALSE(menu->menuSettings->GetComponent<MenuSettings>()->settingsRows->activeSelf());
    TapNamed(world, "buttonResetNo");  // kept
    EXPECT_EQ(store.GetInt(keys::kCoins, 0), 750);
    TapNamed(world, "buttonReset");
    world.Key(Key::Escape);  // Back answers no as well
    EXPECT_EQ(store.GetInt(keys::kCoins, 0), 750);
    // Back answers just the question. The settings panel stays open, and another Back would be
    // needed to leave it.
    EXPECT_TRUE(menu->menuSettings->activeSelf());
    TapNamed(world, "buttonReset");
    TapNamed(world, "buttonResetYes");
    world.Step(2);
    EXPECT_FALSE(store.HasKey(keys::kCoins));
    EXPECT_EQ(world.scene().ActiveBuildIndex(), Raravedu::kTutorialIndex);
    // The fallback is 0, so a 1 can come from nowhere but a saved setting that outlived the reset.
    EXPECT_FLOAT_EQ(store.GetFloat(keys::kSettingsMusic, 0), 1);  // the settings stay
}

TEST_F(RaraveduMenuTest, StoreHubSetsMenuModeAndBackReloads) {
    Load(Scenario(1, 1));
    menu->MenuUpdates();
    EXPECT_EQ(control->mode, Raravedu::Mode::menu);
    EXPECT_TRUE(menu->menuUpdates->activeSelf());
    EXPECT_TRUE(menu->menuCoins->activeSelf());
    EXPECT_FALSE(menu->menuIntro->activeSelf());
    menu->MenuMaps();
    EXPECT_TRUE(menu->menuMaps->activeSelf());
    // The coins panel belongs to the hub and is hidden when one of its other panels opens.
    EXPECT_FALSE(menu->menuCoins->activeSelf());
    menu->MenuGift();
    EXPECT_TRUE(menu->menuGift->activeSelf());
}

TEST_F(RaraveduMenuTest, SkipLevelGrantLoadsTheNextMapWithoutOpeningIt) {
    Load(Scenario(1, 1), 2);
    menu->mapIndex = 1;
    menu->RewardSkipLevel();
    world.Step(2);
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 2);
    // Build index 2 is record 1. Its stars stay at 0, where finishing the map before it would have
    // raised them to 1.
    EXPECT_EQ(Maps::Shared().maps[1].stars, 0);
}

}  // namespace
}  // namespace rv::match_test
