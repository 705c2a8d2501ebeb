#include "services/LoadStart.h"

#include "platform/core/Log.h"
#include "platform/publisher/PublisherSdk.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "progress/PrefKeys.h"

namespace rv {

void LoadStart::Awake() {
    PublisherSdk* sdk = PublisherSdk::Api();
    if (!sdk) {
        LogError("<START> no publisher SDK in this run; staying on the loader");
        return;
    }
    Ref<LoadStart> self = this;
    sdk->AddReadyListener([self] {
        if (self) {
            self->OnReady();
        }
    });
    sdk->Initialize();
}

void LoadStart::OnReady() {
    Log("<START> Publisher SDK ready");
    const PublisherSdk* sdk = PublisherSdk::Api();
    Log("<START> InterstitialsTimer: ", sdk->GetRemoteInt("InterstitialsTimer", 20));
    Log("<START> InterstitialsLevels: ", sdk->GetRemoteInt("InterstitialsLevels", 1));
    ready_ = true;
    if (!waitForIntro) {
        StartPlaying();
    }
}

void LoadStart::IntroDone() {
    waitForIntro = false;
    if (ready_) {
        StartPlaying();
    }
}

void LoadStart::StartPlaying() {
    // Ready and the intro's end may both arrive; the map opens once.
    if (started_) {
        return;
    }
    started_ = true;
    lastMap = Prefs().GetInt(keys::kLastMap, keys::kLastMapDefault);
    Log("<START> LastMap: ", lastMap);
    Log("<START> Load last map: ", lastMap);
    Scene* scene = gameObject()->scene();
    // A stored map the build no longer has (an older or newer install) opens
    // the first map instead of leaving the player on the loader.
    if (lastMap < 1 || lastMap >= scene->SceneCountInBuildSettings()) {
        LogWarning("<START> LastMap ", lastMap, " is not a map of this build (",
                   scene->SceneCountInBuildSettings(), " scenes); loading 1");
        lastMap = 1;
    }
    scene->LoadScene(lastMap);
}

}  // namespace rv
