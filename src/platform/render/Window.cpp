#include "platform/render/Window.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace rv {
namespace {

Key KeyOf(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    }
    switch (k) {
        case SDLK_END:
            return Key::End;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;  // the phone's back button
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_EQUALS:
            return Key::Equals;
        case SDLK_MINUS:
            return Key::Minus;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        default:
            return Key::Unknown;
    }
}

// SDL numbers buttons 1 left, 2 middle, 3 right; the game reads 0 left, 1 right, 2 middle.
int ButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return sdlButton;
    }
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// SDL falls back to drivers that show nothing when no display is there; a
// window nobody can see is only wanted when asked for by name.
bool RealDisplay() {
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver != "offscreen" && driver != "dummy") {
        return true;
    }
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && driver == asked;
}

struct ContextTry {
    bool es = true;
};

void SetContextAttributes(const ContextTry& t) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        t.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, t.es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The renderer smooths into a buffer of its own: a software driver
    // resolves a multisampled window by one sample, after compiling for
    // ~150 ms of the first frame.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

}  // namespace

struct Window::Impl {
    struct Finger {
        int id;
        Vec2 position;
    };

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ContextTry made;  // what the context was made with, to make it again
    bool es = false;
    bool sdlStarted = false;
    bool pauseOnFocusLoss = true;
    bool minimised = false;
    bool focused = true;
    bool safeAreaSet = false;  // Screen's safe area is the display's
    int nextId = 1;
    std::vector<std::pair<int, std::function<void(bool)>>> pauseListeners;
    std::vector<std::pair<int, std::function<void()>>> contextListeners;
    std::vector<std::pair<int, std::function<bool(const void*)>>> hooks;
    std::map<SDL_FingerID, Finger> fingers;  // SDL's finger ids to small game ids

    int FingerId(SDL_FingerID id, bool create) {
        auto found = fingers.find(id);
        if (found != fingers.end()) {
            return found->second.id;
        }
        if (!create) {
            return -1;
        }
        // The lowest id no finger holds, so the first finger down is 0.
        int next = 0;
        while (std::any_of(fingers.begin(), fingers.end(),
                           [&](const auto& f) { return f.second.id == next; })) {
            ++next;
        }
        fingers[id] = {next, Vec2(0)};
        return next;
    }

    // A phone sent to the background may never report the fingers that were
    // down as lifted: the game would keep walking on a stick nobody holds.
    void CancelFingers() {
        for (const auto& [sdlId, f] : fingers) {
            Input::QueueTouch(f.id, TouchPhase::Canceled, f.position);
        }
        fingers.clear();
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() {
    Close();
}

bool Window::isOpen() const {
    return impl_->window && impl_->context;
}

bool Window::Open(const WindowOptions& options) {
    Close();
    error_.clear();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = Str("cannot start SDL video: ", SDL_GetError());
        if (!HasDisplay()) {
            error_ +=
                "; no display found (neither DISPLAY nor WAYLAND_DISPLAY is set): run with "
                "--headless, or under xvfb-run";
        }
        LogError("window: ", error_);
        return false;
    }
    impl_->sdlStarted = true;
    if (!RealDisplay()) {
        error_ = Str("no display to open a window on (SDL fell back to its '",
                     SDL_GetCurrentVideoDriver(),
                     "' driver; neither DISPLAY nor WAYLAND_DISPLAY is set): run with "
                     "--headless, under xvfb-run, or set SDL_VIDEODRIVER=offscreen for a "
                     "deliberate off-screen window");
        LogError("window: ", error_);
        Close();
        return false;
    }
    impl_->pauseOnFocusLoss = options.pauseOnFocusLoss;
    // Android's Back key arrives as a key (Escape to the game) instead of
    // closing the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is the mouse
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // touches also move the pointer; skipped below

    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= options.resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= options.highDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : 0;
    flags |= options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    const int w = std::max(options.width, 1), h = std::max(options.height, 1);

    // SDL reaches GL on X11 through GLX unless told otherwise, and its GLX
    // start makes and drops a context of its own to read the extensions: a
    // software driver spends ~70 ms on that one. EGL, as on a phone, makes
    // only ours; GLX stays as the fallback. SDL_VIDEO_X11_FORCE_EGL in the
    // environment still decides.
    std::string failures;
    std::string through;
    auto forceEgl = [&through](const char* value) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, value);
        const bool egl = SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE);
        through = egl ? " through EGL" : " through GLX";
    };
    if (std::string(SDL_GetCurrentVideoDriver()) == "x11") {
        forceEgl("1");
        if (!MakeContext(options, flags, true, failures)) {
            // SDL keeps to EGL once it has switched: only a fresh start of
            // its video goes back to GLX.
            Log("window: no context", through, failures, "; starting again");
            failures = Str(";", through, failures, "; then");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            forceEgl("0");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                failures += Str(": cannot start SDL video again: ", SDL_GetError());
            }
        }
    }
    if (!isOpen()) {
        MakeContext(options, flags, false, failures);
    }
    if (!isOpen()) {
        error_ = Str("cannot create a ", w, "x", h,
                     " window with an OpenGL ES 3.0 or OpenGL 3.3 core context", failures);
        if (!HasDisplay()) {
            error_ += "; no display found: run with --headless";
        }
        LogError("window: ", error_);
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync) {
        LogWarning("window: no vertical sync (", SDL_GetError(), ")");
    }
    msaaSamples_ = std::max(options.msaaSamples, 0);
    quit_ = false;
    paused_ = false;
    UpdateScreen();
    Log("window: ", drawableWidth(), "x", drawableHeight(), " pixels, ", contextName_, through);
    return true;
}

