// Where an interface element sits inside its parent's rectangle, the way
// mainstream engines describe it. Anchors and pivot are fractions of the
// parent's rectangle and of the element's own (0,0 bottom-left, 1,1
// top-right); sizeDelta and anchoredPosition are canvas units (reference
// pixels), which the canvas scales to screen pixels:
//   anchor corners = parent.min + anchorMin/Max * parent.size
//   size           = anchor span + sizeDelta
//   pivot point    = anchor span at `pivot` + anchoredPosition
// Scale and rotation about Z come from the object's Transform (local scale,
// local rotation) and act about the pivot, on children too. The fields are
// plain so animations can drive them; the interface lays everything out again
// every frame. An object without a RectTransform fills its parent.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UiBehaviour.h"
#include "platform/ui/UiDrawList.h"

#include <cstdint>

namespace rv {

class RectTransform : public UiBehaviour {
public:
    RectTransform() : UiBehaviour(UiKind::Rect) {}

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{0, 0};
    // A direct child of a canvas normally stays inside the safe area; this one
    // covers the whole screen (backgrounds, fades).
    bool ignoreSafeArea = false;

    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent, inset by `inset` canvas units on every side.
    void Stretch(float inset = 0);
    void SetSize(Vec2 size) { sizeDelta = size; }

    // The rectangle in layout pixels for a parent rectangle and canvas scale.
    [[nodiscard]] UiRect ComputeRect(const UiRect& parent, float scale) const;

    // Results of the latest layout (zero before the first one).
    [[nodiscard]] const UiRect& rect() const { return rect_; }
    [[nodiscard]] const Mat3& layoutToScreen() const { return toScreen_; }
    // Screen-space bounds of the element after its scale and rotation.
    [[nodiscard]] UiRect ScreenRect() const;
    // The pivot on screen, in pixels.
    [[nodiscard]] Vec2 ScreenPosition() const;
    // Moves anchoredPosition so that the pivot lands on `screen` (pixels).
    // Works for a hidden element too, as long as its parent element was laid out.
    void SetScreenPosition(Vec2 screen);
    [[nodiscard]] bool laidOut() const { return laidOut_; }
    // Screen pixels per canvas unit of the canvas it was laid out in.
    [[nodiscard]] float canvasScale() const { return scale_; }

private:
    friend class UiSystem;
    UiRect rect_{};
    Mat3 toScreen_{1};
    Mat3 parentToScreen_{1};
    Vec2 anchorReference_{0};  // pivot point for a zero anchoredPosition, layout pixels
    float scale_ = 1;
    bool laidOut_ = false;
    mutable bool warnedNotFinite_ = false;
    uint64_t pass_ = 0;  // layout pass that last placed this element
    static inline uint64_t latestPass_ = 0;
};

// Corners of `r` mapped by `m` and bounded again.
[[nodiscard]] UiRect TransformBounds(const Mat3& m, const UiRect& r);
[[nodiscard]] bool Contains(const UiRect& r, Vec2 p);

}  // namespace rv
