/*
 * Collects input events in a queue and turns them into per-frame state. The Queue methods only
 * append; BeginFrame ages the old state and then applies the events in the order they came, and
 * the getters read the result. All of it lives in one shared State, so BeginFrame must run once
 * per frame, before the game reads input. Mouse and touch events feed each other: the left button
 * can drive touch 0, and finger 0 moves the pointer.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <string>

namespace rv {
namespace {

enum class EventType { Key, Pointer, Button, Touch, Wheel };
struct Event {
    EventType type;
    int code = 0;
    bool down = false;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0};
};

struct State {
    std::vector<Event> queue;
    std::vector<Touch> touches;
    Vec2 pointer{0};
    Vec2 wheel{0};
    std::array<bool, 3> button{}, buttonDown{}, buttonUp{};
    // key holds while a key is down; keyDown is set only for the frame of the press. Both are
    // indexed by the Key value, which must stay below Count.
    std::array<bool, static_cast<size_t>(Key::Count)> key{}, keyDown{};
    bool mouseActsAsTouch = true;
};

State& S() {
    static State s;
    return s;
}

// The pointer goes into the touches vector, so it is good only until a touch is added or removed.
Touch* FindTouch(int id) {
    for (Touch& t : S().touches) {
        if (t.fingerId == id) {
            return &t;
        }
    }
    return nullptr;
}

// Merges an event into the touch with that id. A Began for an id already present is ignored, and
// so are other phases for an unknown id.
void ApplyTouch(int id, TouchPhase phase, Vec2 pos) {
    Touch* t = FindTouch(id);
    if (phase == TouchPhase::Began) {
        if (!t) {
            S().touches.push_back({id, pos, Vec2(0), TouchPhase::Began});
        }
        return;
    }
    if (!t) {
        return;
    }
    // Adds up, so several moves in one frame give the whole distance: from 10 to 12 to 15 yields
    // 5.
    t->deltaPosition += pos - t->position;
    t->position = pos;
    if (phase == TouchPhase::Moved) {
        // A touch that begins and moves in the same frame still reports Began, with its newest
        // position, so the game does not miss the start.
        if (t->phase != TouchPhase::Began) {
            t->phase = TouchPhase::Moved;
        }
    } else {
        t->phase = phase;
    }
}

void Apply(const Event& e) {
    State& s = S();
    switch (e.type) {
        case EventType::Key: {
            const auto k = static_cast<size_t>(e.code);
            // Only a change from up to down counts, so key repeat from the system sets nothing. A
            // press and release within one frame leave keyDown true and key false, so a quick tap
            // is still seen.
            if (e.down && !s.key[k]) {
                s.keyDown[k] = true;
            }
            s.key[k] = e.down;
            break;
        }
        case EventType::Pointer:
            s.pointer = e.position;
            // The pointer becomes a moving touch only while the left button is held; hovering
            // creates none.
            if (s.mouseActsAsTouch && s.button[0]) {
                ApplyTouch(0, TouchPhase::Moved, e.position);
            }
            break;
        case EventType::Button: {
            const auto b = static_cast<size_t>(e.code);
            // A negative code turns into a huge unsigned number, so this one test rejects it as
            // well.
            if (b >= s.button.size()) {
                break;
            }
            if (e.down && !s.button[b]) {
                s.buttonDown[b] = true;
            }
            if (!e.down && s.button[b]) {
                s.buttonUp[b] = true;
            }
            s.button[b] = e.down;
            if (b == 0 && s.mouseActsAsTouch) {
                // The touch starts at the last pointer position, so a back-end must queue the
                // pointer before the button for the press to land in the right place.
                ApplyTouch(0, e.down ? TouchPhase::Began : TouchPhase::Ended, s.pointer);
            }
            break;
        }
        case EventType::Wheel:
            // Several wheel events in one frame are summed.
            s.wheel += e.position;
            break;
        case EventType::Touch:
            ApplyTouch(e.code, e.phase, e.position);
            if (e.code == 0) {
                s.pointer = e.position;
            }
            break;
    }
}

}  // namespace

// Looks up the fixed names first, then single digits and letters, then function keys. Fixed names
// must match exactly, case included, while a letter matches in either case. A lone "F" is the
// letter, since function keys need two or three characters.
Key KeyFromName(std::string_view name) {
    static const std::pair<std::string_view, Key> named[] = {{"End", Key::End},
                                                             {"Return", Key::Return},
                                                             {"Enter", Key::Return},
                                                             {"Escape", Key::Escape},
                                                             {"Space", Key::Space},
                                                             {"Delete", Key::Delete},
                                                             {"Backspace", Key::Backspace},
                                                             {"=", Key::Equals},
                                                             {"-", Key::Minus},
                                                             {"Left", Key::Left},
                                                             {"Right", Key::Right},
                                                             {"Up", Key::Up},
                                                             {"Down", Key::Down}};
    for (const auto& [n, k] : named) {
        if (n == name) {
            return k;
        }
    }
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= '0' && c <= '9') {
            // Relies on the digits being consecutive in Key: "7" gives Alpha0 + 7. The letters and
            // F1 to F12 depend on their order in the same way.
            return static_cast<Key>(static_cast<int>(Key::Alpha0) + (c - '0'));
        }
        const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower >= 'a' && lower <= 'z') {
            return static_cast<Key>(static_cast<int>(Key::A) + (lower - 'a'));
        }
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') {
                return Key::Unknown;
            }
            // For "F12", n goes from 1 to 12 and the result is F1 + 11. "F0" and "F13" fall
            // outside the range and give Unknown.
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 12) {
            return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
        }
    }
    return Key::Unknown;
}

int Input::TouchCount() {
    return static_cast<int>(S().touches.size());
}

Touch Input::GetTouch(int index) {
    const auto& t = S().touches;
    // A bad index gives a default Touch, which looks like finger 0 in phase Began, so check
    // TouchCount first.
    return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)]
                                                            : Touch{};
}

// Refers to the live list, which the next BeginFrame changes; copy it to keep it longer.
const std::vector<Touch>& Input::Touches() {
    return S().touches;
}

Vec2 Input::MousePosition() {
    return S().pointer;
}

bool Input::GetMouseButton(int b) {
    return b >= 0 && b < 3 && S().button[static_cast<size_t>(b)];
}

bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < 3 && S().buttonDown[static_cast<size_t>(b)];
}

bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < 3 && S().buttonUp[static_cast<size_t>(b)];
}

bool Input::GetKeyDown(Key key) {
    return key != Key::Unknown && key != Key::Count && S().keyDown[static_cast<size_t>(key)];
}

bool Input::GetKey(Key key) {
    return key != Key::Unknown && key != Key::Count && S().key[static_cast<size_t>(key)];
}

void Input::QueueKey(Key key, bool down) {
    // Unknown and Count are dropped here because Apply indexes the key arrays without a check, and
    // Count would be one past their end.
    if (key != Key::Unknown && key != Key::Count) {
        S().queue.push_back({EventType::Key, static_cast<int>(key), down});
    }
}

void Input::QueuePointer(Vec2 position) {
    S().queue.push_back({EventType::Pointer, 0, false, TouchPhase::Moved, position});
}

void Input::QueueMouseButton(int button, bool down) {
    // The button number is not checked here; Apply ignores one out of range.
    S().queue.push_back({EventType::Button, button, down});
}

Vec2 Input::MouseScrollDelta() {
    return S().wheel;
}

void Input::QueueMouseWheel(Vec2 notches) {
    S().queue.push_back({EventType::Wheel, 0, false, TouchPhase::Moved, notches});
}

void Input::QueueTouch(int fingerId, TouchPhase phase, Vec2 position) {
    S().queue.push_back({EventType::Touch, fingerId, false, phase, position});
}

void Input::SetMouseActsAsTouch(bool on) {
    // Takes effect at once instead of going through the queue, so it also governs events already
    // waiting.
    S().mouseActsAsTouch = on;
}

// The order matters: ended touches go first, the rest become Stationary, the one-frame flags are
// cleared, and only then are new events applied. Clearing later would wipe this frame's presses. A
// touch that ends therefore stays readable for exactly one frame.
void Input::BeginFrame() {
    State& s = S();
    // Touches that ended last frame are gone; the rest rest until they move.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0);
    }
    s.keyDown.fill(false);
    s.buttonDown.fill(false);
    s.buttonUp.fill(false);
    s.wheel = Vec2(0);
    // Takes the events out so that the member is empty and ready for the next frame's input.
    auto queue = std::move(s.queue);
    s.queue.clear();
    for (const Event& e : queue) {
        Apply(e);
    }
}

// Drops held keys, touches and events still queued, but keeps the mouse-as-touch setting, which is
// configuration and not input.
void Input::Reset() {
    const bool mouse = S().mouseActsAsTouch;
    S() = State{};
    S().mouseActsAsTouch = mouse;
}

}  // namespace rv
