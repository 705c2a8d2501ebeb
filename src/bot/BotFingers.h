// The bot's two fingers, moved the way a person moves them on the glass.
// Finger 1 drags the on-screen stick: it lands in the stick's zone, slides
// to the wanted offset and lifts when the wanted value is zero. Finger 0
// taps: down at a point, held a few frames, up, one frame off the glass
// before the next tap. Finger 0 also moves the pointer, which is what a
// throw aims with. Events go through Input's queue and take effect at the
// start of the next frame. Screen points are pixels, origin bottom-left.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Object.h"

namespace rv {

class Joystick;

class BotFingers {
public:
    static constexpr int kTapFinger = 0;
    static constexpr int kStickFinger = 1;

    // The stick to drag; none lifts the finger.
    void SetJoystick(Joystick* stick);
    // Wanted stick value, each axis -1..1; (0, 0) lifts the finger.
    void SetStick(Vec2 value) { wantedStick_ = value; }
    [[nodiscard]] Vec2 wantedStick() const { return wantedStick_; }
    // Starts a tap; false (and nothing happens) while a tap is still going.
    bool Tap(Vec2 screen, int holdFrames);
    // Starts a drag with the tap finger: down at `from`, moving evenly to
    // `to` over `moveFrames`, held still two frames, up. False while a tap
    // is still going.
    bool Swipe(Vec2 from, Vec2 to, int moveFrames);
    [[nodiscard]] bool tapping() const { return tapFrames_ >= 0 || tapCooldown_ > 0; }
    // Frames since the stick finger last moved or lifted.
    [[nodiscard]] int stickSettledFrames() const { return stickSettled_; }
    [[nodiscard]] bool stickDown() const { return stickDown_; }

    // Once per frame, after deciding: queues this frame's finger events.
    void Update();
    // Lifts both fingers (a scene change).
    void LiftAll();

private:
    void UpdateStick();
    void UpdateTap();
    [[nodiscard]] bool StickGeometry(Vec2& origin, float& radiusPixels) const;

    Ref<Joystick> stick_;
    Vec2 wantedStick_{0};
    bool stickDown_ = false;
    Vec2 stickOrigin_{0};
    Vec2 stickAt_{0};
    int stickSettled_ = 0;
    Vec2 tapAt_{0};
    int tapFrames_ = -1;  // frames left to hold; -1 when not tapping
    int tapCooldown_ = 0;
    Vec2 swipeStep_{0};
    int swipeMoves_ = 0;  // frames of a swipe still moving
    bool swipeDown_ = false;
};

}  // namespace rv
