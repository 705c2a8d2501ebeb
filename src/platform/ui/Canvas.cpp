/*
 * Keeps the list of enabled canvases and works out a canvas's scale and usable area from the
 * current screen. OnEnable and OnDisable maintain the list, while the scale and rectangles are
 * computed afresh on each call, so a new screen size takes effect without any notification.
 */
#include "platform/ui/Canvas.h"

#include "platform/input/Screen.h"

#include <algorithm>
#include <cmath>

namespace rv {
namespace {
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
int g_enableCounter = 0;
}  // namespace

Canvas::~Canvas() {
    // Covers a canvas destroyed while still listed, which would leave a dangling pointer in the
    // registry.
    std::erase(Registry(), this);
}

void Canvas::OnEnable() {
    enableOrder_ = ++g_enableCounter;
    if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) {
        Registry().push_back(this);
    }
}

void Canvas::OnDisable() {
    std::erase(Registry(), this);
}

const std::vector<Canvas*>& Canvas::Enabled() {
    return Registry();
}

float Canvas::ScaleFor(Vec2 screen, Vec2 reference, float match) {
    // The negated tests also catch NaN, which would otherwise reach the logarithms.
    if (!(reference.x > 0) || !(reference.y > 0) || !(screen.x > 0) || !(screen.y > 0)) {
        return 1;
    }
    const float m = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.5f;
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    // With a width ratio of 1, a height ratio of 0.5 and match 0.5 this gives 2^-0.5, about 0.71.
    return std::exp2(logW + (logH - logW) * m);
}

float Canvas::ScaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) {
        return scaleFactor > 0 && std::isfinite(scaleFactor) ? scaleFactor : 1.0f;
    }
    const Vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    return ScaleFor(screen, referenceResolution, matchWidthOrHeight);
}

UiRect Canvas::ScreenRect() {
    return {0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

UiRect Canvas::SafeRect() const {
    const UiRect full = ScreenRect();
    if (!applySafeArea) {
        return full;
    }
    const SafeArea s = Screen::Safe();
    auto clampInset = [](float v, float limit) { return std::clamp(v, 0.0f, limit); };
    // Left and bottom win when insets overlap: on 1080 pixels, 700 left and 600 right cut right to
    // 380, so the width ends at 0 and not below.
    const float left = clampInset(s.left, full.width),
                right = clampInset(s.right, full.width - left);
    const float bottom = clampInset(s.bottom, full.height);
    const float top = clampInset(s.top, full.height - bottom);
    return {left, bottom, full.width - left - right, full.height - bottom - top};
}

Vec2 Canvas::size() const {
    const UiRect r = ScreenRect();
    return Vec2(r.width, r.height) / ScaleFactor();
}

}  // namespace rv
