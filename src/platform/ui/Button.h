// A pressable element. A click is a release over the button after a press
// that began on it; sliding off and releasing elsewhere cancels. The target
// graphic (by default the Image or other graphic on the same object) is
// tinted normal / pressed / disabled, fading over fadeDuration seconds of
// unscaled time (so menus still react while the game is paused). The button
// takes touches over at least minTouchSizeDp × minTouchSizeDp density-
// independent pixels (Screen::Dpi() / 160 pixels each) around its centre,
// even when it is drawn smaller.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiBehaviour.h"

#include <functional>
#include <vector>

namespace rv {

class Button : public UiBehaviour, public PointerHandler {
public:
    Button() : UiBehaviour(UiKind::Button) {}
    PointerHandler* pointerHandler() override { return this; }

    bool interactable = true;
    Ref<Graphic> targetGraphic;  // none: the first graphic on this object
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;
    float minTouchSizeDp = 48;

    // Returns an id for RemoveListener.
    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    void RemoveAllListeners();
    [[nodiscard]] size_t listenerCount() const { return listeners_.size(); }
    // Calls the listeners as a tap would (when active and interactable).
    void Click();

    [[nodiscard]] bool pressed() const { return !presses_.empty(); }
    // Interactable here and in every canvas group above (as of the latest layout).
    [[nodiscard]] bool IsInteractable() const { return interactable && groupsAllow_; }

    // PointerHandler
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerMove(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerCancel(const PointerEvent& e) override;
    [[nodiscard]] UiRect HitArea(const UiRect& rect, float pixelsPerDp) const override;
    // Takes touches while enabled and its target graphic (if any) is drawn.
    [[nodiscard]] bool Catches() const override;
    [[nodiscard]] bool AcceptsPointer() const override { return IsInteractable(); }

    void OnDisable() override;

private:
    friend class UiSystem;
    struct Press {
        int fingerId;
        bool inside;
    };
    // Per frame from the interface: group state and the tint fade.
    void UpdateState(bool groupsAllow, float unscaledDelta);
    [[nodiscard]] Graphic* Target() const;
    [[nodiscard]] Press* Find(int fingerId);

    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListenerId_ = 1;
    std::vector<Press> presses_;
    bool groupsAllow_ = true;
    Color currentTint_{1, 1, 1, 1};
    Color fadeFrom_{1, 1, 1, 1}, fadeGoal_{1, 1, 1, 1};
    float fadeElapsed_ = 0;
    bool tintStarted_ = false;
};

}  // namespace rv
