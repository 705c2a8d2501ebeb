/*
 * Runs one match: it collects the scene's enemies and balls, keeps mode, counters and energy, and
 * drives the menu from them. Awake fills the references and picks intro or tutorial, Start applies
 * the skill levels and ad settings, and StartGame switches to play. Each frame Update advances the
 * ad countdown and clock, then BallHandling turns touches into ShootBall. Other objects report
 * through DeadEnemy, BallOut and PlayerDamage, which change the counters, redraw with UpdateUI and
 * may end the match. currentBall and rbBall describe the held ball and are set together by
 * GetBall.
 */
#include "match/Raravedu.h"

#include "camera/CameraBullet.h"
#include "camera/CameraControl.h"
#include "camera/LookCamera.h"
#include "enemies/RaraveduIA.h"
#include "match/PlayerRaravedu.h"
#include "match/RaraveduBall.h"
#include "match/SceneNames.h"
#include "menus/RaraveduMenu.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "presentation/PoolingCentral.h"
#include "presentation/TextManager.h"
#include "progress/Balls.h"
#include "progress/GameManager.h"
#include "progress/Maps.h"
#include "progress/SavedProgress.h"
#include "services/AnalyticsCentral.h"
#include "services/SuperADs.h"

#include <cmath>
#include <cstdio>

namespace rv {
namespace {

const Color kEnergyRed{1, 0, 0, 1};
const Color kEnergyYellow{1, 0.92f, 0.016f, 1};
// Full energy reads as health: green rather than a plain white strip.
const Color kEnergyFull{0.3f, 0.88f, 0.36f, 1};

// A touch that began in the world (not on the interface) and is still down.
bool WorldTouchDown() {
    for (const Touch& t : UiSystem::WorldTouches()) {
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            return true;
        }
    }
    return false;
}

void SetText(const Ref<Text>& text, std::string value) {
    if (text) {
        text->text = std::move(value);
    }
}

std::string TwoDigits(int value) {
    char buf[16];
    // Pads with a zero: 7 gives "07", 42 stays "42".
    std::snprintf(buf, sizeof buf, "%02d", value);
    return buf;
}

}  // namespace

// ---- creation and start ----------------------------------------------------------

void Raravedu::Awake() {
    Scene* scene = gameObject()->scene();
    cameraControl = scene->FindObjectOfType<CameraControl>();
    playerScript = scene->FindObjectOfType<PlayerRaravedu>();
    menu = scene->FindObjectOfType<RaraveduMenu>();
    joystick = scene->FindObjectOfType<Joystick>();
    cameraBullet = scene->FindObjectOfType<CameraBullet>();
    effects = scene->FindObjectOfType<PoolingCentral>();
    analyticsCentral = scene->FindObjectOfType<AnalyticsCentral>();
    introCam = scene->FindWithTag(tags::kIntroCam);
    sound = GetComponent<AudioSource>();
    ballsInfo = &Balls::Shared();
    mapsInfo = &Maps::Shared();

    // Remembered once, because BallHandling counts shootMinTime down and GetBall refills it from
    // this copy.
    shootMinTimeDefault = shootMinTime;
    if (playerScript) {
        ballPoint = playerScript->ballPoint;
    }
    enemies.clear();
    for (RaraveduIA* e : scene->FindObjectsOfType<RaraveduIA>()) {
        enemies.emplace_back(e);
    }
    totalEnemies = static_cast<int>(enemies.size());
    balls.clear();
    for (RaraveduBall* b : scene->FindObjectsOfType<RaraveduBall>()) {
        balls.emplace_back(b);
    }
    totalBalls = static_cast<int>(balls.size());
    // For example, 2 minutes and 30 seconds give 150; UpdateUI divides secondsUsed by it.
    totalSeconds = minutes * 60 + seconds;
    UpdateUI();
    Intro();
    SavedProgress::ReloadCopies(*ballsInfo);
}

