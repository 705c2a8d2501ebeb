// Player input as the game reads it: touches with phases, the pointer, mouse
// buttons and the keys pressed this frame. Screen positions are pixels with
// the origin at the bottom-left corner. Back-ends (SDL, the test harness, the
// bot) queue events; they take effect at the start of the next frame, so a
// whole frame sees one consistent state. On desktop the left mouse button
// acts as one touch (finger id 0).
#pragma once

#include "platform/core/Math.h"

#include <string_view>
#include <vector>

namespace rv {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0};
    Vec2 deltaPosition{0};
    TouchPhase phase = TouchPhase::Began;
};

enum class Key {
    Unknown,
    End,
    Return,
    Escape,
    Space,
    Delete,
    Backspace,
    Equals,
    Minus,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Left,
    Right,
    Up,
    Down,
    Count
};

// Key of a name as a keyboard labels it: "End", "Return", "0", "=", "Delete", "F12", "k".
[[nodiscard]] Key KeyFromName(std::string_view name);

class Input {
public:
    // What the game reads.
    [[nodiscard]] static int TouchCount();
    [[nodiscard]] static Touch GetTouch(int index);
    [[nodiscard]] static const std::vector<Touch>& Touches();
    [[nodiscard]] static Vec2 MousePosition();
    [[nodiscard]] static bool GetMouseButton(int button);
    [[nodiscard]] static bool GetMouseButtonDown(int button);
    [[nodiscard]] static bool GetMouseButtonUp(int button);
    // Wheel turned this frame, in notches (y positive: away from the user).
    [[nodiscard]] static Vec2 MouseScrollDelta();
    [[nodiscard]] static bool GetKeyDown(Key key);
    [[nodiscard]] static bool GetKeyDown(std::string_view name) {
        return GetKeyDown(KeyFromName(name));
    }
    [[nodiscard]] static bool GetKey(Key key);

    // What back-ends write; applied at the next BeginFrame.
    static void QueueKey(Key key, bool down);
    static void QueuePointer(Vec2 position);
    static void QueueMouseButton(int button, bool down);
    static void QueueMouseWheel(Vec2 notches);
    static void QueueTouch(int fingerId, TouchPhase phase, Vec2 position);
    // When set (the default), the left mouse button also reports touch 0.
    static void SetMouseActsAsTouch(bool on);

    // Frame loop: ages last frame's state and applies the queued events.
    static void BeginFrame();
    static void Reset();
};

}  // namespace rv
