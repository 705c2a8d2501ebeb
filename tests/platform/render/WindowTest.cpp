#include "platform/render/Window.h"

#include "platform/input/Input.h"
#include "platform/input/Screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace rv {
namespace {

// Sets an environment variable for one scope.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvOverride() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Window, WithoutADisplayItSaysWhatIsMissing) {
    EnvOverride driver("SDL_VIDEODRIVER", "no-such-driver");
    EnvOverride display("DISPLAY", nullptr);
    EnvOverride wayland("WAYLAND_DISPLAY", nullptr);
    Window window;
    EXPECT_FALSE(window.Open());
    EXPECT_FALSE(window.isOpen());
    EXPECT_NE(window.error().find("SDL video"), std::string::npos) << window.error();
    EXPECT_NE(window.error().find("--headless"), std::string::npos) << window.error();
    window.BeginFrame();  // polling a closed window is harmless
    window.Present();
    EXPECT_FALSE(window.quitRequested());
}

TEST(Window, SafeAreaIsWhatTheUsableBoundsLeaveOutOfTheWindow) {
    struct Case {
        UnitRect window, usable;
        float scale;
        SafeArea expected;
    };
    const Case cases[] = {
        {{0, 0, 1080, 2400}, {0, 0, 1080, 2400}, 1, {0, 0, 0, 0}},
        // A status bar above and a gesture bar below, in pixels of twice the units.
        {{0, 0, 540, 1200}, {0, 40, 540, 1095}, 2, {0, 0, 80, 130}},
        // A cut-out's strip on the left of a landscape phone.
        {{0, 0, 2400, 1080}, {90, 0, 2310, 1080}, 1, {90, 0, 0, 0}},
        // A window well inside the usable part; no bounds at all.
        {{100, 100, 300, 300}, {0, 0, 1920, 1040}, 1, {0, 0, 0, 0}},
        {{0, 0, 300, 300}, {0, 0, 0, 0}, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const SafeArea s = SafeAreaOf(c.window, c.usable, c.scale);
        EXPECT_FLOAT_EQ(s.left, c.expected.left);
        EXPECT_FLOAT_EQ(s.right, c.expected.right);
        EXPECT_FLOAT_EQ(s.top, c.expected.top);
        EXPECT_FLOAT_EQ(s.bottom, c.expected.bottom);
    }
}

// What SDL delivers on a phone, pushed into a real window's queue. These need
// a display (tests/cli/screenshot.sh runs them under xvfb-run).
class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
        }
        WindowOptions options;
        options.width = 200;
        options.height = 400;
        options.highDpi = false;
        options.hidden = true;
        ASSERT_TRUE(window_.Open(options)) << window_.error();
        Input::Reset();
        window_.AddPauseListener([this](bool paused) { pauses_.push_back(paused); });
    }
    void TearDown() override { Input::Reset(); }

    // Finger positions are 0..1 over the window from its top-left corner.
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    static void Push(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
    void Frame() {
        window_.PollEvents();
        Input::BeginFrame();
    }

    Window window_;
    std::vector<bool> pauses_;
};

TEST_F(WindowEvents, FingersAreTouchesWithSmallIdsInPixelsFromTheBottomLeft) {
    Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.75f);  // the stick, low on the left
    Finger(SDL_FINGERDOWN, 42, 0.75f, 0.25f);    // a tap, high on the right
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    const Touch stick = Input::GetTouch(0), tap = Input::GetTouch(1);
    EXPECT_EQ(stick.fingerId, 0);
    EXPECT_EQ(tap.fingerId, 1);
    EXPECT_EQ(stick.phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(stick.position.x, 0.25f * static_cast<float>(Screen::Width()));
    EXPECT_FLOAT_EQ(stick.position.y, 0.25f * static_cast<float>(Screen::Height()));
    EXPECT_FLOAT_EQ(tap.position.y, 0.75f * static_cast<float>(Screen::Height()));

    Finger(SDL_FINGERUP, 42, 0.75f, 0.25f);
    Finger(SDL_FINGERMOTION, 9001, 0.3f, 0.75f);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);

    // A new finger takes the lowest id no finger holds.
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
}

TEST_F(WindowEvents, TheBackKeyIsEscape) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&e);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
}

TEST_F(WindowEvents, TheBackgroundPausesCancelsHeldFingersAndTheForegroundResumes) {
    Finger(SDL_FINGERDOWN, 5, 0.2f, 0.8f);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);

    Push(SDL_APP_WILLENTERBACKGROUND);
    Push(SDL_APP_DIDENTERBACKGROUND);
    Frame();
    EXPECT_TRUE(window_.paused());
    EXPECT_EQ(pauses_, std::vector<bool>{true}) << "one pause for the two events";
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0) << "the finger nobody lifted is gone";

    // The finger's late lift is not a new touch.
    Finger(SDL_FINGERUP, 5, 0.2f, 0.8f);
    Push(SDL_APP_WILLENTERFOREGROUND);
    Push(SDL_APP_DIDENTERFOREGROUND);
    Frame();
    EXPECT_FALSE(window_.paused());
    EXPECT_EQ(pauses_, (std::vector<bool>{true, false}));
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(WindowEvents, ANewContextFromTheSystemIsAdoptedAndAnnounced) {
    int resets = 0;
    window_.AddContextResetListener([&] { ++resets; });
    Push(SDL_RENDER_DEVICE_RESET);  // the context is still ours: nothing to do
    Frame();
    EXPECT_EQ(resets, 0);

    // What SDL for Android does on return when the old context is gone.
    auto* sdlWindow = static_cast<SDL_Window*>(window_.nativeWindow());
    SDL_GLContext fresh = SDL_GL_CreateContext(sdlWindow);
    ASSERT_NE(fresh, nullptr) << SDL_GetError();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(window_.nativeContext()));
    SDL_GL_MakeCurrent(sdlWindow, fresh);
    Push(SDL_RENDER_DEVICE_RESET);
    Frame();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(window_.nativeContext(), fresh);
}

}  // namespace
}  // namespace rv
