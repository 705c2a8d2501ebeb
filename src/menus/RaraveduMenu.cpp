/*
 * Switches the panels of a map scene and runs the timed steps between them, from the intro through
 * the match to the end count, the lose screen, the stores and the prizes. Plain methods show or
 * hide panels at once, while those that need pauses start a sequence that goes on over later
 * frames. Video offers come in two halves: a button method asks the ad component for the video,
 * and a Reward method gives what was promised. State that must outlast a scene change, such as the
 * coins and the once-per-run flags, is kept in GameManager and not here.
 */
#include "menus/RaraveduMenu.h"

#include "match/Raravedu.h"
#include "menus/BonusMultiply.h"
#include "menus/MenuSettings.h"
#include "platform/animation/Animator.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/scene/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSprites.h"
#include "presentation/BallIcons.h"
#include "progress/GameManager.h"
#include "progress/Maps.h"
#include "progress/PrefKeys.h"
#include "progress/SavedProgress.h"
#include "services/AnalyticsCentral.h"
#include "services/SuperADs.h"

#include <cstdio>

namespace rv {

// An empty reference is passed over, so callers can name panels that a scene does not have.
void RaraveduMenu::Show(const Ref<GameObject>& panel, bool on) {
    if (panel) {
        panel->SetActive(on);
    }
}

// The finished panel's lines and strips keep their layout while hidden.
void RaraveduMenu::Draw(Text* line, bool on) {
    if (line) {
        line->SetEnabled(on);
    }
}

namespace {

void DrawImage(Image* image, bool on) {
    if (image) {
        image->SetEnabled(on);
    }
}

void SetInteractable(const Ref<GameObject>& button, bool on) {
    if (Button* b = button ? button->GetComponent<Button>() : nullptr) {
        b->interactable = on;
    }
}

// The icon of ball kind `option`: drawn from its model where a GPU could
// (never while the scene is still being built), else the named picture of
// the list; a kind without either keeps the authored one.
void ShowBallIcon(Image* target, const Balls* balls, int option, bool drawn = true) {
    // An option outside the list leaves the target as authored instead of reading past the end.
    if (!target || !balls || option < 0 || option >= static_cast<int>(balls->balls.size())) {
        return;
    }
    UiSprite sprite;
    if (drawn && BallIcons::Find(option, sprite)) {
        // The white tint shows the drawn picture in its own colours, whatever tint the authored
        // one had.
        target->sprite = sprite;
        target->color = {1, 1, 1, 1};
        target->preserveAspect = true;
        return;
    }
    const std::string& icon = balls->balls[static_cast<size_t>(option)].icon;
    if (!icon.empty() && UiSprites::Find(icon, sprite)) {
        target->sprite = sprite;
    }
}

}  // namespace

void RaraveduMenu::Awake() {
    control = gameObject()->scene()->FindObjectOfType<Raravedu>();
    analyticsCentral = gameObject()->scene()->FindObjectOfType<AnalyticsCentral>();
    if (textEnemies) {
        textEnemiesAnimator = textEnemies->gameObject()->GetComponent<Animator>();
    }
    // The last argument rules out drawing from the model at this point. Start makes the same call
    // without it and may then replace this picture.
    ShowBallIcon(ballIconUI.Get(), control ? control->ballsInfo : nullptr, GameManager::ballOption,
                 false);
    if (menubonus) {
        multiplier = menubonus->GetComponent<BonusMultiply>();
    }
}

void RaraveduMenu::Start() {
    sound = GetComponent<AudioSource>();
    // The scene's build index serves as the map number for the titles, the reports, the saved
    // result and the reload.
    mapIndex = gameObject()->scene()->ActiveBuildIndex();
    if (SuperADs* ads = SuperADs::Find()) {
        ads->currentLevel = mapIndex;
    }
    if (control) {
        control->currentLevel = mapIndex;
    }
    Prefs().SetInt(keys::kLastMap, mapIndex);
    ShowBallIcon(ballIconUI.Get(), control ? control->ballsInfo : nullptr, GameManager::ballOption);
    DisableMenus();
    // The flag is in GameManager and not in this component, so loading another map does not read
    // the records again.
    if (!GameManager::mapsLoaded) {
        GameManager::mapsLoaded = true;
        LoadMapsInfo();
    }
    // Raised before the check runs, so the prize is considered once per run and not at each map.
    if (!GameManager::showComebackPrize) {
        GameManager::showComebackPrize = true;
        ShowComebackPrize();
    }
}

// While an ad covers the screen, Back and the return from the background
// belong to the ad, not to the match underneath (whose pause would keep the
// ad's held time scale).
namespace {
bool AdCovers() {
    const SuperADs* ads = SuperADs::Find();
    return ads && ads->AdShowing();
}
}  // namespace

void RaraveduMenu::Update() {
    UpdateBonus();
    if (Input::GetKeyDown(Key::Escape) && !AdCovers()) {
        ButtonBack();
    }
}

void RaraveduMenu::OnApplicationPause(bool paused) {
    // A false value is the return to the app. Only a match in play with its HUD up is paused, and
    // one that already shows the pause panel is left as it is.
    if (!paused && !AdCovers() && control && control->mode == Raravedu::Mode::play && menuGame &&
        menuGame->activeSelf() && !(menuPause && menuPause->activeSelf())) {
        Log("<MENU> back from the background: paused");
        ButtonPause();
    }
}

void RaraveduMenu::ButtonBack() {
    auto shown = [](const Ref<GameObject>& panel) { return panel && panel->activeSelf(); };
    // The settings come first because they lie over the pause panel or the intro they were opened
    // from. Each branch returns, so one press takes one step back even when several panels are
    // active.
    if (shown(menuSettings)) {
        if (auto* settings = menuSettings->GetComponent<MenuSettings>()) {
            settings->ButtonBack();
        }
        return;
    }
    if (shown(menuPause)) {
        ButtonContinue();
        return;
    }
    for (const Ref<GameObject>* panel :
         {&menuUpdates, &menuBalls, &menuSkills, &menuSpeed, &menuPower, &menuMaps, &menuSkins}) {
        if (shown(*panel)) {
            SoundBack();
            ButtonReload();  // what every store panel's back button does
            return;
        }
    }
    // Reached when none of the panels above is up. Outside a running match, as on the intro, the
    // press does nothing.
    if (control && control->mode == Raravedu::Mode::play && shown(menuGame)) {
        ButtonPause();
    }
}

// Leaves out the HUD, the coins, the tutorial and the ads count, which DisableMenus does hide;
// those four alone do not count as a panel being shown.
bool RaraveduMenu::PanelShown() const {
    for (const Ref<GameObject>* panel :
         {&menuFinished, &menuPause, &menuLose, &menuIntro, &menuUpdates, &menuBalls, &menuSkills,
          &menuSpeed, &menuPower, &menuMaps, &menuLastMap, &menuGift, &menuSkins,
          &menuComebackPrize, &menuSettings}) {
        if (*panel && (*panel)->activeSelf()) {
            return true;
        }
    }
    return false;
}

void RaraveduMenu::OpenSettings() {
    SoundClick();
    settingsFrom_ = nullptr;
    // Remembers which panel to bring back. The time scale is not touched here or in CloseSettings,
    // so a match paused underneath stays paused.
    for (const Ref<GameObject>* from : {&menuPause, &menuIntro}) {
        if (*from && (*from)->activeSelf()) {
            settingsFrom_ = *from;
            Show(*from, false);
        }
    }
    // The HUD under the pause panel goes too: the rows need the whole screen.
    settingsOverGame_ = menuGame && menuGame->activeSelf();
    Show(menuGame, false);
    Show(menuCoins, false);
    Show(menuSettings, true);
}

void RaraveduMenu::CloseSettings() {
    Show(menuSettings, false);
    // The HUD returns only if it was up before; opened from the intro, it stays hidden.
    if (settingsOverGame_) {
        Show(menuGame, true);
    }
    Show(settingsFrom_, true);
    // The coins belong to the intro. On the way back to the pause panel they stay hidden.
    if (settingsFrom_ == menuIntro) {
        Show(menuCoins, true);
    }
}

// Clears the screen before another panel is shown, so callers must show theirs afterwards. The
// fades and the reward effect are not in the list and keep running.
void RaraveduMenu::DisableMenus() {
    for (const Ref<GameObject>* panel :
         {&menuFinished, &menuPause, &menuGame, &menuLose, &menuIntro, &menuUpdates, &menuCoins,
          &menuBalls, &menuSkills, &menuSpeed, &menuPower, &menuMaps, &menuLastMap, &menuTutorial,
          &menuGift, &menuSkins, &menuAdsCount, &menuComebackPrize, &menuSettings}) {
        Show(*panel, false);
    }
}

// ---- intro -----------------------------------------------------------------------------

void RaraveduMenu::MenuIntro() {
    DisableMenus();
    FadeOut();
    StartSequence(MenuIntroTime());
}

Sequence RaraveduMenu::MenuIntroTime() {
    // Shown after this frame, so the start-up reset of the panels comes first.
    co_await EndOfFrame();
    if (textVersion) {
        const SuperADs* ads = SuperADs::Find();
        // The version is followed by the ad component's ABvalue, or by N when there is no such
        // component.
        textVersion->text = version + (ads ? std::to_string(ads->ABvalue) : std::string("N"));
    }
    ShowBallIcon(introBallIcon.Get(), control ? control->ballsInfo : nullptr,
                 GameManager::ballOption);
    if (textIntroTitle) {
        textIntroTitle->text = Str("Level ", mapIndex);
    }
    if (textIntroText && control) {
        textIntroText->text = Str("Hunt and knock down ", control->totalEnemies, " enemies.");
    }
    UpdateCoins();
    Show(menuIntro, true);
    Show(menuCoins, true);
}

void RaraveduMenu::ButtonStart() {
    SoundClick();
    DisableMenus();
    Show(menuGame, true);
    if (control) {
        control->StartGame();
    }
}

// ---- finished count --------------------------------------------------------------------

int RaraveduMenu::ShotsPoints(int shots) {
    // 20 shots give 400 points; from 100 shots on the result stays at 0.
    return std::max(0, 500 - 5 * shots);
}

// What is left of six minutes, in seconds: 2:30 gives 360 - 120 - 30 = 210.
int RaraveduMenu::TimePoints(int minutes, int seconds) {
    // Not clamped: a match longer than six minutes lowers the score.
    return 360 - 60 * minutes - seconds;
}

// Whole hundreds only: a score of 1190 gives 11 coins.
int RaraveduMenu::CoinsFor(int score) {
    return score / 100;
}

// 1000 and up gives 9, 900 to 999 gives 7 and anything lower gives 5, so a finished map gets at
// least the lowest star code. StarFill turns the codes into the strip's fill.
int RaraveduMenu::StarCode(int score) {
    if (score >= 1000) {
        return 9;
    }
    return score >= 900 ? 7 : 5;
}

float RaraveduMenu::StarFill(int starCode) {
    switch (starCode) {
        case 9:
            return 1.0f;
        case 7:
            return 0.66f;
        default:
            return 0.33f;
    }
}

std::string RaraveduMenu::ScoreText(int score) {
    // Five digits at least, the sign in front of them: -190 reads "-00190".
    const long long value = score;
    // The value is widened before its sign is turned, since the lowest int has no positive
    // counterpart. The sign is printed apart from the number, so the padding counts digits alone.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%s%05lld", value < 0 ? "-" : "",
                  value < 0 ? -value : value);
    return std::string("Score ") + digits;
}