bool Window::MakeContext(const WindowOptions& options, uint32_t flags, bool esOnly,
                         std::string& failures) {
#if defined(RARAVEDU_GLES3_DIRECT)
    esOnly = true;  // linked to GLES 3: nothing else can draw
#endif
    std::vector<ContextTry> tries = {{true}};
    if (!esOnly) {
        tries.push_back({false});
    }
    const int w = std::max(options.width, 1), h = std::max(options.height, 1);
    for (const ContextTry& t : tries) {
        SetContextAttributes(t);
        const std::string what = t.es ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
        impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!impl_->window) {
            failures += Str("; window for ", what, ": ", SDL_GetError());
            continue;
        }
        impl_->context = SDL_GL_CreateContext(impl_->window);
        if (impl_->context) {
            impl_->made = t;
            impl_->es = t.es;
            contextName_ = what;
            return true;
        }
        failures += Str("; ", what, ": ", SDL_GetError());
        SDL_DestroyWindow(impl_->window);
        impl_->window = nullptr;
    }
    return false;
}

void Window::Close() {
    if (impl_->context) {
        SDL_GL_DeleteContext(impl_->context);
        impl_->context = nullptr;
    }
    if (impl_->window) {
        SDL_DestroyWindow(impl_->window);
        impl_->window = nullptr;
    }
    if (impl_->sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        impl_->sdlStarted = false;
    }
    impl_->fingers.clear();
}

void Window::UpdateScreen() {
    if (!impl_->window) {
        return;
    }
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
    const float scale = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || ddpi <= 0) {
        ddpi = 96.0f;  // what desktops assume when they do not say
    }
    Screen::Set(dw, dh, ddpi * scale);
    // A full-screen window (always so on a phone) keeps its interface out of
    // what SDL 2 reports as not usable on the display; where it knows no
    // better (Android before SDL 3) that is nothing. A desktop window that
    // merely overhangs the screen's edge is no such case.
    SDL_Rect bounds;
    if (fullscreen() && display >= 0 && SDL_GetDisplayUsableBounds(display, &bounds) == 0) {
        UnitRect window{0, 0, ww, wh};
        SDL_GetWindowPosition(impl_->window, &window.x, &window.y);
        Screen::SetSafeArea(SafeAreaOf(window, {bounds.x, bounds.y, bounds.w, bounds.h}, scale));
        impl_->safeAreaSet = true;
    } else if (impl_->safeAreaSet) {
        Screen::SetSafeArea({});
        impl_->safeAreaSet = false;
    }
}

