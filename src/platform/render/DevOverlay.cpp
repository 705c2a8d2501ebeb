#include "platform/render/DevOverlay.h"

#include "platform/core/Log.h"
#include "platform/render/GlApi.h"
#include "platform/render/Window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

namespace rv {

std::unique_ptr<DevOverlay> DevOverlay::Create(Window& window) {
    if (!window.isOpen()) {
        return nullptr;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the game
    ImGui::StyleColorsDark();
    auto* sdlWindow = static_cast<SDL_Window*>(window.nativeWindow());
    if (!ImGui_ImplSDL2_InitForOpenGL(sdlWindow, window.nativeContext())) {
        LogError("render: the developer overlay cannot start on this window");
        ImGui::DestroyContext();
        return nullptr;
    }
    if (!ImGui_ImplOpenGL3_Init(window.gles() ? "#version 300 es" : "#version 330 core")) {
        LogError("render: the developer overlay cannot start its GL drawing");
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return nullptr;
    }
    return std::unique_ptr<DevOverlay>(new DevOverlay(window));
}

DevOverlay::DevOverlay(Window& window) : window_(window) {
    hook_ = window_.AddEventHook([this](const void* e) {
        ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(e));
        // Only a shown ImGui window keeps input from the game.
        if (!active_) {
            return false;
        }
        const auto* ev = static_cast<const SDL_Event*>(e);
        const ImGuiIO& io = ImGui::GetIO();
        switch (ev->type) {
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEWHEEL:
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                return io.WantCaptureMouse;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_TEXTINPUT:
                return io.WantCaptureKeyboard;
            default:
                return false;
        }
    });
}

DevOverlay::~DevOverlay() {
    window_.RemoveEventHook(hook_);
    window_.MakeCurrent();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    // After a lost context the names freed above are unknown to the new,
    // still empty one; the errors that leaves say nothing about our drawing.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void DevOverlay::NewFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    active_ = true;
}

void DevOverlay::Render() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // ImGui's GL back-end asks for desktop-only state (polygon mode) even on
    // ES; those harmless errors must not be reported as ours.
    while (glGetError() != GL_NO_ERROR) {
    }
}

bool DevOverlay::WantsInput() const {
    const ImGuiIO& io = ImGui::GetIO();
    return active_ && (io.WantCaptureMouse || io.WantCaptureKeyboard);
}

}  // namespace rv
