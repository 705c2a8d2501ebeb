// SDL is opened on first use instead of by the program loader: libSDL2 and
// the fifty libraries Debian links it to (X11, Wayland, PulseAudio, ALSA...)
// cost every start several milliseconds of loading and relocation before
// main, and a headless run never calls SDL at all. Each SDL function the
// engine (and the ImGui back-end) calls is defined here with SDL's own
// declaration and forwards to the library's; a function this file lacks is
// a link error, and a declaration that differs from SDL's a compile error.
// Android keeps linking SDL: its activity loads the library first anyway.
#include <SDL.h>
#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace {

// Holds the outcome of the one attempt to open SDL: either `handle` is set and `error` stays
// empty, or `handle` is null and `error` has the reason. Nothing here closes the handle, so
// function pointers taken from it stay good for the whole run.
struct Library {
    void* handle = nullptr;
    // SDL_GetError hands out a pointer into this string, so it must not change once Sdl() has
    // built it.
    std::string error;  // why it could not be opened
};

// Opens the library on the first call from any forwarder, even a clean-up one. The local static is
// built exactly once, also when two threads arrive together, and a failure is remembered too:
// later calls do not try again.
const Library& Sdl() {
    static const Library library = [] {
        Library l;
        // RTLD_NOW resolves the library's functions at once, so an unresolved one makes the open
        // fail here instead of ending the program at some later call. RTLD_LOCAL keeps SDL's names
        // out of the global scope; they are reached through dlsym on this handle.
        l.handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (l.handle == nullptr) {
            // dlerror may return null, and a std::string must not be built from null, hence the
            // fallback text below.
            const char* why = dlerror();
            l.error = std::string("SDL cannot be loaded: ") +
                      (why != nullptr ? why : "libSDL2-2.0.so.0 is missing");
        }
        return l;
    }();
    return library;
}

// Calls SDL's function `name`, whose type is that of `Self` (the forwarder
// below of the same name). Without the library (or the function) it does
// nothing and gives back a zero: SDL_InitSubSystem then fails, and
// SDL_GetError says why, so no window or sound device ever opens.
template <auto Self, typename... Args>
auto Call(const char* name, Args... args) {
    using Fn = decltype(Self);
    using Result = std::invoke_result_t<Fn, Args...>;
    // Each forwarder instantiates its own copy of this template, so `real` is a separate static
    // per function and dlsym runs once for each. The lookup goes through the library's handle
    // because a plain call by name would land in the forwarder again and recurse without end.
    static const Fn real =
        Sdl().handle != nullptr ? reinterpret_cast<Fn>(dlsym(Sdl().handle, name)) : nullptr;
    if (real == nullptr) {
        // Value-initialises whatever the function returns: null for pointers, 0 for numbers and
        // enums, and nothing at all for void. What that zero tells the caller depends on the
        // function, since many SDL calls use 0 for success.
        return Result();
    }
    // Returning a void expression is allowed in a void function, so this one line serves both
    // kinds.
    return real(args...);
}

}  // namespace

extern "C" {

// The pattern of every forwarder: the template argument supplies the type, the string the symbol
// to look up. The compiler does not compare the two, so a misspelt string still builds, finds no
// symbol and turns the call into a no-op.
int SDLCALL SDL_CaptureMouse(SDL_bool enabled) {
    return Call<&SDL_CaptureMouse>("SDL_CaptureMouse", enabled);
}

void SDLCALL SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
    Call<&SDL_CloseAudioDevice>("SDL_CloseAudioDevice", dev);
}

SDL_Cursor* SDLCALL SDL_CreateSystemCursor(SDL_SystemCursor id) {
    return Call<&SDL_CreateSystemCursor>("SDL_CreateSystemCursor", id);
}

// Null is also SDL's own failure value, so callers need no separate check for a missing library.
SDL_Window* SDLCALL SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    return Call<&SDL_CreateWindow>("SDL_CreateWindow", title, x, y, w, h, flags);
}

void SDLCALL SDL_DestroyWindow(SDL_Window* window) {
    Call<&SDL_DestroyWindow>("SDL_DestroyWindow", window);
}

void SDLCALL SDL_FreeCursor(SDL_Cursor* cursor) {
    Call<&SDL_FreeCursor>("SDL_FreeCursor", cursor);
}

SDL_GLContext SDLCALL SDL_GL_CreateContext(SDL_Window* window) {
    return Call<&SDL_GL_CreateContext>("SDL_GL_CreateContext", window);
}

void SDLCALL SDL_GL_DeleteContext(SDL_GLContext context) {
    Call<&SDL_GL_DeleteContext>("SDL_GL_DeleteContext", context);
}