SafeArea SafeAreaOf(const UnitRect& window, const UnitRect& usable, float pixelsPerUnit) {
    if (usable.width <= 0 || usable.height <= 0) {
        return {};
    }
    auto inset = [&](int units) { return static_cast<float>(std::max(units, 0)) * pixelsPerUnit; };
    SafeArea s;
    s.left = inset(usable.x - window.x);
    s.top = inset(usable.y - window.y);
    s.right = inset((window.x + window.width) - (usable.x + usable.width));
    s.bottom = inset((window.y + window.height) - (usable.y + usable.height));
    return s;
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    if (impl_->window) {
        SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    }
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    if (impl_->window) {
        SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    }
    return h;
}

void Window::BeginFrame() {
    PollEvents();
}

void Window::PollEvents() {
    if (!impl_->window) {
        return;
    }
    int ww = 1, wh = 1;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    const float sx = static_cast<float>(Screen::Width()) / static_cast<float>(std::max(ww, 1));
    const float sy = static_cast<float>(Screen::Height()) / static_cast<float>(std::max(wh, 1));
    // Window units, origin top-left, to drawable pixels, origin bottom-left.
    auto toPixels = [&](int x, int y) {
        return Vec2(static_cast<float>(x) * sx, static_cast<float>(wh - y) * sy);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        bool taken = false;
        for (auto& [id, hook] : impl_->hooks) {
            taken = hook(&e) || taken;
        }
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            // A phone app going away and coming back: the same as losing and
            // regaining focus. SDL on Android hands these over before the
            // event loop blocks in the background, so listeners still run
            // on the main thread in time to save.
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                impl_->CancelFingers();
                SetPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                ComeToForeground();
                break;
            case SDL_APP_TERMINATING:
                quit_ = true;
                break;
            case SDL_RENDER_DEVICE_RESET:
                AdoptCurrentContext();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                        UpdateScreen();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        impl_->minimised = true;
                        impl_->CancelFingers();
                        SetPaused(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        impl_->minimised = false;
                        UpdateScreen();
                        SetPaused(impl_->pauseOnFocusLoss && !impl_->focused);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        impl_->focused = false;
                        impl_->CancelFingers();
                        if (impl_->pauseOnFocusLoss) {
                            SetPaused(true);
                        }
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        impl_->focused = true;
                        SetPaused(impl_->minimised);
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        quit_ = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (!taken && e.key.repeat == 0) {
                    const Key k = KeyOf(e.key.keysym.sym);
                    if (k != Key::Unknown) {
                        Input::QueueKey(k, e.type == SDL_KEYDOWN);
                    }
                }
                break;
            case SDL_MOUSEMOTION:
                if (!taken && e.motion.which != SDL_TOUCH_MOUSEID) {
                    Input::QueuePointer(toPixels(e.motion.x, e.motion.y));
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (!taken && e.button.which != SDL_TOUCH_MOUSEID) {
                    Input::QueuePointer(toPixels(e.button.x, e.button.y));
                    Input::QueueMouseButton(ButtonOf(e.button.button),
                                            e.type == SDL_MOUSEBUTTONDOWN);
                }
                break;
            case SDL_MOUSEWHEEL:
                if (!taken && e.wheel.which != SDL_TOUCH_MOUSEID) {
                    const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                    Input::QueueMouseWheel(
                        Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions are 0..1 over the window, origin top-left.
                const Vec2 p(e.tfinger.x * static_cast<float>(Screen::Width()),
                             (1.0f - e.tfinger.y) * static_cast<float>(Screen::Height()));
                const int id = impl_->FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0 || taken) {
                    break;
                }
                const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
                Input::QueueTouch(id, phase, p);
                if (e.type == SDL_FINGERUP) {
                    impl_->fingers.erase(e.tfinger.fingerId);
                } else {
                    impl_->fingers[e.tfinger.fingerId].position = p;
                }
                break;
            }
            default:
                break;
        }
    }
    // The frame loop applies the queued input once every back-end has polled.
}

int Window::AddPauseListener(std::function<void(bool)> onPause) {
    const int id = impl_->nextId++;
    impl_->pauseListeners.emplace_back(id, std::move(onPause));
    return id;
}

void Window::RemovePauseListener(int id) {
    std::erase_if(impl_->pauseListeners, [id](const auto& p) { return p.first == id; });
}

void Window::SetPaused(bool paused) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    Log("window: ", paused ? "paused (in the background)" : "resumed");
    const auto listeners = impl_->pauseListeners;  // a listener may remove itself
    for (const auto& [id, fn] : listeners) {
        fn(paused);
    }
}

