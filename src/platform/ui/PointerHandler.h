// What a component implements to take touches from the interface (buttons,
// the joystick). The interface sends a press to the nearest handler above the
// top-most element under the finger and keeps sending that finger's moves and
// release to it, wherever the finger goes. Positions are screen pixels.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UiDrawList.h"

namespace rv {

struct PointerEvent {
    int fingerId = 0;
    Vec2 position{0};
    Vec2 pressPosition{0};
    bool inside = true;  // the finger is over the handler that took the press
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerMove(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    // The touch was cancelled or the handler lost it; no click follows.
    virtual void OnPointerCancel(const PointerEvent&) {}

    // The area that takes touches, in layout pixels, given the element's rect
    // and how many layout pixels make one density-independent pixel.
    [[nodiscard]] virtual UiRect HitArea(const UiRect& rect, float /*pixelsPerDp*/) const {
        return rect;
    }
    // Whether the handler's area takes touches at all right now.
    [[nodiscard]] virtual bool Catches() const { return true; }
    // False: presses still land on the interface but do nothing.
    [[nodiscard]] virtual bool AcceptsPointer() const { return true; }
    // True: a new press by this finger is not taken and goes to the world.
    [[nodiscard]] virtual bool PassesThrough(int /*fingerId*/) const { return false; }

    // True for a handler that drags its children (a scroll view): a finger
    // that pressed a child handler and then moves further than a tap is
    // taken from that child (cancelled, no click) and handed to this one,
    // starting with OnPointerDown at the press position.
    [[nodiscard]] virtual bool TakesDrags() const { return false; }
    // The mouse wheel over the handler or one of its children, in notches.
    [[nodiscard]] virtual bool TakesScroll() const { return false; }
    virtual void OnScroll(Vec2 /*notches*/) {}
};

}  // namespace rv