void Raravedu::Intro() {
    if (gameObject()->scene()->ActiveBuildIndex() != kTutorialIndex) {
        mode = Mode::intro;
        if (menu) {
            menu->MenuIntro();
        }
        if (introCam) {
            introCam->SetActive(true);
        }
        return;
    }
    tutorial = true;
    Log("<CTRL> Tutorial Scene!");
    if (introCam) {
        introCam->SetActive(false);
    }
    StartSequence(TutorialControl());
}

void Raravedu::Start() {
    if (playerScript) {
        playerScript->mode = PlayerRaravedu::Mode::walk;
        playerScript->velocity = WalkSpeedAt(GameManager::speedLevel);
    }
    if (cameraControl) {
        cameraControl->cameraModo = CameraModo::fpsWalk;
    }
    // Pure forward speed in the aim's own frame; ShootBallTimed turns it toward the target with
    // LookRotation.
    ballForce = {0, 0, ThrowForceAt(GameManager::forceLevel)};
    Log("<CTRL> Skills = Speed: ", GameManager::speedLevel, "(:)",
        playerScript ? playerScript->velocity : 0.0f, " Force: ", GameManager::forceLevel, "(:)",
        ballForce.z);
    UpdateUI();
    if (SuperADs* ads = SuperADs::Find()) {
        ads->ShowIntertitial();
        playingAdsDelay = ads->playingInterstitialDelay;
        adsMinLevel = ads->adsMinLevel;
        adsPlayingMinLevel = ads->adsPlayingMinLevel;
        adsPlayingMinKills = ads->adsPlayingMinKills;
    }
}

void Raravedu::StartGame() {
    mode = Mode::play;
    if (introCam) {
        introCam->SetActive(false);
    }
    if (playerScript) {
        playerScript->StartHands();
    }
    UpdateUI();
    if (analyticsCentral && menu) {
        analyticsCentral->EventStartMap(menu->mapIndex);
    }
}

// ---- the frame tick ----------------------------------------------------------------

void Raravedu::Update() {
    DeveloperKeys();
    const float dt = Time::DeltaTime();
    if (playerHitTimer > 0) {
        playerHitTimer -= dt;
    }
    if (mode == Mode::intro || mode == Mode::menu) {
        SetJoystickImages(false);
        return;
    }
    if (mode == Mode::play && !tutorial) {
        InPlayCountdown();
        Clock();
    } else {
        // Outside play, and in the tutorial, the countdown starts over, so a revived player gets
        // the full ad delay again.
        playingAdsTimer = 0;
    }
    BallHandling();
}

void Raravedu::DeveloperKeys() {
    if (Input::GetKeyDown(Key::End)) {
        Log("<CTRL> pause requested (development key)");
    }
    if (Input::GetKeyDown(Key::Return) && menu) {
        menu->ButtonReload();
    }
    if (Input::GetKeyDown(Key::Alpha0)) {
        CheatAll();
    }
    if (Input::GetKeyDown(Key::Equals)) {
        if (menu) {
            menu->ReceiveCoins(200);
        }
        GetCoins(200);
    }
    if (Input::GetKeyDown(Key::Delete)) {
        SavedProgress::DeveloperReset(*ballsInfo, *mapsInfo);
    }
}

