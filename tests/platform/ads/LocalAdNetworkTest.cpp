// The desktop ad network: its settings file, what each mode answers, the
// full-screen card on the frame loop's clock, what a rewarded video pays and
// the banner's room at the bottom of the screen.
#include "platform/ads/LocalAdNetwork.h"

#include "../storage/TempFolder.h"
#include "platform/core/Random.h"
#include "platform/input/Screen.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestWorld.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace rv {
namespace {

using Kinds = std::vector<AdEventKind>;
// A power of two, so frame times add up without rounding: 16 frames are exactly 0.25 s.
constexpr float kFrame = 1.0f / 64.0f;

EngineDef WithAds(LocalAdSettings settings) {
    EngineDef def = EngineDef::Bare();
    def.interface = true;
    def.ads = std::move(settings);
    return def;
}

// Short latencies that tests outwait by a small margin: 0.3 s covers a load of 0.25, 2.1 s an
// interstitial of 2 and 3.1 s a rewarded video of 3.
LocalAdSettings Quick(LocalAdSettings::Mode mode = LocalAdSettings::Mode::fill) {
    LocalAdSettings s;
    s.mode = mode;
    s.loadSeconds = 0.25f;
    s.interstitialSeconds = 2;
    s.rewardedSeconds = 3;
    s.rewardedPlacements = {"Revive_RV"};
    return s;
}

class LocalAdNetworkTest : public ::testing::Test {
protected:
    // The initialisers rely on the order of the fields: world is built first, then net is bound to
    // the ad network of that world's engine.
    explicit LocalAdNetworkTest(LocalAdSettings settings = Quick())
        : world(1, kFrame, WithAds(std::move(settings))), net(*world.engine().ads()) {
        // Both lists grow together, so an index found in kinds picks the same event in events.
        net.Subscribe([this](const AdEvent& e) {
            kinds.push_back(e.kind);
            events.push_back(e);
        });
    }
    ~LocalAdNetworkTest() override {
        // A card still open holds the time scale at 0, and that scale is global, so it is put back
        // to 1 for the next test once the scene is cleared.
        world.scene().Clear();
        Time::SetTimeScale(1);
    }
    void Start() {
        net.Init("7b3e91d0a");
        // Long enough for two waits of 0.25 s in a row, first initialisation and then the load.
        world.StepSeconds(0.6f);  // initialised, and a rewarded video loaded
    }
    void Clear() {
        kinds.clear();
        events.clear();
    }
    // Null both when the scene finds no such object and when that object has no Button; tests read
    // null as a button that is not on offer yet, or not any more.
    Button* Find(const char* name) {
        GameObject* o = world.scene().Find(name);
        return o ? o->GetComponent<Button>() : nullptr;
    }
    bool Saw(AdEventKind kind) const {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    }