SDL_GLContext SDLCALL SDL_GL_GetCurrentContext(void) {
    return Call<&SDL_GL_GetCurrentContext>("SDL_GL_GetCurrentContext");
}

// Without the library `w` and `h` are not written, so they keep what the caller put there.
void SDLCALL SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
    Call<&SDL_GL_GetDrawableSize>("SDL_GL_GetDrawableSize", window, w, h);
}

int SDLCALL SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
    return Call<&SDL_GL_MakeCurrent>("SDL_GL_MakeCurrent", window, context);
}

void SDLCALL SDL_GL_ResetAttributes(void) {
    Call<&SDL_GL_ResetAttributes>("SDL_GL_ResetAttributes");
}

int SDLCALL SDL_GL_SetAttribute(SDL_GLattr attr, int value) {
    return Call<&SDL_GL_SetAttribute>("SDL_GL_SetAttribute", attr, value);
}

int SDLCALL SDL_GL_SetSwapInterval(int interval) {
    return Call<&SDL_GL_SetSwapInterval>("SDL_GL_SetSwapInterval", interval);
}

void SDLCALL SDL_GL_SwapWindow(SDL_Window* window) {
    Call<&SDL_GL_SwapWindow>("SDL_GL_SwapWindow", window);
}

// The zero fallback reads as a centred stick.
Sint16 SDLCALL SDL_GameControllerGetAxis(SDL_GameController* gamecontroller,
                                         SDL_GameControllerAxis axis) {
    return Call<&SDL_GameControllerGetAxis>("SDL_GameControllerGetAxis", gamecontroller, axis);
}

Uint8 SDLCALL SDL_GameControllerGetButton(SDL_GameController* gamecontroller,
                                          SDL_GameControllerButton button) {
    return Call<&SDL_GameControllerGetButton>("SDL_GameControllerGetButton", gamecontroller,
                                              button);
}

SDL_GameController* SDLCALL SDL_GameControllerOpen(int joystick_index) {
    return Call<&SDL_GameControllerOpen>("SDL_GameControllerOpen", joystick_index);
}

// The caller owns the returned text and gives it back through SDL_free below, so that SDL's
// allocator both makes and releases it.
char* SDLCALL SDL_GetClipboardText(void) {
    return Call<&SDL_GetClipboardText>("SDL_GetClipboardText");
}

// Null also when SDL is loaded but no audio driver is initialised, so check before building a
// string from it.
const char* SDLCALL SDL_GetCurrentAudioDriver(void) {
    return Call<&SDL_GetCurrentAudioDriver>("SDL_GetCurrentAudioDriver");
}

const char* SDLCALL SDL_GetCurrentVideoDriver(void) {
    return Call<&SDL_GetCurrentVideoDriver>("SDL_GetCurrentVideoDriver");
}

int SDLCALL SDL_GetDisplayDPI(int displayIndex, float* ddpi, float* hdpi, float* vdpi) {
    return Call<&SDL_GetDisplayDPI>("SDL_GetDisplayDPI", displayIndex, ddpi, hdpi, vdpi);
}

int SDLCALL SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
    return Call<&SDL_GetDisplayUsableBounds>("SDL_GetDisplayUsableBounds", displayIndex, rect);
}

const char* SDLCALL SDL_GetError(void) {
    // Answers from the stored message when the library never opened, as there is no SDL to ask.
    // The text belongs to the static in Sdl() and must not be freed.
    if (Sdl().handle == nullptr) {
        return Sdl().error.c_str();
    }
    return Call<&SDL_GetError>("SDL_GetError");
}

// The zero fallback means no button is held; `x` and `y` are then left unwritten.
Uint32 SDLCALL SDL_GetGlobalMouseState(int* x, int* y) {
    return Call<&SDL_GetGlobalMouseState>("SDL_GetGlobalMouseState", x, y);
}

SDL_bool SDLCALL SDL_GetHintBoolean(const char* name, SDL_bool default_value) {
    return Call<&SDL_GetHintBoolean>("SDL_GetHintBoolean", name, default_value);
}

SDL_Window* SDLCALL SDL_GetKeyboardFocus(void) {
    return Call<&SDL_GetKeyboardFocus>("SDL_GetKeyboardFocus");
}

// The zero fallback is KMOD_NONE, no modifier held.
SDL_Keymod SDLCALL SDL_GetModState(void) {
    return Call<&SDL_GetModState>("SDL_GetModState");
}

SDL_Window* SDLCALL SDL_GetMouseFocus(void) {
    return Call<&SDL_GetMouseFocus>("SDL_GetMouseFocus");
}

