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
//
// Two helps for layouts that must work in portrait and landscape:
// - `landscape`: a second placement used while the parent is wider than tall
//   (a two-column arrangement, a panel moved to the side);
// - `shrinkToFit`: when the element would not fit inside its parent and the
//   canvas's safe area, it and its whole branch are laid out at a smaller
//   scale (sizes, positions, fonts alike) and moved inside; never enlarged.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UiBehaviour.h"
#include "platform/ui/UiDrawList.h"

#include <cstdint>
#include <optional>

namespace rv {

// One way of placing an element in its parent, in the terms above.
struct RectPlacement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{0, 0};
};

// Where the layout put an element: its rectangle (layout pixels), the scale
// its branch is laid out at, and the pivot and anchor point it used.
struct PlacedRect {
    UiRect rect{};
    float scale = 1;
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchorReference{0};  // pivot point for a zero anchoredPosition
    bool landscape = false;
};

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
    // Replaces the five fields above while the parent is wider than tall.
    std::optional<RectPlacement> landscape;
    // Shrinks the branch (never grows it) to fit the parent and the safe area.
    bool shrinkToFit = false;

    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent, inset by `inset` canvas units on every side.
    void Stretch(float inset = 0);
    void SetSize(Vec2 size) { sizeDelta = size; }

    // The rectangle in layout pixels for a parent rectangle and canvas scale
    // (the placement the parent's shape selects; no shrinking).
    [[nodiscard]] UiRect ComputeRect(const UiRect& parent, float scale) const;
    // The full layout step: placement, shrinking inside `bounds` (the part of
    // the parent that is safe to use) when shrinkToFit is set.
    [[nodiscard]] PlacedRect Place(const UiRect& parent, const UiRect& bounds, float scale) const;
    // The placement used inside a parent of this shape.
    [[nodiscard]] RectPlacement PlacementFor(const UiRect& parent) const;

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
    // Screen pixels per canvas unit it was laid out at (the canvas's scale,
    // lower inside a branch that shrank to fit).
    [[nodiscard]] float canvasScale() const { return scale_; }
    // The latest layout used the landscape placement.
    [[nodiscard]] bool usedLandscape() const { return usedLandscape_; }

private:
    friend class UiSystem;
    UiRect rect_{};
    Mat3 toScreen_{1};
    Mat3 parentToScreen_{1};
    Vec2 anchorReference_{0};  // pivot point for a zero anchoredPosition, layout pixels
    float scale_ = 1;
    bool laidOut_ = false;
    bool usedLandscape_ = false;
    Vec2 usedPivot_{0.5f, 0.5f};
    mutable bool warnedNotFinite_ = false;
    uint64_t pass_ = 0;  // layout pass that last placed this element
    static inline uint64_t latestPass_ = 0;
};

// Corners of `r` mapped by `m` and bounded again.
[[nodiscard]] UiRect TransformBounds(const Mat3& m, const UiRect& r);
[[nodiscard]] bool Contains(const UiRect& r, Vec2 p);

}  // namespace rv
