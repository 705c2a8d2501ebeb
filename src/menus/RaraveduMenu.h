// The screen controller of a map scene: the panels, the heads-up display the
// match controller writes, the overlays and the map progress. It moves
// between the intro, the HUD, pause, the finished panel with its score count
// and star rating, the lose panel with its offers and the store hand-offs.
//
// Timed sequences run on scaled time: a paused game (time scale 0) holds the
// finished and lose counts at their current wait. Without an ad component
// the revive and skip offers keep their authored state and request nothing,
// and the version label ends in "N". The finished count ends in the bonus
// offer (the next button only in a scene without a decline-bonus button);
// the rewards (bonus, comeback prize, flying coins) are here too.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "platform/storage/WallClock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rv {

class AnalyticsCentral;
class Animator;
class AudioSource;
class BonusMultiply;
class Button;
class Image;
class MenuBalls;
class MenuMaps;
class MenuSkills;
class Raravedu;
class Text;

class RaraveduMenu : public Component {
public:
    std::string version = "v 1.2.";
    Ref<Raravedu> control;
    Ref<AudioSource> sound;
    Ref<AnalyticsCentral> analyticsCentral;  // may be absent
    int mapIndex = 0;
    Ref<GameObject> menuGame;
    Ref<GameObject> menuPause;
    Ref<GameObject> menuFinished;
    Ref<GameObject> menuLose;
    Ref<GameObject> menuIntro;
    Ref<GameObject> menuUpdates;
    Ref<GameObject> menuCoins;
    Ref<GameObject> menuBalls;
    Ref<GameObject> menuSkills;
    Ref<GameObject> menuMaps;
    Ref<GameObject> menuLastMap;
    Ref<GameObject> menuTutorial;
    Ref<GameObject> menuSpeed;
    Ref<GameObject> menuPower;
    Ref<GameObject> menuGift;
    Ref<GameObject> menuSkins;
    Ref<GameObject> fadeOut;
    Ref<GameObject> playerHitFade;
    Ref<GameObject> playerEnergyFade;
    Ref<GameObject> rewardEffect;
    Ref<GameObject> menubonus;
    Ref<BonusMultiply> multiplier;
    Ref<GameObject> buttonClainBonus;
    Ref<GameObject> buttonNoBonus;
    Ref<Text> textBonusvalue;
    int levelCoins = 0;
    int bonusTotal = 0;
    Ref<GameObject> shootPointUI;
    Ref<Image> aimUI;
    Ref<Image> shootUI;
    Ref<Image> joystick;
    Ref<Image> joystickBack;
    Ref<GameObject> buttonShoot;
    Ref<Text> textEnemies;
    Ref<Animator> textEnemiesAnimator;
    Ref<Text> textTime;
    Ref<Text> textBalls;
    Ref<Text> textCoins;
    Ref<Image> imageTime;
    Ref<Image> ballIconUI;
    Ref<Image> energyBar;
    Ref<Animator> energyAnim;
    Ref<GameObject> buttonNext;
    Ref<Text> textEndTitle;
    Ref<Text> textEndShots;
    Ref<Text> textEndKnocked;
    Ref<Text> textEndBalls;
    Ref<Text> textEndScore;
    Ref<Text> textEndTime;
    Ref<Text> textEndCoins;
    Ref<Image> endStarsBack;
    Ref<Image> endStars;
    Ref<GameObject> buttonRevive;
    Ref<GameObject> buttonRetry;
    Ref<GameObject> buttonSkipLevel;
    Ref<Text> textLoseTitle;
    Ref<Text> textIntroTitle;
    Ref<Text> textIntroText;
    Ref<Text> textVersion;
    Ref<Image> introBallIcon;
    AudioClipRef soundEndScore;
    AudioClipRef soundEndFinished;
    AudioClipRef soundClick;
    AudioClipRef soundBack;
    AudioClipRef soundBuy;
    AudioClipRef soundSelect;
    Ref<Text> textTutorial;
    Ref<Text> textTutorialDummies;
    Ref<GameObject> menuAdsCount;
    Ref<Text> textAdsCount;
    Ref<Image> imageAdsCount;
    Ref<GameObject> menuComebackPrize;
    Ref<Text> textComebackPrize;
    Ref<Button> buttonClaimPrize;
    Ref<GameObject> buttonSkipPrize;
    Ref<GameObject> imageLoadingRV;
    Template coinUiPrefab;
    // Where the flying coins go: a layer over the whole canvas (the screen
    // controller itself is not part of the interface).
    Ref<GameObject> coinLayer;
    WallClock::TimePoint installDate{};
    WallClock::TimePoint now{};
    int64_t hoursPass = 0;
    bool waitPrizeReady = true;
    Ref<GameObject> menuSettings;
    // The controllers of the store panels.
    Ref<rv::MenuBalls> ballsStore;
    Ref<rv::MenuSkills> skillsPanel;
    Ref<rv::MenuMaps> mapsList;

