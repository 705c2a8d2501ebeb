#include "platform/ui/RectTransform.h"

#include "platform/scene/GameObject.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace rv {

void RectTransform::Stretch(float inset) {
    anchorMin = Vec2(0);
    anchorMax = Vec2(1);
    sizeDelta = Vec2(-2 * inset);
    anchoredPosition = Vec2(0);
}

namespace {
bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
}  // namespace

UiRect RectTransform::ComputeRect(const UiRect& parent, float scale) const {
    if (!Finite(anchorMin) || !Finite(anchorMax) || !Finite(pivot) || !Finite(sizeDelta) ||
        !Finite(anchoredPosition)) {
        if (!warnedNotFinite_) {
            warnedNotFinite_ = true;
            LogWarning("UI: element '", gameObject() ? gameObject()->name() : "?",
                       "' has a position, size, anchor or pivot that is not a number; it fills "
                       "its parent instead");
        }
        return parent;
    }
    const Vec2 pMin(parent.x, parent.y);
    const Vec2 pSize(parent.width, parent.height);
    const Vec2 aMin = pMin + anchorMin * pSize;
    const Vec2 aMax = pMin + anchorMax * pSize;
    const Vec2 size = (aMax - aMin) + sizeDelta * scale;
    const Vec2 pivotPoint = aMin + (aMax - aMin) * pivot + anchoredPosition * scale;
    const Vec2 min = pivotPoint - size * pivot;
    return {min.x, min.y, size.x, size.y};
}

UiRect TransformBounds(const Mat3& m, const UiRect& r) {
    const Vec2 corners[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    Vec2 lo(1e30f), hi(-1e30f);
    for (const Vec2& c : corners) {
        const Vec3 p = m * Vec3(c, 1.0f);
        lo = glm::min(lo, Vec2(p));
        hi = glm::max(hi, Vec2(p));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Contains(const UiRect& r, Vec2 p) {
    const float x0 = std::min(r.x, r.x + r.width), x1 = std::max(r.x, r.x + r.width);
    const float y0 = std::min(r.y, r.y + r.height), y1 = std::max(r.y, r.y + r.height);
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

UiRect RectTransform::ScreenRect() const {
    return TransformBounds(toScreen_, rect_);
}

Vec2 RectTransform::ScreenPosition() const {
    const Vec2 local(rect_.x + rect_.width * pivot.x, rect_.y + rect_.height * pivot.y);
    return Vec2(toScreen_ * Vec3(local, 1.0f));
}

void RectTransform::SetScreenPosition(Vec2 screen) {
    Mat3 parentToScreen = parentToScreen_;
    Vec2 reference = anchorReference_;
    float scale = scale_;
    // Hidden elements were not placed by the latest layout; their parent was.
    const Transform* parentTransform = transform() ? transform()->parent() : nullptr;
    const auto* parent =
        parentTransform ? parentTransform->gameObject()->GetComponent<RectTransform>() : nullptr;
    const bool stale = !laidOut_ || pass_ != latestPass_;
    if (stale && parent && parent->laidOut_ && parent->pass_ == latestPass_) {
        const UiRect& p = parent->rect_;
        const Vec2 pMin(p.x, p.y), pSize(p.width, p.height);
        const Vec2 aMin = pMin + anchorMin * pSize, aMax = pMin + anchorMax * pSize;
        parentToScreen = parent->toScreen_;
        reference = aMin + (aMax - aMin) * pivot;
        scale = parent->scale_;
    }
    const Vec2 local(glm::inverse(parentToScreen) * Vec3(screen, 1.0f));
    anchoredPosition = (local - reference) / (scale > 0 ? scale : 1.0f);
}

}  // namespace rv
