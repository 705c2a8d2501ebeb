// The referee of one dodgeball match; exactly one per map scene. It owns the
// match state, the counters, the clock, the player's energy and hit
// cooldown, the held ball and the throw, the in-play interstitial countdown
// and the heads-up texts, and says when the match is won or lost.
//
// Timers run on scaled frame time (a paused game holds them). A throw is a
// tap: a world touch that leaves the stick within its 0.1 dead zone and is
// released within touchTimeShoot seconds. The throw winds up for 0.2 s and
// aims along the main camera's ray through the pointer at the end of it.
// One held ball is thrown, and counted, once: requests during the wind-up
// (a second tap, the automatic throw) are ignored.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class AnalyticsCentral;
class AudioSource;
class Balls;
class CameraBullet;
class CameraControl;
class Joystick;
class Maps;
class PlayerRaravedu;
class PoolingCentral;
class RaraveduBall;
class RaraveduIA;
class RaraveduMenu;
class Rigidbody;

class Raravedu : public Component {
public:
    enum class Mode { play = 0, finished = 1, menu = 2, lose = 3, intro = 4, dead = 5 };

    // The build index of the tutorial map.
    static constexpr int kTutorialIndex = 1;
    // What the skill levels give in play (1 to 10): the walking speed in
    // metres a second, the throw's forward force, and the share of a hit's
    // energy loss the player takes.
    [[nodiscard]] static float WalkSpeedAt(int speedLevel) {
        return 9 + 0.5f * static_cast<float>(speedLevel - 1);
    }
    [[nodiscard]] static float ThrowForceAt(int forceLevel) {
        return 25 + static_cast<float>(forceLevel - 1);
    }
    [[nodiscard]] static float HitResistAt(int forceLevel) {
        return static_cast<float>(forceLevel - 1) / 10.0f;
    }
    // The tutorial's instructions by step; each is also its localisation key.
    static constexpr std::array<std::string_view, 5> kTutorialTexts = {
        "WALK NEAR THE BALL TO PICK IT UP", "HOLDING A BALL TAP THE SCREEN TO THROW IT",
        "TRY TO KNOCK OUT ALL DUMMIES", "VERY GOOD! ", "You ARE READY TO PLAY! "};

    Mode mode = Mode::play;
    float playerEnergy = 3;
    float playerEnergyMax = 3;
    bool createBall = false;  // the shoot button spawns a fresh ball instead
    bool autoShoot = true;    // a held ball goes once shootMinTime runs out and no touch is down
    float shootMinTime = 0.1f;
    float shootMinTimeDefault = 0.1f;
    Ref<CameraControl> cameraControl;
    Ref<PlayerRaravedu> playerScript;
    Ref<RaraveduMenu> menu;
    Ref<Joystick> joystick;
    Ref<CameraBullet> cameraBullet;
    Ref<PoolingCentral> effects;
    Ref<AudioSource> sound;
    Ref<AnalyticsCentral> analyticsCentral;  // may be absent
    Template ballPrefab;                     // used only with createBall
    TransformRef ballPoint;
    Ref<GameObject> currentBall;
    Ref<Rigidbody> rbBall;
    Vec3 ballForce{0, 0, 7};  // launch velocity in the aim ray's frame
    float touchTime = 0;
    float touchTimeShoot = 0.6f;  // the longest touch that still counts as a tap
    Ref<GameObject> touchObj;
    std::vector<Ref<RaraveduIA>> enemies;
    int totalEnemies = 0;
    int deadEnemies = 0;
    std::vector<Ref<RaraveduBall>> balls;
    int ballsAvailable = 0;
    int totalBalls = 0;
    int ballsOut = 0;
    int totalShoots = 0;
    int totalHeadShots = 0;
    int minutes = 1;
    int seconds = 30;
    float miliseconds = 0;
    int totalSeconds = 0;
    int secondsUsed = 0;
    int secondsPlay = 0;
    int minutesPlay = 0;
    Ref<GameObject> introCam;
    Balls* ballsInfo = nullptr;
    Maps* mapsInfo = nullptr;
    bool tutorial = false;
    int tutorStep = 0;
    int tutorDummies = 0;
    Ref<GameObject> tutorWall1;
    AudioClipRef soundTutor;
    float playerHitTimer = 0;  // damage cooldown left
    float playingAdsTimer = 0;
    float playingAdsDelay = 600;
    int adsMinLevel = 3;
    int adsPlayingMinLevel = 5;
    int currentLevel = 0;  // written by the screen controller at its start
    float restAdsTime = 0;
    int adsPlayingMinKills = 0;

    void Awake() override;
    void Start() override;
    void Update() override;

    void StartGame();
    void GetBall(Transform* ball);
    void ShootBall();
    void ButtonShoot();
    void SetBulletCam(Transform* ball);
    void DeadEnemy(GameObject* who);
    void HeadShot();
    void BallOut();
    void PlayerDamage();
    void PlayerEnergy();
    void PlayerRevive();
    void UpdateUI();
    void GetCoins(int n);
    void UseCoins(int n);
    void RewardGiftClaim(int num);
    void SetPlayerSkin(int num);
    void ShowInGameAds();
    void TutorialNextStep();
    void TutorEnd();
    void TutorDummyHit();

    // A throw is winding up: the held ball is already on its way.
    [[nodiscard]] bool shooting() const { return shooting_; }

private:
    void DeveloperKeys();
    void InPlayCountdown();
    void Clock();
    void BallHandling();
    void SetJoystickImages(bool on);
    void CheatAll();
    void Intro();
    void EndOfBalls();
    void EndOfTime();
    void EndOfLife();
    void EnemiesWon();
    void EnemiesRestart();
    void EnergyPulse();
    [[nodiscard]] Vec2 Pointer() const;
    [[nodiscard]] Vec3 AimDirection() const;
    Sequence ShootBallTimed();
    Sequence FinishedTime();
    Sequence DieRagdoll();
    Sequence TutorialControl();

    bool shooting_ = false;
};

}  // namespace rv