void Raravedu::InPlayCountdown() {
    if (currentLevel < adsPlayingMinLevel) {
        return;
    }
    playingAdsTimer += Time::DeltaTime();
    restAdsTime = playingAdsDelay - playingAdsTimer;
    if (restAdsTime <= 3 && deadEnemies < adsPlayingMinKills) {
        // Held until enough enemies are down; the panel stays hidden (also at
        // exactly 3 s left, where it would otherwise show for one frame).
        restAdsTime = 3.1f;
        // restAdsTime is recomputed from the timer on the next frame, so the timer is wound back
        // to match; the countdown goes on from 3.1 s once enough enemies are down.
        playingAdsTimer = playingAdsDelay - 3.1f;
        return;
    }
    // With a delay of 60 s and the timer at 57.5 s, 2.5 s remain: the text shows 3 and the image
    // is filled to about 0.83.
    if (restAdsTime <= 3 && menu) {
        if (menu->menuAdsCount) {
            menu->menuAdsCount->SetActive(true);
        }
        SetText(menu->textAdsCount, std::to_string(static_cast<int>(std::ceil(restAdsTime))));
        if (menu->imageAdsCount) {
            menu->imageAdsCount->fillAmount = restAdsTime / 3;
        }
    }
    if (restAdsTime <= 0) {
        // Each ad break raises the number of kills needed for the next one by 1; a value of 0
        // means no kill condition and stays 0.
        if (adsPlayingMinKills != 0) {
            ++adsPlayingMinKills;
            Log("<SUPER> Ads playing min kills: ", adsPlayingMinKills);
        }
        playingAdsTimer = 0;
        if (menu && menu->menuAdsCount) {
            menu->menuAdsCount->SetActive(false);
        }
        ShowInGameAds();
    }
}

void Raravedu::Clock() {
    // Holds a fraction of a second, not a count of milliseconds.
    miliseconds += Time::DeltaTime();
    if (miliseconds >= 1) {
        // secondsUsed keeps growing for the time bar, while secondsPlay wraps at 60 into
        // minutesPlay: after 75 counted seconds from zero they are 75, 15 and 1.
        ++secondsUsed;
        ++secondsPlay;
        if (secondsPlay >= 60) {
            secondsPlay = 0;
            ++minutesPlay;
        }
        miliseconds = 0;  // the part above a second is dropped
    }
}

void Raravedu::SetJoystickImages(bool on) {
    if (!menu) {
        return;
    }
    if (menu->joystick) {
        menu->joystick->SetEnabled(on);
    }
    if (menu->joystickBack) {
        menu->joystickBack->SetEnabled(on);
    }
}

// With a ball in hand a tap throws it: touchTime grows while a world touch is held with the stick
// at rest, and a release within touchTimeShoot calls ShootBall. A longer hold or a moved stick
// resets touchTime and is no tap.
void Raravedu::BallHandling() {
    const float h = joystick ? joystick->Horizontal() : 0.0f;
    const float v = joystick ? joystick->Vertical() : 0.0f;
    if (!currentBall) {
        SetJoystickImages(h != 0 || v != 0);
        if (menu && menu->shootUI) {
            menu->shootUI->SetEnabled(false);
        }
        if (menu && menu->aimUI) {
            menu->aimUI->SetEnabled(false);
        }
        return;
    }
    const float dt = Time::DeltaTime();
    if (shootMinTime > 0) {
        shootMinTime -= dt;
    }
    const bool touchDown = WorldTouchDown();
    // shootMinTime must run out first, so a ball just caught is not thrown at once; a touch holds
    // the automatic throw back.
    if (autoShoot && shootMinTime <= 0 && !touchDown) {
        ShootBall();
    }
    if (touchDown) {
        if (Camera* cam = Camera::Main()) {
            const Ray ray = cam->ScreenPointToRay(Pointer());
            RaycastHit hit;
            if (Physics::Raycast(ray.origin, ray.direction, hit) && hit.collider) {
                touchObj = hit.collider->gameObject();
            }
        }
        if (std::fabs(h) <= 0.1f && std::fabs(v) <= 0.1f) {
            SetJoystickImages(false);
            touchTime += dt;
            // Returning here keeps touchTime; the reset at the end of the method would erase the
            // tap being timed.
            return;
        }
        SetJoystickImages(true);  // the stick moved: no tap
    } else if (touchTime > 0 && touchTime <= touchTimeShoot) {
        // If autoShoot threw in this same frame, shooting_ makes this call return at once.
        ShootBall();
        touchTime = 0;
    }
    if (menu && menu->shootUI) {
        menu->shootUI->SetEnabled(false);
    }
    touchTime = 0;
}