void Window::ComeToForeground() {
    // A context that cannot be made current again was lost while away.
    if (isOpen() && SDL_GL_MakeCurrent(impl_->window, impl_->context) != 0) {
        LogWarning("window: the GL context did not survive the background (", SDL_GetError(), ")");
        LoseContext();
    }
    impl_->minimised = false;  // back on the screen
    SetPaused(impl_->pauseOnFocusLoss && !impl_->focused);
}

int Window::AddContextResetListener(std::function<void()> onReset) {
    const int id = impl_->nextId++;
    impl_->contextListeners.emplace_back(id, std::move(onReset));
    return id;
}

void Window::RemoveContextResetListener(int id) {
    std::erase_if(impl_->contextListeners, [id](const auto& p) { return p.first == id; });
}

void Window::NotifyContextReset() {
    ++contextResets_;
    if (impl_->context) {
        Log("window: a new GL context (", contextName_, "); every GPU object is made again");
    }
    const auto listeners = impl_->contextListeners;  // a listener may remove itself
    for (const auto& [id, fn] : listeners) {
        fn();
    }
}

bool Window::LoseContext() {
    if (!isOpen()) {
        return false;
    }
    // Everything made in the old context goes with it, as on a phone.
    SDL_GL_MakeCurrent(impl_->window, nullptr);
    SDL_GL_DeleteContext(impl_->context);
    SetContextAttributes(impl_->made);
    impl_->context = SDL_GL_CreateContext(impl_->window);
    if (!impl_->context) {
        // Nothing can be drawn any more: the renderer carries on without
        // the GPU, and the run ends rather than showing a frozen picture.
        error_ = Str("cannot make a new GL context after losing one: ", SDL_GetError());
        LogError("window: ", error_, "; quitting");
        quit_ = true;
        NotifyContextReset();
        return false;
    }
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    NotifyContextReset();
    return true;
}

void Window::AdoptCurrentContext() {
    // SDL for Android makes a new context itself when the old one is gone on
    // return, makes it current and says so with this event.
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    if (!impl_->window || !current || current == impl_->context) {
        return;
    }
    impl_->context = current;
    NotifyContextReset();
}

void Window::SetFullscreen(bool on) {
    if (impl_->window &&
        SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        LogWarning("window: cannot switch full screen ", on ? "on" : "off", ": ", SDL_GetError());
    }
    UpdateScreen();
}

bool Window::fullscreen() const {
    return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::SetSize(int width, int height) {
    if (impl_->window) {
        SDL_SetWindowSize(impl_->window, std::max(width, 1), std::max(height, 1));
        UpdateScreen();
    }
}

void Window::SetTitle(const std::string& title) {
    if (impl_->window) {
        SDL_SetWindowTitle(impl_->window, title.c_str());
    }
}

bool Window::gles() const {
    return impl_->es;
}

void Window::MakeCurrent() {
    if (isOpen()) {
        SDL_GL_MakeCurrent(impl_->window, impl_->context);
    }
}

void Window::Present() {
    if (impl_->window) {
        SDL_GL_SwapWindow(impl_->window);
    }
}

void* Window::nativeWindow() const {
    return impl_->window;
}

void* Window::nativeContext() const {
    return impl_->context;
}

int Window::AddEventHook(std::function<bool(const void*)> hook) {
    const int id = impl_->nextId++;
    impl_->hooks.emplace_back(id, std::move(hook));
    return id;
}

void Window::RemoveEventHook(int id) {
    std::erase_if(impl_->hooks, [id](const auto& h) { return h.first == id; });
}

}  // namespace rv