    void Awake() override;
    void Start() override;
    // The Back key (Escape on desktop, the phone's back button).
    void Update() override;
    // Back from the background in the middle of play: the pause panel, so
    // the player picks the match up when ready. On the screens nothing.
    void OnApplicationPause(bool paused) override;

    void MenuIntro();
    void ButtonStart();
    void MenuFinished();
    void MenuLose(int type);
    void MenuTutorial();
    void EnemiesTextAnim();
    // Tap marker at a screen position (pixels; z unused), hidden 0.2 s later.
    void ShootPoint(const Vec3& pos);
    void PlayerHitFade();
    void PlayerEnergyFade();
    void FadeOut();
    void UpdateCoins();
    // One coin flies to the counter per coin awarded, 0.05 s apart, and the
    // counter plays its arrival animation (also for 0 or fewer).
    void ReceiveCoins(int num);
    void RewardEffect();
    void ButtonShoot();
    void ButtonPause();
    void ButtonContinue();
    // What Back does here: in play it pauses, on the pause panel it
    // continues, on a store panel it takes that panel's own way back; the
    // intro, the count and the offers keep their buttons.
    void ButtonBack();
    // True while any panel other than the HUD and the tutorial's texts shows.
    [[nodiscard]] bool PanelShown() const;
    // The settings panel over the intro or the pause panel, and back to it.
    void OpenSettings();
    void CloseSettings();
    void ButtonReload();
    void LoadMapNumber(int num);
    void ButtonLoadMap(int num);
    void ButtonNextMap();
    void ButtonRateApp();
    void ButtonRevive();
    void ButtonSkipLevel();
    void RewardRevive();
    void RewardSkipLevel();
    // The ball store's cash video was watched: 150 coins.
    void RewardReceiveStoreCashCoins();
    void MenuUpdates();
    void MenuBalls();
    void MenuSkills();
    void MenuSpeed();
    void MenuPower();
    void MenuMaps();
    void MenuSkins();
    void MenuGift();
    void ButtonNextGift();

    // The end-of-map bonus: the bar freezes on a claim; a granted video pays
    // levelCoins x the frozen multiplier once, then the gift panel.
    void ButtonClaimBonus();
    void ButtonNoBonus();
    void RewardReceiveBonus();
    // The comeback prize: checked once per run at the first map scene.
    void ShowComebackPrize();
    void ButtonClaimPassiveBonus();
    void ButtonSkipComebackPrize();
    void RewardReceivePassiveBonus();
    // Whether a span since the previous check earns the prize: five whole
    // minutes or more; a negative span (clock set back) never does.
    [[nodiscard]] static bool ComebackDue(std::chrono::system_clock::duration span);
    // Where a flying coin starts: x from 150 to 0.9 x the width, y one of the
    // 100 units just below the bottom edge.
    [[nodiscard]] static Vec2 CoinSpawnPoint(float width);
    void SoundClick();
    void SoundBack();
    void SoundBuy();
    void SoundSelect();
    void SaveMapsInfo();
    void LoadMapsInfo();
    // Records map numero (build index) as completed with star code estrelas;
    // after the final map of the list it shows the last-map panel.
    void CompletedMap(int numero, int estrelas);
    void DisableMenus();

    // Lose panel title for a lose reason (1 balls, 2 time, anything else knocked out).
    [[nodiscard]] static std::string LoseTitle(int type);
    // The finished count's arithmetic, each line's points as the panel adds them.
    [[nodiscard]] static int ShotsPoints(int shots);
    [[nodiscard]] static int TimePoints(int minutes, int seconds);
    [[nodiscard]] static int CoinsFor(int score);           // truncating toward zero
    [[nodiscard]] static int StarCode(int score);           // 9, 7 or 5
    [[nodiscard]] static float StarFill(int starCode);      // 1, 0.66 or 0.33
    [[nodiscard]] static std::string ScoreText(int score);  // "Score 00120"

    // The finished count's score so far.
    [[nodiscard]] int score() const { return score_; }

private:
    static void Show(const Ref<GameObject>& panel, bool on);
    static void Draw(Text* line, bool on);
    void PlaySound(const AudioClipRef& clip);
    void ScoreTick(int amount);
    void AwardCoins(int coins);
    Sequence MenuIntroTime();
    Sequence ShootPointTime();
    Sequence MenuFinishedTime();
    Sequence MenuLoseTime(int type);
    Sequence ComebackPrize();
    void ShowPrizeReady(bool ready);
    Sequence ReceiveCoinsTime(int num);
    // The bonus bar's label, while its claim button shows.
    void UpdateBonus();

    int score_ = 0;
    float scaleBeforePause_ = 1;
    Ref<GameObject> settingsFrom_;
    bool settingsOverGame_ = false;
    bool bonusClaimed_ = false;  // the claim button was pressed
    bool bonusPaid_ = false;     // one payment per finished panel
    bool prizeOffered_ = false;  // the comeback claim was pressed and not yet paid
};

}  // namespace rv