// ---- holding and throwing ------------------------------------------------------------

Vec2 Raravedu::Pointer() const {
    return Input::MousePosition();
}

// Aims through the pointer's screen position; with no camera the throw goes where the player, or
// else this object, faces.
Vec3 Raravedu::AimDirection() const {
    if (Camera* cam = Camera::Main()) {
        return cam->ScreenPointToRay(Pointer()).direction;
    }
    return playerScript ? playerScript->transform()->forward() : transform()->forward();
}

void Raravedu::GetBall(Transform* ball) {
    if (mode == Mode::lose || currentBall || !ball) {
        return;
    }
    // The touched transform may be a child of the ball, so the object that carries the script is
    // the one held; without a script it is the touched object itself.
    RaraveduBall* script = ball->gameObject()->GetComponentInParent<RaraveduBall>();
    GameObject* object = script ? script->gameObject() : ball->gameObject();
    shootMinTime = shootMinTimeDefault;
    currentBall = object;
    rbBall = object->GetComponent<Rigidbody>();
    const Vec3 anchor = ballPoint ? ballPoint->position() : object->transform()->position();
    if (rbBall) {
        // A held ball is kinematic and carried by its parent, so it needs no continuous collision
        // test; ShootBallTimed sets both back for the flight.
        rbBall->SetCollisionDetectionMode(CollisionDetectionMode::Discrete);
        rbBall->SetIsKinematic(true);
        rbBall->SetPosition(anchor);
    }
    object->transform()->SetPosition(anchor);
    if (ballPoint) {
        // Parenting keeps the world pose, and zeroing the offset afterwards puts the ball exactly
        // on the point without changing its rotation.
        object->transform()->SetParent(ballPoint.Get(), true);
        object->transform()->SetLocalPosition(Vec3(0));
    }
    if (script) {
        script->DisableOutline();
    }
}

void Raravedu::ShootBall() {
    // shooting_ stays set for the 0.2 s wind-up, while currentBall still holds the ball, so
    // further taps start no second throw.
    if (mode == Mode::lose || !currentBall || shooting_) {
        return;
    }
    shooting_ = true;
    ++totalShoots;
    if (menu) {
        const Vec2 p = Pointer();
        menu->ShootPoint({p.x, p.y, 0});
    }
    StartSequence(ShootBallTimed());
}

Sequence Raravedu::ShootBallTimed() {
    if (playerScript) {
        playerScript->ShootBall();
    }
    co_await Wait(0.2f);
    // Cleared before the check below, so a ball dropped during the wind-up does not block later
    // throws.
    shooting_ = false;
    GameObject* ball = currentBall.Get();
    if (!ball) {
        co_return;  // dropped during the wind-up (the player was knocked out)
    }
    // Freed from the hand first, with its world pose kept; as a child it would go on following the
    // player.
    ball->transform()->SetParent(nullptr, true);
    if (rbBall) {
        rbBall->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
        // The body has to be dynamic by the time AddForce runs below, as a kinematic one does not
        // respond to forces.
        rbBall->SetIsKinematic(false);
    }
    RaraveduBall* script = ball->GetComponent<RaraveduBall>();
    if (script) {
        script->Launch();
    }
    // Aimed now, at the end of the wind-up, not at the tap.
    const Vec3 aim = AimDirection();
    SetBulletCam(ball->transform());
    if (rbBall) {
        // LookRotation turns the forward force into the aim: aiming along +x with {0, 0, 20} gives
        // a speed change of {20, 0, 0}, whatever the ball's mass.
        rbBall->AddForce(math::LookRotation(aim) * ballForce, ForceMode::VelocityChange);
    }
    // From here GetBall accepts a new ball; rbBall still points to the thrown one for the gravity
    // switch below.
    currentBall = nullptr;
    if (rbBall) {
        rbBall->SetUseGravity(false);  // straight until the first contact
    }
}