    TestWorld world;
    LocalAdNetwork& net;
    Kinds kinds;
    std::vector<AdEvent> events;
};

// ---- settings ------------------------------------------------------------------------------

struct SettingsCase {
    // Written to the file as it stands, broken JSON included.
    const char* text;
    // Looked for inside the message, so a case can give just its beginning.
    const char* error;  // null: reads
};

TEST(LocalAdSettings, TheFileIsCheckedAndAProblemNamesItsPlace) {
    // Line and column point at the value, not at the field's name: in the second case the brace,
    // name, colon and space fill columns 1 to 9, so the bad mode starts at 10. An unknown field is
    // placed the same way.
    const SettingsCase cases[] = {
        {R"({"mode": "nofill", "loadSeconds": 2, "fillRate": 0.5})", nullptr},
        {R"({"mode": "sometimes"})", "ads.json:1:10: mode must be"},
        {R"({"fillRate": 1.5})", "ads.json:1:14: fillRate must be a chance"},
        {"{\n  \"loadSecond\": 1}", "ads.json:2:17: loadSecond is not a known field"},
        {"{\"mode\": ", "ads.json:1:"},
        {R"({"rewardedSeconds": -1})", "ads.json:1:21: rewardedSeconds must be 0 to 3600"},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.text);
        testing::TempFolder folder;
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before Load reads it.
        std::ofstream(folder / "ads.json") << c.text;
        LocalAdSettings s;
        std::string error;
        const bool ok = LocalAdSettings::Load(folder / "ads.json", s, error);
        if (!c.error) {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(s.mode, LocalAdSettings::Mode::nofill);
            EXPECT_FLOAT_EQ(s.loadSeconds, 2);
            EXPECT_FLOAT_EQ(s.fillRate, 0.5f);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(s.mode, LocalAdSettings::Mode::fill);  // nothing half-read
    }
    LocalAdSettings s;
    std::string error;
    // No file at all is a success, unlike a file with a mistake in it.
    EXPECT_TRUE(LocalAdSettings::Load("/nonexistent/ads.json", s, error));
}

TEST(LocalAdSettings, KeysAreNineLowerCaseHexCharacters) {
    EXPECT_TRUE(LocalAdNetwork::ValidAppKey("7b3e91d0a"));
    // These break the rule by length, by upper case, by a letter past f, or by a space within nine
    // characters.
    for (const char* bad : {"", "7b3e91d0", "7b3e91d0a1", "7B3E91D0A", "7b3e91d0g", "7b3e 91d0"}) {
        EXPECT_FALSE(LocalAdNetwork::ValidAppKey(bad)) << bad;
    }
}

// ---- a network that fills ---------------------------------------------------------------

TEST_F(LocalAdNetworkTest, InitialisationAndLoadsAnswerAfterTheLatencyNeverInsideTheCall) {
    net.Init("7b3e91d0a");
    net.LoadInterstitial();  // before initialisation: not heard
    world.Step();
    EXPECT_TRUE(kinds.empty());
    world.StepSeconds(0.3f);
    EXPECT_EQ(kinds, (Kinds{AdEventKind::InitializationCompleted}));
    EXPECT_FALSE(net.IsInterstitialReady());
    Clear();
    net.LoadInterstitial();
    // Nothing may arrive during the call, so a subscriber is not re-entered from its own request.
    EXPECT_TRUE(kinds.empty());
    world.StepSeconds(0.3f);
    EXPECT_TRUE(Saw(AdEventKind::InterstitialReady));
    EXPECT_TRUE(net.IsInterstitialReady());
    EXPECT_TRUE(net.IsRewardedVideoAvailable());  // looked for from the start
}

TEST_F(LocalAdNetworkTest, ABadKeyLeavesTheNetworkSilent) {
    net.Init("not-a-key");
    // Eight times the load latency, so an answer that was merely late would still be caught.
    world.StepSeconds(2);
    EXPECT_TRUE(kinds.empty());
    EXPECT_FALSE(net.initialized());
}

TEST_F(LocalAdNetworkTest, AnInterstitialHoldsTheGameUntilItsCloseButtonIsPressed) {
    Start();
    net.LoadInterstitial();
    world.StepSeconds(0.3f);
    // Not 1, so that giving the old scale back on close can be told from resetting it to 1.
    Time::SetTimeScale(0.5f);
    Clear();
    net.ShowInterstitial("PlaytimeTimer");
    world.Step();
    // The whole list is compared, which fixes the order of the three events as well.
    EXPECT_EQ(kinds, (Kinds{AdEventKind::InterstitialOpened, AdEventKind::InterstitialShowSucceeded,
                            AdEventKind::ImpressionSucceeded}));
    EXPECT_TRUE(net.showing());
    EXPECT_EQ(Time::TimeScale(), 0);
    EXPECT_FALSE(net.IsInterstitialReady());
    ASSERT_NE(world.scene().Find("AdCard"), nullptr);
    EXPECT_EQ(Find("AdCloseButton"), nullptr);  // hidden through the countdown
    // With the step before it this makes about 1.92 s of the 2 s countdown; the next 0.2 s carries
    // it past the end although the time scale is 0.
    world.StepSeconds(1.9f);
    EXPECT_EQ(Find("AdCloseButton"), nullptr);
    world.StepSeconds(0.2f);
    Button* close = Find("AdCloseButton");
    ASSERT_NE(close, nullptr);
    Clear();
    close->Click();
    world.Step();
    EXPECT_EQ(kinds, (Kinds{AdEventKind::InterstitialClosed}));
    EXPECT_FALSE(net.showing());
    EXPECT_EQ(Time::TimeScale(), 0.5f);
    world.Step();
    EXPECT_EQ(world.scene().Find("AdCard"), nullptr);
}

// A panel tapped as the card opened sets time to 1: the card holds the game
// still all the same, and the close gives that newer scale back.
TEST_F(LocalAdNetworkTest, ACardHoldsTheGameEvenWhenSomethingSetsTimeGoingUnderIt) {
    Start();
    net.LoadInterstitial();
    world.StepSeconds(0.3f);
    net.ShowInterstitial("NoTouchBetweenLevels");
    world.Step();
    Time::SetTimeScale(1);
    world.Step();
    EXPECT_EQ(Time::TimeScale(), 0);
    world.StepSeconds(2.1f);
    Button* close = Find("AdCloseButton");
    ASSERT_NE(close, nullptr);
    close->Click();
    world.Step();
    EXPECT_FALSE(net.showing());
    EXPECT_EQ(Time::TimeScale(), 1);
}

TEST_F(LocalAdNetworkTest, ARewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    Start();
    ASSERT_TRUE(net.IsRewardedVideoAvailable());
    Clear();
    net.ShowRewardedVideo("Revive_RV");
    // One second of three has been watched, so the skip closes the video before anything is
    // earned.
    world.StepSeconds(1);
    Button* skip = Find("AdSkipButton");
    ASSERT_NE(skip, nullptr);
    skip->Click();
    world.Step();
    EXPECT_FALSE(Saw(AdEventKind::RewardedRewarded));
    EXPECT_TRUE(Saw(AdEventKind::RewardedClosed));
    EXPECT_FALSE(net.showing());

    world.StepSeconds(0.3f);  // the next one loads
    ASSERT_TRUE(net.IsRewardedVideoAvailable());
    Clear();
    net.ShowRewardedVideo("Revive_RV");
    world.StepSeconds(3.1f);
    EXPECT_TRUE(Saw(AdEventKind::RewardedEnded));
    EXPECT_EQ(Find("AdSkipButton"), nullptr);
    Find("AdCloseButton")->Click();
    world.Step();
    const auto rewarded = std::find(kinds.begin(), kinds.end(), AdEventKind::RewardedRewarded);
    const auto closed = std::find(kinds.begin(), kinds.end(), AdEventKind::RewardedClosed);
    ASSERT_NE(rewarded, kinds.end());
    // Iterators into one vector compare by position, so this checks the order of arrival.
    EXPECT_LT(rewarded, closed);  // the reward comes before the close
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), AdEventKind::RewardedRewarded), 1);
    EXPECT_EQ(events[static_cast<size_t>(rewarded - kinds.begin())].placement.placementName,
              "Revive_RV");
}

