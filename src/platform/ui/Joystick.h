// On-screen joystick. The element's own rect is the zone that takes touches
// (for example the lower 45 % of the screen); buttons drawn above it keep
// theirs. Floating (the default): a touch that begins in the zone puts the
// base (background image, `joystickBack`) where the thumb landed, and the
// knob (`joystick`) follows the thumb within `radius` canvas units. Axes are
// the knob offset over the radius, in -1..1; inside the dead zone (a fraction
// of the radius) they read 0; snapping turns the direction to the nearest
// axis or of 8 directions, keeping the length. Released: 0, and the base
// hides (its object is deactivated) when hideWhenReleased is set.
// One finger drives it; while it is held, other fingers pass through its zone
// to the world. The base is expected as a child of the zone and the knob as
// a child of the base (or of the zone).
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiBehaviour.h"

namespace rv {

enum class JoystickSnap { None, Axes, EightWay };

class Joystick : public UiBehaviour, public PointerHandler {
public:
    Joystick() : UiBehaviour(UiKind::Handler) {}
    PointerHandler* pointerHandler() override { return this; }

    Ref<Image> background;  // the base
    Ref<Image> knob;
    float radius = 150;  // canvas units
    float deadZone = 0.15f;
    JoystickSnap snap = JoystickSnap::None;
    bool floating = true;
    bool hideWhenReleased = true;

    [[nodiscard]] float Horizontal() const { return value_.x; }
    [[nodiscard]] float Vertical() const { return value_.y; }
    [[nodiscard]] Vec2 Direction() const { return value_; }
    [[nodiscard]] bool held() const { return finger_ >= 0; }
    [[nodiscard]] int fingerId() const { return finger_; }

    // Axis values for a raw offset measured in radii.
    [[nodiscard]] static Vec2 Shape(Vec2 offsetInRadii, float deadZone, JoystickSnap snap);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // PointerHandler
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerMove(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerCancel(const PointerEvent& e) override;
    [[nodiscard]] bool PassesThrough(int fingerId) const override {
        return held() && fingerId != finger_;
    }

private:
    void Follow(Vec2 screen);
    void Release();
    void ShowBase(bool show);
    [[nodiscard]] float Scale() const;

    Vec2 value_{0};
    Vec2 origin_{0};  // base centre on screen, pixels
    int finger_ = -1;
};

}  // namespace rv