void Raravedu::ButtonShoot() {
    // With createBall set, a fresh copy of ballPrefab is thrown, and currentBall, totalShoots and
    // the bullet camera stay untouched.
    if (!createBall) {
        ShootBall();
        return;
    }
    if (playerScript) {
        playerScript->ShootBall();
    }
    const Vec3 at = ballPoint ? ballPoint->position() : transform()->position();
    GameObject* ball = ballPrefab.Instantiate(*gameObject()->scene(), at, transform()->rotation());
    if (!ball) {
        return;
    }
    if (auto* rb = ball->GetComponent<Rigidbody>()) {
        rb->AddForce(math::LookRotation(AimDirection()) * ballForce, ForceMode::VelocityChange);
    }
}

void Raravedu::SetBulletCam(Transform* ball) {
    if (cameraBullet) {
        cameraBullet->StartBulletCam(ball);
    }
}

// ---- counters and the end of the match ------------------------------------------------

void Raravedu::DeadEnemy(GameObject* /*who*/) {
    ++deadEnemies;
    UpdateUI();
    if (menu) {
        menu->EnemiesTextAnim();
    }
    if (deadEnemies >= totalEnemies) {
        // Set at once, which stops the clock and keeps a later EndOfBalls from turning the win
        // into a loss; the confetti follows after 1 s.
        mode = Mode::finished;
        if (menu) {
            menu->MenuFinished();
        }
        StartSequence(FinishedTime());
    }
}

Sequence Raravedu::FinishedTime() {
    co_await Wait(1.0f);
    if (playerScript) {
        playerScript->Won();
    }
}

void Raravedu::HeadShot() {
    ++totalHeadShots;
}

void Raravedu::BallOut() {
    ++ballsOut;
    // Compared with the total taken in Awake: with 5 balls, the fifth one out loses the match
    // unless it is already finished.
    if (ballsOut >= totalBalls) {
        Log("<CTRL> END OF BALLS ?\?!");  // "\?" keeps the text from reading as a trigraph
        EndOfBalls();
    }
    UpdateUI();
}

void Raravedu::EndOfBalls() {
    if (mode == Mode::finished) {
        return;
    }
    mode = Mode::lose;
    if (menu) {
        menu->MenuLose(1);
    }
    EnemiesWon();
}

void Raravedu::EndOfTime() {
    // Running out of time ends nothing in this game; kept for the lose reason 2.
    mode = Mode::lose;
    if (menu) {
        menu->MenuLose(2);
    }
    EnemiesWon();
}

void Raravedu::EnemiesWon() {
    for (const Ref<RaraveduIA>& e : enemies) {
        // An enemy destroyed since Awake leaves an empty reference in the list.
        if (e) {
            e->PlayerLose();
        }
    }
}

void Raravedu::EnemiesRestart() {
    for (const Ref<RaraveduIA>& e : enemies) {
        if (e) {
            e->PlayerRevived();
        }
    }
}

void Raravedu::EndOfLife() {
    mode = Mode::dead;
    if (menu) {
        menu->MenuLose(3);
    }
    if (playerScript) {
        playerScript->Die();
    }
    if (introCam && playerScript) {
        // The target is set before the camera object is switched on below, so it has the player to
        // look at from its first frame; the search includes inactive children because that object
        // may still be off.
        if (auto* look = introCam->GetComponentInChildren<LookCamera>(true)) {
            look->target = playerScript->transform();
        }
    }
    // The ball drops from the hand; clearing currentBall also makes a pending ShootBallTimed end
    // without a throw.
    if (GameObject* ball = currentBall.Get()) {
        ball->transform()->SetParent(nullptr, true);
        if (rbBall) {
            rbBall->SetIsKinematic(false);
        }
        currentBall = nullptr;
    }
    if (introCam) {
        introCam->SetActive(true);
    }
    EnemiesWon();
    StartSequence(DieRagdoll());
}