// Adds one step of the count. The total in score_ is what the coins and the stars are worked out
// from at the end, so each line must pass through here.
void RaraveduMenu::ScoreTick(int amount) {
    score_ += amount;
    if (textEndScore) {
        textEndScore->text = ScoreText(score_);
    }
    PlaySound(soundEndScore);
}

// ReceiveCoins is only the show of flying coins; the amount itself is handed to the match object.
void RaraveduMenu::AwardCoins(int coins) {
    ReceiveCoins(coins);
    if (control) {
        control->GetCoins(coins);
    }
}

void RaraveduMenu::MenuFinished() {
    StartSequence(MenuFinishedTime());
}

Sequence RaraveduMenu::MenuFinishedTime() {
    Show(menuAdsCount, false);
    // The score and both bonus flags start over with each count. Until the claim button is pressed
    // again, RewardReceiveBonus turns a grant down.
    score_ = 0;
    bonusClaimed_ = false;
    bonusPaid_ = false;
    Show(menuLose, false);
    Show(menubonus, false);
    Show(buttonClainBonus, false);
    Show(buttonNoBonus, false);
    for (Text* line : {textEndShots.Get(), textEndKnocked.Get(), textEndBalls.Get(),
                       textEndTime.Get(), textEndScore.Get(), textEndCoins.Get()}) {
        Draw(line, false);
    }
    DrawImage(endStarsBack.Get(), false);
    DrawImage(endStars.Get(), false);
    Show(buttonNext, false);
    if (textEndTitle) {
        textEndTitle->text = Str("Level ", mapIndex, "\nFinished!");
    }
    // The old lines, stars and buttons are put away before this wait, so the panel opens empty.
    co_await Wait(1.5f);

    UpdateCoins();
    // Hidden a second time because a lose sequence started shortly before could have shown its
    // panel during the wait.
    Show(menuLose, false);
    Show(menuGame, false);
    Show(menuFinished, true);
    Show(menuCoins, true);
    Show(menuTutorial, false);
    int coins = 0;
    if (control && control->tutorial) {
        // The tutorial pays a fixed award; its score line stays hidden.
        score_ = 1000;
        co_await Wait(1.5f);
        // The fixed score of 1000 makes 10 coins here and fills the whole star strip below.
        coins = CoinsFor(score_);
        AwardCoins(coins);
        co_await Wait(0.55f);
    } else {
        if (textEndScore) {
            textEndScore->text = ScoreText(score_);
        }
        Draw(textEndScore.Get(), true);
        co_await Wait(0.55f);

        // Each line reads its counter at its own step: a ball that goes out
        // during the count still shows on the balls line.
        const int shots = control ? control->totalShoots : 0;
        if (textEndShots) {
            textEndShots->text = Str("Shots ", shots);
        }
        Draw(textEndShots.Get(), true);
        ScoreTick(ShotsPoints(shots));
        co_await Wait(0.55f);

        const int knocked = control ? control->deadEnemies : 0;
        if (textEndKnocked) {
            textEndKnocked->text = Str("Knocked out ", knocked);
        }
        Draw(textEndKnocked.Get(), true);
        ScoreTick(50 * knocked);
        co_await Wait(0.55f);

        const int ballsLeft = control ? control->ballsAvailable : 0;
        if (textEndBalls) {
            textEndBalls->text = Str("Balls remaining ", ballsLeft);
        }
        Draw(textEndBalls.Get(), true);
        ScoreTick(10 * ballsLeft);
        co_await Wait(0.55f);

        const int minutes = control ? control->minutesPlay : 0;
        const int seconds = control ? control->secondsPlay : 0;
        if (textEndTime) {
            char two[8];
            // Two digits, so five seconds past three minutes reads 3:05.
            std::snprintf(two, sizeof two, "%02d", seconds);
            textEndTime->text = Str("Time ", minutes, ":", two);
        }
        Draw(textEndTime.Get(), true);
        ScoreTick(TimePoints(minutes, seconds));
        // All four amounts are in the score by now. With 20 shots, 4 knocked out, 3 balls left and
        // a time of 2:30 it is 400 + 200 + 30 + 210 = 840, which makes 8 coins and star code 5.
        coins = CoinsFor(score_);
        // Paid before the bonus is offered, so turning the offer down costs none of these coins.
        AwardCoins(coins);
        co_await Wait(0.55f);
    }

    if (textEndCoins) {
        textEndCoins->text = Str("Coins ", coins);
    }
    Draw(textEndCoins.Get(), true);
    co_await Wait(0.55f);

    // Must be set before the claim button appears: from then on UpdateBonus multiplies it in every
    // frame.
    levelCoins = coins;
    if (const SuperADs* ads = SuperADs::Find()) {
        SetInteractable(buttonClainBonus, ads->CheckRewardedAvailable());
    }
    Show(menubonus, true);
    Show(buttonClainBonus, true);
    PlaySound(soundEndFinished);
    if (analyticsCentral) {
        analyticsCentral->EventCompleteMap(mapIndex, score_, control ? control->secondsUsed : 0);
    }
    const int code = StarCode(score_);
    // The result is recorded before the last wait, so it is in place by the time a button to go on
    // appears.
    CompletedMap(mapIndex, code);
    DrawImage(endStarsBack.Get(), true);
    DrawImage(endStars.Get(), true);
    if (endStars) {
        endStars->fillAmount = StarFill(code);
    }
    co_await Wait(1.0f);

    if (buttonNoBonus) {
        Show(buttonNoBonus, true);
    } else {
        // No bonus offer in this scene: going on is the next button.
        Show(buttonNext, true);
    }
}

