#include "menus/RaraveduMenu.h"

#include "match/Raravedu.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progress/GameManager.h"
#include "progress/Maps.h"
#include "progress/PrefKeys.h"
#include "progress/SavedProgress.h"

namespace rv {

void RaraveduMenu::Show(const Ref<GameObject>& panel, bool on) {
    if (panel) {
        panel->SetActive(on);
    }
}

void RaraveduMenu::Awake() {
    control = gameObject()->scene()->FindObjectOfType<Raravedu>();
    if (textEnemies) {
        textEnemiesAnimator = textEnemies->gameObject()->GetComponent<Animator>();
    }
}

void RaraveduMenu::Start() {
    sound = GetComponent<AudioSource>();
    mapIndex = gameObject()->scene()->ActiveBuildIndex();
    if (control) {
        control->currentLevel = mapIndex;
    }
    Prefs().SetInt(keys::kLastMap, mapIndex);
    DisableMenus();
    if (!GameManager::mapsLoaded) {
        GameManager::mapsLoaded = true;
        LoadMapsInfo();
    }
    // The comeback prize check comes with the reward screens.
}

void RaraveduMenu::DisableMenus() {
    for (const Ref<GameObject>* panel : {&menuFinished, &menuPause, &menuGame, &menuLose,
                                         &menuIntro, &menuCoins, &menuTutorial, &menuAdsCount}) {
        Show(*panel, false);
    }
}

void RaraveduMenu::MenuIntro() {
    DisableMenus();
    FadeOut();
    StartSequence(MenuIntroTime());
}

Sequence RaraveduMenu::MenuIntroTime() {
    // Shown after this frame, so the start-up reset of the panels comes first.
    co_await EndOfFrame();
    if (textVersion) {
        textVersion->text = version + "N";  // no ad component: no A/B value
    }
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
    DisableMenus();
    Show(menuGame, true);
    if (control) {
        control->StartGame();
    }
}

void RaraveduMenu::MenuFinished() {
    // The score count, stars and coin award come with the match screens.
    Show(menuAdsCount, false);
    Show(menuLose, false);
    Show(menuGame, false);
    Show(menuTutorial, false);
    if (textEndTitle) {
        textEndTitle->text = Str("Level ", mapIndex, "\nFinished!");
    }
    UpdateCoins();
    Show(menuFinished, true);
    Show(menuCoins, true);
}

std::string RaraveduMenu::LoseTitle(int type) {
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
    // The revive and skip offers come with the match screens; retry reloads.
    Show(menuAdsCount, false);
    Show(menuTutorial, false);
    if (textLoseTitle) {
        textLoseTitle->text = LoseTitle(type);
    }
    UpdateCoins();
    Show(menuFinished, false);
    Show(menuLose, true);
    Show(menuCoins, true);
}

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

void RaraveduMenu::FadeOut() {
    Show(fadeOut, true);
}

void RaraveduMenu::UpdateCoins() {
    if (textCoins) {
        textCoins->text = std::to_string(GameManager::coins);
    }
}

void RaraveduMenu::ReceiveCoins(int /*num*/) {}

void RaraveduMenu::ButtonShoot() {
    if (control) {
        control->ButtonShoot();
    }
}

void RaraveduMenu::ButtonReload() {
    Time::SetTimeScale(1);
    gameObject()->scene()->LoadScene(mapIndex);
}

void RaraveduMenu::ButtonNextMap() {
    Scene* scene = gameObject()->scene();
    ++mapIndex;
    if (mapIndex > scene->SceneCountInBuildSettings() - 1) {
        mapIndex = 1;  // after the final map, play starts again at the tutorial
    }
    scene->LoadScene(mapIndex);
}

void RaraveduMenu::SaveMapsInfo() {
    SavedProgress::SaveMapsInfo(Maps::Shared());
}

void RaraveduMenu::LoadMapsInfo() {
    SavedProgress::LoadMapsInfo(Maps::Shared());
}

}  // namespace rv