Sequence Raravedu::DieRagdoll() {
    co_await Wait(0.3f);
    if (playerScript && playerScript->animator) {
        playerScript->animator->SetEnabled(false);  // the body keeps its last pose
    }
}

// ---- energy --------------------------------------------------------------------------

void Raravedu::EnergyPulse() {
    if (menu && menu->energyAnim) {
        menu->energyAnim->SetTrigger("Play");
    }
}

void Raravedu::PlayerDamage() {
    // Hits within 0.2 s of the last one are ignored, so a blast that meets several of the player's
    // colliders, and reports each of them, costs energy once.
    if (playerHitTimer > 0) {
        return;
    }
    playerHitTimer = 0.2f;
    const float resist = HitResistAt(GameManager::forceLevel);
    // A resist of 0.25 would make a hit cost 0.75 energy.
    playerEnergy -= 1 - resist;
    Log("<CTRL> PlayerDamage : Energy: ", playerEnergy, " resist: ", resist);
    EnergyPulse();
    if (menu) {
        menu->PlayerHitFade();
    }
    if (cameraBullet) {
        cameraBullet->StopBulletCam();
    }
    if (effects && playerScript) {
        PoolingCentral::Play(effects->FxHitOuch, playerScript->transform()->position(), Vec3(0));
    }
    UpdateUI();
    // A hit on a player already knocked out does not knock it out again.
    if (playerEnergy <= 0 && mode != Mode::dead) {
        Log("<CTRL> PlayerDamage : DIE !");
        EndOfLife();
    }
}

void Raravedu::PlayerEnergy() {
    // Capped at the maximum: with a maximum of 3, a heart taken at 2.5 gives 3, not 3.5.
    playerEnergy = std::min(playerEnergyMax, playerEnergy + 1);
    Log("<CTRL> PlayerEnergy : Energy: ", playerEnergy);
    EnergyPulse();
    if (menu) {
        menu->PlayerEnergyFade();
    }
    UpdateUI();
}

void Raravedu::PlayerRevive() {
    Log("<CTRL> PlayerRevive !");
    if (menu) {
        if (menu->menuLose) {
            menu->menuLose->SetActive(false);
        }
        if (menu->menuGame) {
            menu->menuGame->SetActive(true);
        }
    }
    // A maximum of 3 gives 2.7, a fill of 0.9, so the bar starts green again.
    playerEnergy = 0.9f * playerEnergyMax;
    if (introCam) {
        introCam->SetActive(false);
    }
    mode = Mode::play;
    if (playerScript) {
        playerScript->PlayerRevive();
    }
    EnemiesRestart();
    UpdateUI();
    EnergyPulse();
}

// ---- heads-up display ----------------------------------------------------------------

void Raravedu::UpdateUI() {
    // Computed before the menu check, so ballsAvailable stays current even without a menu.
    ballsAvailable = totalBalls - ballsOut;
    if (!menu) {
        return;
    }
    SetText(menu->textEnemies, Str("Knocked out \n", deadEnemies, " of ", totalEnemies));
    SetText(menu->textBalls, Str("x ", ballsAvailable));
    SetText(menu->textTime, Str(minutes, ":", TwoDigits(seconds)));
    if (menu->imageTime) {
        // With 45 of 180 s used the bar is filled to 0.75. A total of 0 counts as used up, which
        // avoids a division by zero, and the clamp keeps the bar empty once play runs past the
        // total.
        const float used = totalSeconds > 0
                               ? static_cast<float>(secondsUsed) / static_cast<float>(totalSeconds)
                               : 1.0f;
        menu->imageTime->fillAmount = math::Clamp01(1 - used);
    }
    if (menu->energyBar) {
        const float fill =
            playerEnergyMax > 0 ? math::Clamp01(playerEnergy / playerEnergyMax) : 0.0f;
        menu->energyBar->fillAmount = fill;
        // The limits lie just above one and two thirds: with a maximum of 3, 1 left (0.333) is
        // red, 2 left (0.667) is yellow and 3 is green.
        menu->energyBar->color = fill < 0.34f   ? kEnergyRed
                                 : fill < 0.67f ? kEnergyYellow
                                                : kEnergyFull;
    }
}

