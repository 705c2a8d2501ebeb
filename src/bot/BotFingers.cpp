/*
 * Turns two wishes, a stick value and a tap or swipe, into touch events spread over frames.
 * Callers state the wish, then Update moves each finger on by one step. The class remembers where
 * each finger was last put, so a finger is lifted at the point it had reached. Tap queues its
 * landing at once, so an Update later in the same frame already uses up the first frame of the
 * hold.
 */
#include "bot/BotFingers.h"

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace rv {

void BotFingers::SetJoystick(Joystick* stick) {
    // Passing the same stick again changes nothing; a different one ends the drag first, so the
    // old touch does not carry over.
    if (stick_.Get() != stick && stickDown_) {
        Input::QueueTouch(kStickFinger, TouchPhase::Ended, stickAt_);
        stickDown_ = false;
    }
    stick_ = stick;
}

bool BotFingers::Tap(Vec2 screen, int holdFrames) {
    if (tapping()) {
        return false;
    }
    tapAt_ = screen;
    tapFrames_ = std::max(1, holdFrames);
    Input::QueueTouch(kTapFinger, TouchPhase::Began, tapAt_);
    return true;
}

bool BotFingers::Swipe(Vec2 from, Vec2 to, int moveFrames) {
    // The down frame, the moves, two still frames.
    if (!Tap(from, std::max(1, moveFrames) + 3)) {
        return false;
    }
    // Set only after Tap accepts, so a refused swipe cannot disturb the tap in progress. With
    // moveFrames 4 the hold is 7 Updates: one to land, four to move, one still, and the lift in
    // the seventh.
    swipeMoves_ = std::max(1, moveFrames);
    swipeDown_ = true;
    swipeStep_ = (to - from) / static_cast<float>(swipeMoves_);
    return true;
}

void BotFingers::Update() {
    UpdateStick();
    UpdateTap();
}

void BotFingers::LiftAll() {
    if (stickDown_) {
        Input::QueueTouch(kStickFinger, TouchPhase::Ended, stickAt_);
        stickDown_ = false;
    }
    if (tapFrames_ >= 0) {
        Input::QueueTouch(kTapFinger, TouchPhase::Ended, tapAt_);
        tapFrames_ = -1;
        tapCooldown_ = 1;
    }
    swipeMoves_ = 0;
    swipeDown_ = false;
    wantedStick_ = Vec2(0);
    stickSettled_ = 0;
}

bool BotFingers::StickGeometry(Vec2& origin, float& radiusPixels) const {
    const Joystick* stick = stick_.Get();
    if (!stick || !stick->isActiveAndEnabled()) {
        return false;
    }
    const auto* rect = stick->GetComponent<RectTransform>();
    if (!rect || !rect->laidOut()) {
        return false;
    }
    const UiRect zone = rect->ScreenRect();
    // Where a right thumb rests: a little right of the zone's middle.
    origin = {zone.x + zone.width * 0.55f, zone.y + zone.height * 0.45f};
    radiusPixels = stick->radius * rect->canvasScale();
    // A zero or non-finite radius counts as no stick, and UpdateStick then lifts the finger.
    return radiusPixels > 0 && std::isfinite(radiusPixels);
}

void BotFingers::UpdateStick() {
    ++stickSettled_;
    Vec2 origin;
    float radius = 0;
    const bool want = glm::length(wantedStick_) > 1e-3f;
    if (!want || !StickGeometry(origin, radius)) {
        if (stickDown_) {
            Input::QueueTouch(kStickFinger, TouchPhase::Ended, stickAt_);
            stickDown_ = false;
            stickSettled_ = 0;
        }
        return;
    }
    Vec2 v = wantedStick_;
    // Caps the offset at the unit circle: (1, 1) becomes about (0.71, 0.71).
    if (glm::length(v) > 1) {
        v = glm::normalize(v);
    }
    if (!stickDown_) {
        stickOrigin_ = origin;
        stickAt_ = origin;
        Input::QueueTouch(kStickFinger, TouchPhase::Began, stickAt_);
        stickDown_ = true;
        stickSettled_ = 0;
        return;  // the slide starts next frame, once the stick has the finger
    }
    const Vec2 to = stickOrigin_ + v * radius;
    // Shifts of half a pixel or less are not sent, so the settled count can grow. They still add
    // up, because stickAt_ stays at the last point sent.
    if (glm::length(to - stickAt_) > 0.5f) {
        stickAt_ = to;
        Input::QueueTouch(kStickFinger, TouchPhase::Moved, stickAt_);
        stickSettled_ = 0;
    }
}

void BotFingers::UpdateTap() {
    if (tapCooldown_ > 0 && tapFrames_ < 0) {
        --tapCooldown_;
        return;
    }
    if (tapFrames_ < 0) {
        return;
    }
    if (swipeDown_) {
        swipeDown_ = false;  // the finger lands this frame; it moves from the next
    } else if (swipeMoves_ > 0) {
        --swipeMoves_;
        tapAt_ += swipeStep_;
        Input::QueueTouch(kTapFinger, TouchPhase::Moved, tapAt_);
    }
    if (--tapFrames_ <= 0) {
        Input::QueueTouch(kTapFinger, TouchPhase::Ended, tapAt_);
        tapFrames_ = -1;
        // Two more Updates must run this down before tapping() turns false and a new tap is
        // accepted.
        tapCooldown_ = 2;
    }
}

}  // namespace rv