void RaraveduMenu::CompletedMap(int numero, int estrelas) {
    // The call is made for each finished map; only a true answer adds the game-end event and the
    // last-map panel.
    if (SavedProgress::CompletedMap(Maps::Shared(), numero, estrelas)) {
        if (analyticsCentral) {
            analyticsCentral->EventGameEnd(numero);
        }
        FadeOut();
        Show(menuLastMap, true);
    }
}

// ---- lose ------------------------------------------------------------------------------

std::string RaraveduMenu::LoseTitle(int type) {
    // 1 and 2 have their own titles; every other type reads as a knocked-out player.
    switch (type) {
        case 1:
            return " END OF \n BALLS";
        case 2:
            return " END OF \n TIME";
        default:
            return " PLAYER \n KNOCKED OUT";
    }
}

void RaraveduMenu::MenuLose(int type) {
    StartSequence(MenuLoseTime(type));
}

Sequence RaraveduMenu::MenuLoseTime(int type) {
    Show(menuAdsCount, false);
    if (analyticsCentral) {
        analyticsCentral->EventFailedMap(mapIndex, type, control ? control->secondsUsed : 0);
    }
    Show(menuTutorial, false);
    if (textLoseTitle) {
        textLoseTitle->text = LoseTitle(type);
    }
    // The buttons come one at a time: after these waits, revive shows at about 2 seconds, skip at
    // 2.5 and retry at 3.5.
    Show(buttonRevive, false);
    Show(buttonRetry, false);
    Show(buttonSkipLevel, false);
    co_await Wait(0.1f);

    UpdateCoins();
    Show(menuLose, true);
    Show(menuCoins, true);
    // The counterpart of the hiding in MenuFinishedTime: whichever of the two panels opens puts
    // the other away.
    Show(menuFinished, false);
    co_await Wait(1.9f);

    // Asked after the wait, just before the buttons appear, so the answer is as fresh as it can
    // be.
    if (const SuperADs* ads = SuperADs::Find()) {
        const bool ready = ads->CheckRewardedAvailable();
        SetInteractable(buttonSkipLevel, ready);
        SetInteractable(buttonRevive, ready);
    }
    Show(buttonRevive, true);
    co_await Wait(0.5f);

    Show(buttonSkipLevel, true);
    co_await Wait(1.0f);
    Show(buttonRetry, true);
}

