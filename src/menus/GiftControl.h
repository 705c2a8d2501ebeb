// The gift panel after a won map: a lock picture fills towards the gift now
// being filled ("GiftLevel", "GiftPercent"), by giftPercentAdd per showing
// at addUi per second. At 100 % the gift unlocks (a skin), to be opened by a
// rewarded video or left for the skin panel; short of it a video can speed
// the filling up. Every way on loads the next map. Lives on the panel's own
// object and starts each time the panel is shown.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiSprite.h"

#include <vector>

namespace rv {

class AudioSource;
class Image;
class RaraveduMenu;
class Text;

class GiftControl : public Component {
public:
    Ref<RaraveduMenu> menu;
    bool onlyContinue = false;
    int giftLevel = 1;
    float giftPercent = 0;
    float giftPercentAdd = 0.2f;
    float percentTarget = 0;
    float addUi = 0.025f;  // progress per second
    Ref<Text> textPercent;
    Ref<Image> giftImage;
    Ref<Image> lockImage;
    Ref<GameObject> imageRaysWon;
    Ref<GameObject> buttonOpenGift;
    Ref<GameObject> buttonLoseGift;
    Ref<GameObject> buttonAccelerate;
    Ref<GameObject> buttonNoThanks;
    Ref<GameObject> buttonContinue;
    AudioClipRef soundCount;
    AudioClipRef soundUnlock;
    AudioClipRef soundLocked;
    Ref<AudioSource> sound;
    // Gift g's picture at index g; index 0 is never shown.
    std::vector<UiSprite> giftImages;
    int giftReveived = 0;

    void OnEnable() override;

    void ButtonAccelerateGift();
    void RewardAccelerateGift();
    void ButtonGiftClaim();
    void ShowContinueButton();
    void ButtonNoThanks();
    void ButtonLoseGift();
    void ButtonContinue();
    void ButtonUseIt();
    void ButtonSkipIt();

    // The number of gifts there are to fill.
    [[nodiscard]] int GiftCount() const { return static_cast<int>(giftImages.size()) - 1; }
    // "GiftLevel" and "GiftPercent" as stored, brought into range (logged):
    // a level below 1 reads 1, a percent outside 0 to 1 the nearer end.
    [[nodiscard]] static int StoredLevel();
    [[nodiscard]] static float StoredPercent();

private:
    Sequence ShowMenu();
    // The two video buttons can be pressed exactly while a video is ready.
    void RefreshVideoButtons();
    void ShowProgress();
    void Play(const AudioClipRef& clip);
    void NextMap();

    SequenceId showing_ = 0;
    bool accelerated_ = false;  // one speed-up per showing
};

}  // namespace rv