// ---- coins, gifts, skins and developer keys ---------------------------------------------

void Raravedu::GetCoins(int n) {
    SavedProgress::GetCoins(n);
    if (menu) {
        menu->UpdateCoins();
    }
}

void Raravedu::UseCoins(int n) {
    SavedProgress::UseCoins(n);
    if (menu) {
        menu->UpdateCoins();
    }
}

void Raravedu::RewardGiftClaim(int num) {
    SavedProgress::RewardGiftClaim(num);
}

void Raravedu::SetPlayerSkin(int num) {
    SavedProgress::SetPlayerSkin(num);
}

void Raravedu::ShowInGameAds() {
    Log("<CTRL> ShowInGameAds!?? ");
    if (SuperADs* ads = SuperADs::Find()) {
        ads->ShowIntertitialInGame();
    }
}

void Raravedu::CheatAll() {
    SavedProgress::DeveloperUnlockAll(*ballsInfo, *mapsInfo);
    Log("<b><CHEAT-CODE> Free all maps and balls!</b>");
}

// ---- tutorial --------------------------------------------------------------------------

Sequence Raravedu::TutorialControl() {
    tutorial = true;
    if (sound && soundTutor) {
        sound->PlayOneShot(soundTutor);
    }
    if (menu) {
        menu->FadeOut();
    }
    co_await Wait(0.1f);
    if (menu) {
        menu->MenuTutorial();
    }
    // Waits in short steps until calls of TutorialNextStep from outside this sequence have raised
    // tutorStep to 4; the last text is then shown from here 4 s later.
    while (tutorStep < 4) {
        co_await Wait(0.1f);
    }
    co_await Wait(4.0f);
    if (sound && soundTutor) {
        sound->PlayOneShot(soundTutor);
    }
    TutorialNextStep();
    co_await Wait(4.0f);
    TutorEnd();
}

void Raravedu::TutorialNextStep() {
    // s is the step to show and the text's index, while tutorStep already names the next: a call
    // that finds 2 shows text 2 and leaves 3. It advances even without a menu, so the wait in
    // TutorialControl can still end.
    const int s = tutorStep++;
    if (s >= 5 || !menu) {
        return;
    }
    if (menu->textTutorial) {
        menu->textTutorial->text = TextManager::GetText(kTutorialTexts[static_cast<size_t>(s)]);
        // The text grows back into view by its own scale animation.
        menu->textTutorial->transform()->SetLocalScale(Vec3(0));
    }
    if (s == 2) {
        if (menu->textTutorialDummies) {
            menu->textTutorialDummies->gameObject()->SetActive(true);
            menu->textTutorialDummies->text = "Knocked out 0 of 3";
        }
        if (tutorWall1) {
            if (auto* a = tutorWall1->GetComponent<Animator>()) {
                a->SetEnabled(true);
            }
        }
    } else if (s == 3 && menu->textTutorialDummies) {
        menu->textTutorialDummies->gameObject()->SetActive(false);
    }
}

void Raravedu::TutorDummyHit() {
    ++tutorDummies;
    if (menu) {
        SetText(menu->textTutorialDummies, Str("Knocked out ", tutorDummies, " of 3"));
    }
    // The third hit moves the tutorial on; if that call shows step 3, it also hides this counter.
    if (tutorDummies > 2) {
        TutorialNextStep();
    }
}

// Ends the tutorial like a won match, but without counting enemies and with the confetti at once.
void Raravedu::TutorEnd() {
    mode = Mode::finished;
    if (menu) {
        menu->MenuFinished();
    }
    if (playerScript) {
        playerScript->Won();
    }
}

}  // namespace rv