TEST_F(LocalAdNetworkTest, ShowingWhatIsNotReadyFailsAndShowsNothing) {
    Start();
    Clear();
    net.ShowInterstitial("PlaytimeTimer");
    net.ShowOfferwall();
    world.Step();
    EXPECT_EQ(kinds,
              (Kinds{AdEventKind::InterstitialShowFailed, AdEventKind::OfferwallShowFailed}));
    EXPECT_FALSE(net.showing());
    EXPECT_EQ(Time::TimeScale(), 1);
}

TEST_F(LocalAdNetworkTest, TheBannerIsAStripTheScreensLeaveRoomFor) {
    Start();
    // Measured first, because the screen may already keep some room at the bottom.
    const float before = Screen::Safe().bottom;
    net.LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    world.StepSeconds(0.3f);
    EXPECT_TRUE(Saw(AdEventKind::BannerLoaded));
    ASSERT_TRUE(net.bannerShown());
    ASSERT_NE(world.scene().Find("AdBannerStrip"), nullptr);
    EXPECT_FLOAT_EQ(Screen::Safe().bottom, before + net.bannerHeightPixels());
    net.DestroyBanner();
    world.Step();
    EXPECT_FLOAT_EQ(Screen::Safe().bottom, before);
    EXPECT_EQ(world.scene().Find("AdBannerStrip"), nullptr);
}

TEST_F(LocalAdNetworkTest, TheCardsCountdownWaitsWhileTheAppIsInTheBackground) {
    Start();
    net.ShowRewardedVideo("Revive_RV");
    // Paused before a single frame has run, so the full 3 s must still be left after 5 s in the
    // background.
    net.OnApplicationPause(true);
    world.StepSeconds(5);
    EXPECT_FLOAT_EQ(net.cardSecondsLeft(), 3);
    net.OnApplicationPause(false);
    world.StepSeconds(3.1f);
    EXPECT_FLOAT_EQ(net.cardSecondsLeft(), 0);
}

