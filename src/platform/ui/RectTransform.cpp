/*
 * Computes an element's rectangle from its anchors, pivot and size, and converts between layout
 * and screen space. Place is the layout step: PlacementFor picks the placement, AnchorCorners and
 * RectAt do the arithmetic, and FitFactor and ShiftInside shrink and move the result when
 * shrinkToFit is set. Place returns its result without storing it. The screen functions instead
 * read the stored results of the latest layout, so they are only as current as that layout.
 */
#include "platform/ui/RectTransform.h"

#include "platform/scene/GameObject.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace rv {

void RectTransform::Stretch(float inset) {
    anchorMin = Vec2(0);
    anchorMax = Vec2(1);
    // Across the full anchor span, a negative sizeDelta is a margin: in a parent 400 wide at scale
    // 1, inset 10 gives a width of 380, from 10 to 390 with a centred pivot.
    sizeDelta = Vec2(-2 * inset);
    anchoredPosition = Vec2(0);
}

namespace {
bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
}  // namespace

RectPlacement RectTransform::PlacementFor(const UiRect& parent) const {
    // A square parent keeps the main placement.
    if (landscape && parent.width > parent.height) {
        return *landscape;
    }
    return {anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition};
}

namespace {

// Anchor corners of a placement inside `parent`, layout pixels.
void AnchorCorners(const RectPlacement& p, const UiRect& parent, Vec2& aMin, Vec2& aMax) {
    const Vec2 pMin(parent.x, parent.y);
    const Vec2 pSize(parent.width, parent.height);
    aMin = pMin + p.anchorMin * pSize;
    aMax = pMin + p.anchorMax * pSize;
}

// The anchor corners are already layout pixels, so only sizeDelta and anchoredPosition are scaled.
// With both anchors at 100, pivot 0.5, sizeDelta 50, position 10 and scale 2, the size is 100, the
// pivot point 120 and the rect runs from 70 to 170.
UiRect RectAt(const RectPlacement& p, Vec2 aMin, Vec2 aMax, float scale) {
    const Vec2 size = (aMax - aMin) + p.sizeDelta * scale;
    const Vec2 pivotPoint = aMin + (aMax - aMin) * p.pivot + p.anchoredPosition * scale;
    const Vec2 min = pivotPoint - size * p.pivot;
    return {min.x, min.y, size.x, size.y};
}

// The largest factor (at most 1) by which the units along one axis may be
// scaled so that span + delta × scale × factor fits `room`.
float FitFactor(float span, float delta, float scale, float room) {
    // Only the delta part shrinks, as the span comes from the parent. Span 100 and delta 400 at
    // scale 1 need 500; in a room of 300 the factor is (300 - 100) / 400 = 0.5.
    const float designed = span + delta * scale;
    if (designed <= room || delta <= 0 || span >= room) {
        return 1;  // fits, or smaller units would not make it fit
    }
    constexpr float kSmallest = 0.05f;  // a nonsensical parent still shows something
    return std::max(kSmallest, (room - span) / (delta * scale));
}

// Moves `r` along one axis so that it lies inside [lo, hi] where it can.
float ShiftInside(float start, float length, float lo, float hi) {
    if (start + length > hi) {
        start = hi - length;
    }
    // Applied last, so the low edge wins when the length exceeds the range and the excess hangs
    // over `hi`.
    return std::max(start, lo);
}

}  // namespace

UiRect RectTransform::ComputeRect(const UiRect& parent, float scale) const {
    return Place(parent, parent, scale).rect;
}

