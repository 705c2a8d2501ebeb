// Root of an interface: its element objects are children (at any depth) of
// the canvas object. The canvas covers the screen; its direct children lay
// out inside the safe area (Screen::Safe(), pixels from each edge) unless
// told otherwise. Canvas units are reference pixels: with ScaleWithScreenSize
// a canvas of reference 1080x1920 on a 540x960 screen has 0.5 screen pixels
// per unit. The match factor blends fitting the width (0) and the height (1)
// geometrically, as mainstream engines do:
//   scale = 2^lerp(log2(screenW/refW), log2(screenH/refH), match)
// Canvases draw in ascending sortOrder (ties: the order they were enabled);
// later ones are on top, also for touches.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UiBehaviour.h"
#include "platform/ui/UiDrawList.h"

#include <vector>

namespace rv {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public UiBehaviour {
public:
    Canvas() : UiBehaviour(UiKind::Canvas) {}
    ~Canvas() override;

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;  // 0 fits the width, 1 the height
    float scaleFactor = 1;            // pixels per unit with ConstantPixelSize
    int sortOrder = 0;
    bool applySafeArea = true;

    // Screen pixels per canvas unit for the current screen.
    [[nodiscard]] float ScaleFactor() const;
    [[nodiscard]] static float ScaleFor(Vec2 screen, Vec2 reference, float match);
    // The whole screen and the safe part of it, pixels.
    [[nodiscard]] static UiRect ScreenRect();
    [[nodiscard]] UiRect SafeRect() const;
    // The canvas size in canvas units.
    [[nodiscard]] Vec2 size() const;

    void OnEnable() override;
    void OnDisable() override;

    // Enabled canvases, in the order they were enabled.
    [[nodiscard]] static const std::vector<Canvas*>& Enabled();

private:
    friend class UiSystem;
    int enableOrder_ = 0;
};

}  // namespace rv