void RaraveduMenu::ButtonRevive() {
    Log("<MENU> ButtonRevive ");
    SoundClick();
    // This only asks for the video. The match goes on from RewardRevive, so a video that brings no
    // reward changes nothing here.
    if (SuperADs* ads = SuperADs::Find()) {
        ads->ShowRewardedRevive();
    }
}

void RaraveduMenu::RewardRevive() {
    Log("<MENU> RewardRevive ");
    FadeOut();
    if (control) {
        control->PlayerRevive();
    }
}

void RaraveduMenu::ButtonSkipLevel() {
    SoundClick();
    if (SuperADs* ads = SuperADs::Find()) {
        ads->ShowRewardedSkipLevel();
    }
}

void RaraveduMenu::RewardSkipLevel() {
    Log("<MENU> RewardSkipLevel ");
    if (analyticsCentral) {
        // A skipped map is reported with a fixed score of 1000. CompletedMap is not called on this
        // path, so no star code is recorded here.
        analyticsCentral->EventCompleteMap(mapIndex, 1000, control ? control->secondsUsed : 0);
    }
    FadeOut();
    ButtonNextMap();
}

// ---- tutorial, HUD and overlays --------------------------------------------------------

void RaraveduMenu::MenuTutorial() {
    Show(menuTutorial, true);
    if (textTutorialDummies) {
        textTutorialDummies->gameObject()->SetActive(false);
    }
}