Uint32 SDLCALL SDL_GetMouseState(int* x, int* y) {
    return Call<&SDL_GetMouseState>("SDL_GetMouseState", x, y);
}

Uint64 SDLCALL SDL_GetPerformanceCounter(void) {
    return Call<&SDL_GetPerformanceCounter>("SDL_GetPerformanceCounter");
}

// Zero without the library, so code that divides by it must first know that SDL is there.
Uint64 SDLCALL SDL_GetPerformanceFrequency(void) {
    return Call<&SDL_GetPerformanceFrequency>("SDL_GetPerformanceFrequency");
}

int SDLCALL SDL_GetWindowDisplayIndex(SDL_Window* window) {
    return Call<&SDL_GetWindowDisplayIndex>("SDL_GetWindowDisplayIndex", window);
}

Uint32 SDLCALL SDL_GetWindowFlags(SDL_Window* window) {
    return Call<&SDL_GetWindowFlags>("SDL_GetWindowFlags", window);
}

void SDLCALL SDL_GetWindowPosition(SDL_Window* window, int* x, int* y) {
    Call<&SDL_GetWindowPosition>("SDL_GetWindowPosition", window, x, y);
}

void SDLCALL SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    Call<&SDL_GetWindowSize>("SDL_GetWindowSize", window, w, h);
}

int SDLCALL SDL_InitSubSystem(Uint32 flags) {
    // Needs its own check because Call would give 0, which SDL defines as success; the caller
    // would then go on as if it had a working subsystem.
    if (Sdl().handle == nullptr) {
        return -1;
    }
    return Call<&SDL_InitSubSystem>("SDL_InitSubSystem", flags);
}

// Needs no check like the one in SDL_InitSubSystem: 0 is no valid device id and is how SDL itself
// reports failure.
SDL_AudioDeviceID SDLCALL SDL_OpenAudioDevice(const char* device, int iscapture,
                                              const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                              int allowed_changes) {
    return Call<&SDL_OpenAudioDevice>("SDL_OpenAudioDevice", device, iscapture, desired, obtained,
                                      allowed_changes);
}

void SDLCALL SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
    Call<&SDL_PauseAudioDevice>("SDL_PauseAudioDevice", dev, pause_on);
}

// Zero means no event is waiting, so a loop that polls until the queue is empty ends at once
// without the library.
int SDLCALL SDL_PollEvent(SDL_Event* event) {
    return Call<&SDL_PollEvent>("SDL_PollEvent", event);
}

int SDLCALL SDL_PushEvent(SDL_Event* event) {
    return Call<&SDL_PushEvent>("SDL_PushEvent", event);
}

void SDLCALL SDL_QuitSubSystem(Uint32 flags) {
    Call<&SDL_QuitSubSystem>("SDL_QuitSubSystem", flags);
}

int SDLCALL SDL_SetClipboardText(const char* text) {
    return Call<&SDL_SetClipboardText>("SDL_SetClipboardText", text);
}

void SDLCALL SDL_SetCursor(SDL_Cursor* cursor) {
    Call<&SDL_SetCursor>("SDL_SetCursor", cursor);
}

// Hints may be set before any subsystem starts, so this can be the call that opens the library.
SDL_bool SDLCALL SDL_SetHint(const char* name, const char* value) {
    return Call<&SDL_SetHint>("SDL_SetHint", name, value);
}

int SDLCALL SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    return Call<&SDL_SetWindowFullscreen>("SDL_SetWindowFullscreen", window, flags);
}

void SDLCALL SDL_SetWindowSize(SDL_Window* window, int w, int h) {
    Call<&SDL_SetWindowSize>("SDL_SetWindowSize", window, w, h);
}

void SDLCALL SDL_SetWindowTitle(SDL_Window* window, const char* title) {
    Call<&SDL_SetWindowTitle>("SDL_SetWindowTitle", window, title);
}

int SDLCALL SDL_ShowCursor(int toggle) {
    return Call<&SDL_ShowCursor>("SDL_ShowCursor", toggle);
}

// Frees SDL's per-thread data for the calling thread; threads that SDL did not create have to ask
// for this themselves.
void SDLCALL SDL_TLSCleanup(void) {
    Call<&SDL_TLSCleanup>("SDL_TLSCleanup");
}

void SDLCALL SDL_WarpMouseInWindow(SDL_Window* window, int x, int y) {
    Call<&SDL_WarpMouseInWindow>("SDL_WarpMouseInWindow", window, x, y);
}

// For memory that SDL allocated, such as the text from SDL_GetClipboardText; the C library's free
// may belong to a different allocator.
void SDLCALL SDL_free(void* mem) {
    Call<&SDL_free>("SDL_free", mem);
}

}  // extern "C"