PlacedRect RectTransform::Place(const UiRect& parent, const UiRect& bounds, float scale) const {
    const RectPlacement p = PlacementFor(parent);
    PlacedRect out;
    out.scale = scale;
    out.landscape = landscape && parent.width > parent.height;
    if (!Finite(p.anchorMin) || !Finite(p.anchorMax) || !Finite(p.pivot) || !Finite(p.sizeDelta) ||
        !Finite(p.anchoredPosition)) {
        // Layout runs every frame, so the flag limits this to one warning per element; it is
        // mutable because Place is const.
        if (!warnedNotFinite_) {
            warnedNotFinite_ = true;
            LogWarning("UI: element '", gameObject() ? gameObject()->name() : "?",
                       "' has a position, size, anchor or pivot that is not a number; it fills "
                       "its parent instead");
        }
        out.rect = parent;
        out.anchorReference = Vec2(parent.x + parent.width * 0.5f, parent.y + parent.height * 0.5f);
        return out;
    }
    Vec2 aMin, aMax;
    AnchorCorners(p, parent, aMin, aMax);
    out.pivot = p.pivot;
    out.anchorReference = aMin + (aMax - aMin) * p.pivot;
    out.rect = RectAt(p, aMin, aMax, scale);
    if (!shrinkToFit) {
        return out;
    }
    const Vec2 span = aMax - aMin;
    // The smaller factor serves both axes, so the branch shrinks without changing its proportions
    // between units.
    const float factor = std::min(FitFactor(span.x, p.sizeDelta.x, scale, bounds.width),
                                  FitFactor(span.y, p.sizeDelta.y, scale, bounds.height));
    if (factor < 1) {
        out.scale = scale * factor;
        out.rect = RectAt(p, aMin, aMax, out.scale);
    }
    // Runs even when nothing shrank: an element that is small enough but hangs over an edge is
    // still moved inside.
    out.rect.x = ShiftInside(out.rect.x, out.rect.width, bounds.x, bounds.x + bounds.width);
    out.rect.y = ShiftInside(out.rect.y, out.rect.height, bounds.y, bounds.y + bounds.height);
    return out;
}

UiRect TransformBounds(const Mat3& m, const UiRect& r) {
    const Vec2 corners[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    // Starts inverted so that the first corner replaces both. A 10x10 rect turned 45 degrees gets
    // bounds about 14.1 on each side.
    Vec2 lo(1e30f), hi(-1e30f);
    for (const Vec2& c : corners) {
        const Vec3 p = m * Vec3(c, 1.0f);
        lo = glm::min(lo, Vec2(p));
        hi = glm::max(hi, Vec2(p));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Contains(const UiRect& r, Vec2 p) {
    // A negative sizeDelta can make the width or height negative, so the edges are sorted first.
    // Points on an edge count as inside.
    const float x0 = std::min(r.x, r.x + r.width), x1 = std::max(r.x, r.x + r.width);
    const float y0 = std::min(r.y, r.y + r.height), y1 = std::max(r.y, r.y + r.height);
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

UiRect RectTransform::ScreenRect() const {
    return TransformBounds(toScreen_, rect_);
}

Vec2 RectTransform::ScreenPosition() const {
    // Uses the pivot the layout applied, which can differ from `pivot` when the landscape
    // placement was in use.
    const Vec2 local(rect_.x + rect_.width * usedPivot_.x, rect_.y + rect_.height * usedPivot_.y);
    return Vec2(toScreen_ * Vec3(local, 1.0f));
}

void RectTransform::SetScreenPosition(Vec2 screen) {
    Mat3 parentToScreen = parentToScreen_;
    Vec2 reference = anchorReference_;
    float scale = scale_;
    bool useLandscape = usedLandscape_;
    // Hidden elements were not placed by the latest layout; their parent was.
    const Transform* parentTransform = transform() ? transform()->parent() : nullptr;
    const auto* parent =
        parentTransform ? parentTransform->gameObject()->GetComponent<RectTransform>() : nullptr;
    // Stored values from an older pass may describe a parent that has since moved. If the parent
    // was placed in the latest pass, the reference point, scale and orientation are rebuilt from
    // it; otherwise the stored ones have to do.
    const bool stale = !laidOut_ || pass_ != latestPass_;
    if (stale && parent && parent->laidOut_ && parent->pass_ == latestPass_) {
        const RectPlacement p = PlacementFor(parent->rect_);
        Vec2 aMin, aMax;
        AnchorCorners(p, parent->rect_, aMin, aMax);
        parentToScreen = parent->toScreen_;
        reference = aMin + (aMax - aMin) * p.pivot;
        scale = parent->scale_;
        useLandscape = landscape && parent->rect_.width > parent->rect_.height;
    }
    const Vec2 local(glm::inverse(parentToScreen) * Vec3(screen, 1.0f));
    // Undoes RectAt's pivot formula: local 260 with reference 200 and scale 2 gives position 30.
    // Only the position field changes here; `rect_` keeps its old value until the next layout.
    const Vec2 position = (local - reference) / (scale > 0 ? scale : 1.0f);
    // Writes to the placement in use, so the position for the other orientation is kept.
    if (useLandscape && landscape) {
        landscape->anchoredPosition = position;
    } else {
        anchoredPosition = position;
    }
}

}  // namespace rv