void RaraveduMenu::EnemiesTextAnim() {
    if (textEnemiesAnimator) {
        textEnemiesAnimator->SetTrigger("Play");
    }
}

void RaraveduMenu::ShootPoint(const Vec3& pos) {
    if (!shootPointUI) {
        return;
    }
    // Only x and y count, taken as a place on the screen. ShootPointTime hides the mark again
    // after 0.2 seconds.
    if (auto* rect = shootPointUI->GetComponent<RectTransform>()) {
        rect->SetScreenPosition({pos.x, pos.y});
    }
    shootPointUI->SetActive(true);
    StartSequence(ShootPointTime());
}

Sequence RaraveduMenu::ShootPointTime() {
    co_await Wait(0.2f);
    Show(shootPointUI, false);
}

void RaraveduMenu::PlayerHitFade() {
    Show(playerHitFade, true);
}

void RaraveduMenu::PlayerEnergyFade() {
    Show(playerEnergyFade, true);
}

// Only switches the object on. As DisableMenus does not touch it, a caller may start the fade
// before or after clearing the panels.
void RaraveduMenu::FadeOut() {
    Show(fadeOut, true);
}

void RaraveduMenu::RewardEffect() {
    Show(rewardEffect, true);
}

// The label does not follow the balance by itself, so this must be called after the balance
// changes.
void RaraveduMenu::UpdateCoins() {
    if (textCoins) {
        textCoins->text = std::to_string(GameManager::coins);
    }
}

// Shows coins arriving but does not change the balance; callers credit the amount themselves.
void RaraveduMenu::ReceiveCoins(int num) {
    StartSequence(ReceiveCoinsTime(num));
    if (menuCoins) {
        if (auto* anim = menuCoins->GetComponent<Animator>()) {
            anim->SetEnabled(true);
            anim->SetTrigger("Play");
        }
    }
}

