// The screen controller of a map scene: the panels, the heads-up display the
// match controller writes, the overlays and the map progress. This holds the
// parts the match needs now (the intro with its start button, the HUD, the
// tap marker, the flashes, a plain finished and lose panel, reloads and the
// map progress); the finished panel's score count, the lose panel's offers
// and the store panels come with the match screens.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

#include <string>

namespace rv {

class Animator;
class AudioSource;
class Image;
class Raravedu;
class Text;

class RaraveduMenu : public Component {
public:
    std::string version = "v 1.2.";
    Ref<Raravedu> control;
    Ref<AudioSource> sound;
    int mapIndex = 0;
    Ref<GameObject> menuGame;
    Ref<GameObject> menuPause;
    Ref<GameObject> menuFinished;
    Ref<GameObject> menuLose;
    Ref<GameObject> menuIntro;
    Ref<GameObject> menuCoins;
    Ref<GameObject> menuTutorial;
    Ref<GameObject> menuAdsCount;
    Ref<GameObject> fadeOut;
    Ref<GameObject> playerHitFade;
    Ref<GameObject> playerEnergyFade;
    Ref<GameObject> shootPointUI;
    Ref<Image> aimUI;
    Ref<Image> shootUI;
    Ref<Image> joystick;
    Ref<Image> joystickBack;
    Ref<Text> textEnemies;
    Ref<Animator> textEnemiesAnimator;
    Ref<Text> textTime;
    Ref<Text> textBalls;
    Ref<Text> textCoins;
    Ref<Image> imageTime;
    Ref<Image> energyBar;
    Ref<Animator> energyAnim;
    Ref<Text> textEndTitle;
    Ref<Text> textLoseTitle;
    Ref<Text> textIntroTitle;
    Ref<Text> textIntroText;
    Ref<Text> textVersion;
    Ref<Text> textTutorial;
    Ref<Text> textTutorialDummies;
    Ref<Text> textAdsCount;
    Ref<Image> imageAdsCount;

    void Awake() override;
    void Start() override;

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
    // The flying-coin animation comes with the reward screens.
    void ReceiveCoins(int num);
    void ButtonShoot();
    void ButtonReload();
    void ButtonNextMap();
    void SaveMapsInfo();
    void LoadMapsInfo();
    void DisableMenus();

    // Lose panel title for a lose reason (1 balls, 2 time, anything else knocked out).
    [[nodiscard]] static std::string LoseTitle(int type);

private:
    static void Show(const Ref<GameObject>& panel, bool on);
    Sequence MenuIntroTime();
    Sequence ShootPointTime();
};

}  // namespace rv
