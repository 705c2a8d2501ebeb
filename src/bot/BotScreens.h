// Which button of the match screens the bot presses, read from what the
// screens show: the start button of the intro, continue on the pause panel,
// the next button of the finished panel or its bonus (claimed by video when
// wanted, else declined), on the gift panel the open button of an unlocked
// gift, the speed-up when a video is wanted, else its way on, revive or skip
// when offered and wanted, else retry on the lose panel, the comeback prize
// (claimed when a video is wanted) and the way back from a store panel. A
// button counts only when it is shown, can be pressed and nothing drawn over
// it takes the touch at its centre.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/GameObject.h"

#include <string_view>

namespace rv {

class Button;
class RaraveduMenu;
class Scene;

// What a tap on the store panels does for the bot's errands (BotShopper).
enum class ShopTap {
    None,
    Enter,
    Page,
    Buy,
    Upgrade,
    Cash,
    Map,
    Claim,
    Wear,
    Scroll,
    About,
    Privacy
};

struct ScreenChoice {
    Button* button = nullptr;
    Vec2 at{0};          // the tap point, screen pixels
    bool swipe = false;  // a drag from `at` to `swipeTo` instead of a tap
    Vec2 swipeTo{0};
    bool revive = false;
    bool skip = false;
    bool retry = false;
    bool video = false;  // asks for a rewarded video
    ShopTap shop = ShopTap::None;
    int price = 0;  // what a Buy or Upgrade tap pays, as its label says
};

class BotScreens {
public:
    // The button to press now, or none. `takeRevive` and `takeSkip` say
    // whether a revive or a skip on offer is wanted (a revive first);
    // `takeVideo` claims the bonus, the comeback prize and a gift's speed-up
    // by video; `openGifts` opens an unlocked gift by video.
    [[nodiscard]] static ScreenChoice Choose(RaraveduMenu& menu, bool takeRevive,
                                             bool takeSkip = false, bool takeVideo = false,
                                             bool openGifts = false);
    // The close button of a full-screen ad, once it shows.
    [[nodiscard]] static ScreenChoice AdClose(Scene& scene);
    // Whether the button is on screen and enabled.
    [[nodiscard]] static bool Showing(const Button* button);
    // The button's tap point when it can be pressed by a tap there now.
    [[nodiscard]] static bool Pressable(Button* button, Vec2& at);
    // The pause panel's restart button (a map that goes nowhere).
    [[nodiscard]] static ScreenChoice Restart(RaraveduMenu& menu);
    // The HUD's pause button.
    [[nodiscard]] static ScreenChoice Pause(RaraveduMenu& menu);
    // The button when it can be pressed now, else none.
    [[nodiscard]] static ScreenChoice Pick(Button* button);
    // The first pressable button of a shown panel named (or captioned) so.
    [[nodiscard]] static Button* Find(const Ref<GameObject>& panel, std::string_view name);
};

}  // namespace rv