// The start lies between 150 and nine tenths of the width, about 900 for a width of 1000, and up
// to 100 units below zero in height.
Vec2 RaraveduMenu::CoinSpawnPoint(float width) {
    // Where a coin starts is only seen: its own stream keeps seeded runs.
    const auto x = static_cast<float>(CosmeticRandom::Range(150, static_cast<int>(0.9f * width)));
    const auto y = static_cast<float>(CosmeticRandom::Range(-100, 0));
    return {x, y};
}

Sequence RaraveduMenu::ReceiveCoinsTime(int num) {
    co_await Wait(0.1f);
    Transform* layer = coinLayer ? coinLayer->transform() : transform();
    const Canvas* canvas = coinLayer ? coinLayer->GetComponentInParent<Canvas>() : nullptr;
    // Canvas units where the coins fly over a canvas, else screen pixels.
    const float width = canvas ? canvas->size().x : static_cast<float>(Screen::Width());
    // One coin every 0.05 s on average, however long the frames are.
    float due = 0;
    while (num > 0) {
        // The inner loop makes up for long frames. After a frame of 0.1 s, due falls from 0.05 to
        // -0.05; coins start at -0.05 and at 0, and due ends at 0.05 again. A num of zero or less
        // starts none.
        while (num > 0 && due <= 0) {
            const Vec2 at = CoinSpawnPoint(width);
            if (GameObject* coin = coinUiPrefab.Instantiate({at, 0}, Quat(1, 0, 0, 0), layer)) {
                if (auto* rect = coin->GetComponent<RectTransform>()) {
                    rect->anchoredPosition = at;
                }
            }
            due += 0.05f;
            // Counted down even when no object was made, so the sequence still comes to an end.
            --num;
        }
        co_await NextFrame();
        due -= Time::DeltaTime();
    }
}

void RaraveduMenu::RewardReceiveStoreCashCoins() {
    constexpr int kStoreCash = 150;
    bonusTotal = kStoreCash;
    Log("<MENU> RewardReceiveStoreCashCoins : ", kStoreCash);
    // The same two steps as AwardCoins: the show first, then the amount to the match object.
    ReceiveCoins(kStoreCash);
    if (control) {
        control->GetCoins(kStoreCash);
    }
}

void RaraveduMenu::ButtonShoot() {
    if (control) {
        control->ButtonShoot();
    }
}

// ---- pause and scene changes -----------------------------------------------------------

void RaraveduMenu::ButtonPause() {
    // A second pause while time already stands still must not store 0, or ButtonContinue would
    // leave the match frozen.
    if (Time::TimeScale() > 0) {
        scaleBeforePause_ = Time::TimeScale();  // the ball camera's slow motion, say
    }
    Time::SetTimeScale(0);
    Show(menuPause, true);
}

void RaraveduMenu::ButtonContinue() {
    SoundClick();
    Time::SetTimeScale(scaleBeforePause_);
    // Back to normal speed, so a later continue without a pause before it does not bring back an
    // old slow motion.
    scaleBeforePause_ = 1;
    Show(menuPause, false);
}

void RaraveduMenu::ButtonReload() {
    SoundClick();
    // The panel may have been reached with time stopped; without this the newly loaded map would
    // start with it still stopped.
    Time::SetTimeScale(1);
    gameObject()->scene()->LoadScene(mapIndex);
}

void RaraveduMenu::LoadMapNumber(int num) {
    SoundClick();
    Log("<MENU> LoadMapNumber: ", num);
    Time::SetTimeScale(1);
    gameObject()->scene()->LoadScene(num);
}

void RaraveduMenu::ButtonLoadMap(int num) {
    gameObject()->scene()->LoadScene(num);
}

void RaraveduMenu::ButtonNextMap() {
    Scene* scene = gameObject()->scene();
    ++mapIndex;
    // Indices run from 0 to the count less one. With 31 scenes, going on from 30 gives 31, which
    // is past the end and becomes 1.
    if (mapIndex > scene->SceneCountInBuildSettings() - 1) {
        mapIndex = 1;  // after the final map, play starts again at the tutorial
    }
    scene->LoadScene(mapIndex);
}

void RaraveduMenu::ButtonRateApp() {
    Application* app = Application::Current();
    Log("REVIEW Product : ", app ? app->ProductName() : Application::kProductName);
    SoundBuy();
    if (app) {
        // On Android a market link opens the store's page for the given app id.
        app->OpenURL("market://details?id=" + app->StoreAppId());
    }
}

// ---- store hand-offs -------------------------------------------------------------------

