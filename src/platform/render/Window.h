// The game's window on SDL2 with its OpenGL ES 3.0 context (desktop GL 3.3
// core when ES is not offered), and the input back-end: each BeginFrame it
// polls the window's events, queues mouse, touch and keys into Input (y
// flipped so the origin is bottom-left, in drawable pixels); the frame loop
// then starts Input's frame. Screen::Set follows the drawable size (high-DPI aware).
// Losing focus, being minimised or (on a phone) going to the background
// pauses and cancels the touches held; coming back resumes. The Android Back
// key reads as Escape. Register it as the first service.
//
// The GL context can be lost (Android drops it in the background): the
// window then holds a new, empty one and tells its context-reset listeners,
// which make every GPU object again.
#pragma once

#include "platform/input/Screen.h"
#include "platform/scene/FrameLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rv {

struct WindowOptions {
    std::string title = "Raravedu";
    int width = 540;  // window units (pixels unless the desktop scales)
    int height = 960;
    bool resizable = true;
    bool fullscreen = false;
    bool highDpi = true;
    bool hidden = false;
    bool vsync = true;
    // Smoothing samples of the renderer's screen buffer (0 for none; fewer
    // when the GPU refuses them). The window's own surface has none.
    int msaaSamples = 4;
    bool pauseOnFocusLoss = true;
};

// A rectangle in the desktop's window units, origin top-left.
struct UnitRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Safe-area insets, in drawable pixels, of the part of a window that lies
// outside the display's usable bounds (system bars, a cut-out's strip).
[[nodiscard]] SafeArea SafeAreaOf(const UnitRect& window, const UnitRect& usable,
                                  float pixelsPerUnit);

class Window : public EngineService {
public:
    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and its context. False when that cannot be done;
    // error() then says what is missing (and suggests --headless when there
    // is no display).
    bool Open(const WindowOptions& options = {});
    void Close();
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] const std::string& error() const { return error_; }

    // EngineService: poll events, feed Input.
    void BeginFrame() override;
    void PollEvents();

    [[nodiscard]] bool quitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }

    [[nodiscard]] bool paused() const { return paused_; }
    // Called with true when the app goes to the background, false on return.
    int AddPauseListener(std::function<void(bool paused)> onPause);
    void RemovePauseListener(int id);

    void SetFullscreen(bool on);
    [[nodiscard]] bool fullscreen() const;
    void SetSize(int width, int height);
    void SetTitle(const std::string& title);
    [[nodiscard]] int drawableWidth() const;
    [[nodiscard]] int drawableHeight() const;

    // The context: GLES 3.0 or desktop GL 3.3 core.
    [[nodiscard]] bool gles() const;
    [[nodiscard]] const std::string& contextName() const { return contextName_; }
    [[nodiscard]] int msaaSamples() const { return msaaSamples_; }
    // Called once a new context is current in place of a lost one.
    int AddContextResetListener(std::function<void()> onReset);
    void RemoveContextResetListener(int id);
    // Throws the context and everything in it away and makes a new one, as a
    // phone does. False (error() says why) when no new context can be made.
    bool LoseContext();
    [[nodiscard]] int contextResets() const { return contextResets_; }
    void MakeCurrent();
    void Present();

    // For the platform's own back-ends (the ImGui layer): SDL_Window* and
    // SDL_GLContext as opaque pointers, and a look at each raw SDL_Event
    // before the game; a hook returning true keeps pointer and keyboard
    // events from the game.
    [[nodiscard]] void* nativeWindow() const;
    [[nodiscard]] void* nativeContext() const;
    int AddEventHook(std::function<bool(const void* sdlEvent)> hook);
    void RemoveEventHook(int id);

private:
    struct Impl;
    void UpdateScreen();
    // Tries the context kinds in order of preference (OpenGL ES 3 only, or
    // then desktop GL); each failed attempt's reason is added to failures.
    bool MakeContext(const WindowOptions& options, uint32_t flags, bool esOnly,
                     std::string& failures);
    void SetPaused(bool paused);
    void ComeToForeground();
    void AdoptCurrentContext();
    void NotifyContextReset();

    std::unique_ptr<Impl> impl_;
    std::string error_;
    std::string contextName_;
    int msaaSamples_ = 0;
    bool quit_ = false;
    bool paused_ = false;
    int contextResets_ = 0;
};

}  // namespace rv