TEST_F(LocalAdNetworkTest, ACardDestroyedFromOutsideCountsAsClosedEarly) {
    Start();
    net.ShowRewardedVideo("Revive_RV");
    world.Step();
    ASSERT_EQ(Time::TimeScale(), 0);
    Clear();
    world.scene().Destroy(world.scene().Find("AdCard"));
    world.Step(2);
    EXPECT_FALSE(net.showing());
    EXPECT_TRUE(Saw(AdEventKind::RewardedClosed));
    EXPECT_FALSE(Saw(AdEventKind::RewardedRewarded));
    // A card that goes this way has to release the time scale too, or the game would stay stopped.
    EXPECT_EQ(Time::TimeScale(), 1);
}

// ---- the other modes ---------------------------------------------------------------------

struct ModeCase {
    LocalAdSettings::Mode mode;
    // Whether Init leads to an initialised network; when it does not, the interstitial field is
    // not looked at and the test expects no event at all.
    bool initialises;
    AdEventKind interstitial;  // what a load then a show brings
    bool rewarded;             // a rewarded video comes
};

TEST(LocalAdNetworkModes, EachModeAnswersAsItSays) {
    using M = LocalAdSettings::Mode;
    // The failures come at different points: nofill refuses at the load, while fail loads and then
    // refuses at the show, so it still reports a rewarded video as available.
    const ModeCase cases[] = {
        {M::fill, true, AdEventKind::InterstitialOpened, true},
        {M::nofill, true, AdEventKind::InterstitialLoadFailed, false},
        {M::fail, true, AdEventKind::InterstitialShowFailed, true},
        {M::off, false, AdEventKind::InitializationCompleted, false},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(LocalAdSettings::ModeName(c.mode));
        TestWorld world(1, kFrame, WithAds(Quick(c.mode)));
        LocalAdNetwork& net = *world.engine().ads();
        Kinds kinds;
        net.Subscribe([&kinds](const AdEvent& e) { kinds.push_back(e.kind); });
        net.Init("7b3e91d0a");
        world.StepSeconds(0.3f);
        EXPECT_EQ(net.initialized(), c.initialises);
        net.LoadInterstitial();
        world.StepSeconds(0.3f);
        net.ShowInterstitial("DefaultInterstitial");
        world.StepSeconds(0.3f);
        if (c.initialises) {
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), c.interstitial), kinds.end());
        } else {
            EXPECT_TRUE(kinds.empty());  // never answers, not even to a show
        }
        EXPECT_EQ(net.IsRewardedVideoAvailable(), c.rewarded);
        // No fixture cleans up here, and fill mode leaves its card open with time stopped.
        world.scene().Clear();
        Time::SetTimeScale(1);
    }
}

TEST(LocalAdNetworkModes, FillDrawsLeaveTheGamesRandomStreamAlone) {
    LocalAdSettings s = Quick();
    s.fillRate = 0.5f;
    Random::Seed(7);
    const float expected[] = {Random::Value(), Random::Value()};
    TestWorld world(1, kFrame, WithAds(s));
    // Seeded again after the world is built, so whatever building it drew does not count.
    Random::Seed(7);
    // Uses up the first number; the next one has to be expected[1], so a single draw from this
    // stream during the loads below would show at the end.
    EXPECT_EQ(Random::Value(), expected[0]);
    LocalAdNetwork& net = *world.engine().ads();
    net.Init("7b3e91d0a");
    int shown = 0;
    for (int i = 0; i < 12; ++i) {
        net.LoadInterstitial();
        world.StepSeconds(0.3f);
        if (net.IsInterstitialReady()) {
            net.ShowInterstitial(std::nullopt);
            world.StepSeconds(2.1f);
            // The card is closed in each round that shows one, so the next load starts with none
            // open.
            world.scene().Find("AdCloseButton")->GetComponent<Button>()->Click();
            world.Step();
            ++shown;
        }
    }
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 12);  // half fill: some loads came back empty
    EXPECT_EQ(Random::Value(), expected[1]);
    world.scene().Clear();
    Time::SetTimeScale(1);
}

}  // namespace
}  // namespace rv