void RaraveduMenu::MenuUpdates() {
    // Undoes the pause, as this can be opened over a stopped match.
    Time::SetTimeScale(1);
    if (control) {
        // Out of play mode, neither the Back key nor a return from the background brings up the
        // pause panel over the store.
        control->mode = Raravedu::Mode::menu;
    }
    FadeOut();
    DisableMenus();
    UpdateCoins();
    Show(menuUpdates, true);
    Show(menuCoins, true);
    SoundClick();
}

void RaraveduMenu::MenuBalls() {
    SoundClick();
    // This hides the coins as well, so they are shown again after it. The skills, speed and power
    // panels follow the same order, while the map list leaves the coins hidden.
    DisableMenus();
    Show(menuCoins, true);
    Show(menuBalls, true);
}

void RaraveduMenu::MenuSkills() {
    SoundClick();
    DisableMenus();
    Show(menuCoins, true);
    Show(menuSkills, true);
}

void RaraveduMenu::MenuSpeed() {
    SoundClick();
    DisableMenus();
    Show(menuCoins, true);
    Show(menuSpeed, true);
}

void RaraveduMenu::MenuPower() {
    SoundClick();
    DisableMenus();
    Show(menuCoins, true);
    Show(menuPower, true);
}

void RaraveduMenu::MenuMaps() {
    SoundClick();
    DisableMenus();
    Show(menuMaps, true);
}

void RaraveduMenu::MenuSkins() {
    SoundClick();
    // Only the intro is put away, so the coins stay as they were.
    Show(menuIntro, false);
    Show(menuSkins, true);
}

// Refusing the bonus and being paid it both lead here.
void RaraveduMenu::MenuGift() {
    Show(menuFinished, false);
    Show(menuGift, true);
}

void RaraveduMenu::ButtonNextGift() {
    SoundClick();
    MenuGift();
}

// ---- the end-of-map bonus --------------------------------------------------------------

void RaraveduMenu::UpdateBonus() {
    // Asks for the whole hierarchy: once a parent panel is hidden the total is no longer
    // rewritten, even if the button itself is still switched on.
    if (!buttonClainBonus || !buttonClainBonus->activeInHierarchy() || !multiplier) {
        return;
    }
    // Worked out anew each frame because the multiplier changes while the needle moves: 8 coins at
    // a multiplier of 3 show as 24.
    bonusTotal = levelCoins * multiplier->multiplier;
    if (textBonusvalue) {
        textBonusvalue->text = Str(" + ", bonusTotal);
    }
}

void RaraveduMenu::ButtonClaimBonus() {
    if (menubonus) {
        if (auto* sweep = menubonus->GetComponent<Animator>()) {
            // Stopped before the video is asked for, so the total that UpdateBonus keeps writing
            // stays at the amount the player chose.
            sweep->SetEnabled(false);  // the multiplier stays where the needle stopped
        }
    }
    // Raised before the video is shown, so that a reward reported at once is not turned down.
    bonusClaimed_ = true;
    Log("<MENU> CLAIN BONUS : End_Level_Winning : value ", bonusTotal);
    if (SuperADs* ads = SuperADs::Find()) {
        ads->ShowRewardedEndLevelWinning();
    }
    // The claim button stays shown, so the frozen amount stays on the label.
}

void RaraveduMenu::ButtonNoBonus() {
    Log("<MENU> NO CLAIN BONUS : Gift menu");
    SoundClick();
    MenuGift();
}

void RaraveduMenu::RewardReceiveBonus() {
    // A network that reports one video twice, or a grant nobody asked for,
    // pays nothing more.
    if (!bonusClaimed_ || bonusPaid_) {
        LogWarning("<MENU> RewardReceiveBonus ignored: ",
                   bonusPaid_ ? "already paid" : "no bonus was claimed");
        return;
    }
    // Set before the coins go out, so a second report finds it already raised. The bonus comes on
    // top of the map's own coins: 8 and then 24 make 32.
    bonusPaid_ = true;
    Log("<MENU> RewardReceiveBonus : ", bonusTotal);
    AwardCoins(bonusTotal);
    MenuGift();
}

// ---- the comeback prize ----------------------------------------------------------------

bool RaraveduMenu::ComebackDue(std::chrono::system_clock::duration span) {
    using std::chrono::duration_cast;
    const auto hours = duration_cast<std::chrono::hours>(span).count();
    // Together with the hours this means five minutes or more: 4:59 is not due and 5:00 is, while
    // at 1:02:00 the minutes are only 2 and the hours decide. A negative span, from a clock set
    // back, is not due.
    const auto minutes = duration_cast<std::chrono::minutes>(span).count() % 60;
    return minutes > 4 || hours >= 1;
}

