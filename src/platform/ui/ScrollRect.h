// A scroll view: the element's rect is the window, `content` (a child) is
// what moves behind it. Put a RectMask on the same object so the content
// draws and takes touches only inside the window. The content is expected
// anchored to the window's top-left corner with its pivot there (a list
// grows downwards and to the right); its anchoredPosition is the scroll
// offset in canvas units: y from 0 (top shown) up to ScrollRange().y,
// x from 0 (left edge shown) down to -ScrollRange().x.
//
// A finger drags the content (also when it pressed a button inside: past a
// tap's travel the button lets go and the view takes the finger); let go,
// it glides on and slows by `decelerationRate` per second. The mouse
// wheel scrolls `scrollSensitivity` units a notch. The offset never leaves
// the range: a glide that reaches an end stops there. Times are unscaled,
// so a paused game still scrolls.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBehaviour.h"

namespace rv {

class ScrollRect : public UiBehaviour, public PointerHandler {
public:
    ScrollRect() : UiBehaviour(UiKind::Handler) {}
    PointerHandler* pointerHandler() override { return this; }

    Ref<RectTransform> content;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // fraction of the speed left after a second
    float scrollSensitivity = 120;    // canvas units per wheel notch

    // How far the content can move each way (canvas units, from the latest
    // layout); 0 where it fits the window.
    [[nodiscard]] Vec2 ScrollRange() const;
    // The content's offset (its anchoredPosition).
    [[nodiscard]] Vec2 Offset() const;
    // Moves the content to `offset`, kept inside the range; stops a glide.
    void SetOffset(Vec2 offset);
    // Canvas units per second while gliding.
    [[nodiscard]] Vec2 velocity() const { return velocity_; }
    [[nodiscard]] bool dragging() const { return finger_ >= 0; }

    void Update() override;
    void OnDisable() override;

    // PointerHandler
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerMove(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerCancel(const PointerEvent& e) override;
    [[nodiscard]] bool TakesDrags() const override { return true; }
    [[nodiscard]] bool TakesScroll() const override { return true; }
    void OnScroll(Vec2 notches) override;

private:
    // Moves by `delta` canvas units along the enabled axes; false on an axis
    // that hit an end (its glide stops).
    void MoveBy(Vec2 delta);
    [[nodiscard]] Vec2 Clamp(Vec2 offset) const;
    [[nodiscard]] float UnitsPerPixel() const;
    void Release();

    int finger_ = -1;
    Vec2 lastPosition_{0};
    Vec2 velocity_{0};
    double lastMoveAt_ = 0;
};

}  // namespace rv