void RaraveduMenu::ShowComebackPrize() {
    Log("<MENU> ShowComebackPrize ");
    now = WallClock::Now();
    const std::optional<WallClock::TimePoint> previous = SavedProgress::LoadInstall();
    if (!previous) {
        // The save is made as an argument of the log call, so taking out the log line would take
        // out the save too. The first run offers no prize, having no earlier time to compare with.
        Log("<< MENU >> FIRST PLAY : ", SavedProgress::SaveInstall(now));
        return;
    }
    installDate = *previous;
    const auto span = now - installDate;
    hoursPass = std::chrono::duration_cast<std::chrono::hours>(span).count();
    Log("<MENU> Hours passed : ", hoursPass,
        " minutes: ", std::chrono::duration_cast<std::chrono::minutes>(span).count() % 60);
    // Written at each check, so the next span is counted from this run and not from the first one.
    SavedProgress::SaveInstall(now);
    if (ComebackDue(span)) {
        StartSequence(ComebackPrize());
    }
}

// The claim button waits for a video to be ready; without an ad component
// it keeps its own state and the panel waits for the skip.
void RaraveduMenu::ShowPrizeReady(bool ready) {
    // The button and the loading picture are opposites: while no video is ready the picture shows
    // and the button is off.
    if (buttonClaimPrize) {
        buttonClaimPrize->interactable = ready;
    }
    Show(imageLoadingRV, !ready);
}

Sequence RaraveduMenu::ComebackPrize() {
    co_await Wait(0.5f);
    if (const SuperADs* ads = SuperADs::Find()) {
        // Set before the panel appears, so its first frame already shows the right state.
        ShowPrizeReady(ads->CheckRewardedAvailable());
    }
    Show(buttonSkipPrize, false);
    Show(menuComebackPrize, true);
    co_await Wait(1.0f);

    Show(buttonSkipPrize, true);
    // Raised in the same step that shows the skip button, with no wait between, so a skip cannot
    // come too early and be overwritten.
    waitPrizeReady = true;
    // Asks again every 0.15 seconds until a video is ready or the skip button lowers the flag.
    while (waitPrizeReady) {
        if (const SuperADs* ads = SuperADs::Find()) {
            const bool ready = ads->CheckRewardedAvailable();
            ShowPrizeReady(ready);
            if (ready) {
                waitPrizeReady = false;
                break;
            }
        }
        co_await Wait(0.15f);
    }
}

void RaraveduMenu::ButtonSkipComebackPrize() {
    Log("<MENU> ButtonSkipComebackPrize ");
    Show(menuComebackPrize, false);
    waitPrizeReady = false;
    SoundClick();
}

void RaraveduMenu::ButtonClaimPassiveBonus() {
    bonusTotal = 50;
    Log("<MENU> ButtonPassiveBonus : ", 50);
    // Lets one reward through. It is raised before the video is asked for, and
    // RewardReceivePassiveBonus lowers it again before paying, so a second report gets nothing.
    prizeOffered_ = true;
    if (SuperADs* ads = SuperADs::Find()) {
        ads->ShowRewardedComeBackPrize();
    }
    // The panel closes as soon as the video is asked for; the 50 coins are paid only when the
    // reward is reported.
    Show(menuComebackPrize, false);
}

void RaraveduMenu::RewardReceivePassiveBonus() {
    if (!prizeOffered_) {
        LogWarning("<MENU> RewardReceivePassiveBonus ignored: no prize is waiting");
        return;
    }
    prizeOffered_ = false;
    bonusTotal = 50;
    Log("<MENU> RewardReceivePassiveBonus : ", 50);
    AwardCoins(50);
    Show(menuComebackPrize, false);
}

// ---- sounds and map progress -----------------------------------------------------------

void RaraveduMenu::PlaySound(const AudioClipRef& clip) {
    // The menu sounds share one source, found in Start, so each sound takes over the clip of the
    // one before. Without a source or a clip the call is silent.
    if (sound && clip) {
        sound->clip = clip;
        sound->Play();
    }
}

void RaraveduMenu::SoundClick() {
    PlaySound(soundClick);
}

void RaraveduMenu::SoundBack() {
    PlaySound(soundBack);
}

void RaraveduMenu::SoundBuy() {
    PlaySound(soundBuy);
}

void RaraveduMenu::SoundSelect() {
    PlaySound(soundSelect);
}

// Saving and loading both work on the shared map list, the same one that CompletedMap passes on
// when a result is recorded.
void RaraveduMenu::SaveMapsInfo() {
    SavedProgress::SaveMapsInfo(Maps::Shared());
}

void RaraveduMenu::LoadMapsInfo() {
    SavedProgress::LoadMapsInfo(Maps::Shared());
}

}  // namespace rv
