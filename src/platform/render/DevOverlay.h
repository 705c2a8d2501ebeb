// The developer overlay's Dear ImGui layer on the window's SDL2 and GL
// back-ends. Made by the renderer when it has a GPU; the renderer decides
// what is drawn between NewFrame and Render.
#pragma once

#include <memory>

namespace rv {

class Window;

class DevOverlay {
public:
    // Null (with a log line) when ImGui cannot start on this window.
    [[nodiscard]] static std::unique_ptr<DevOverlay> Create(Window& window);
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    void NewFrame();
    void Render();
    // No ImGui frame this time: input goes to the game.
    void Idle() { active_ = false; }
    // Whether ImGui wants the pointer or keyboard (then the game should not).
    [[nodiscard]] bool WantsInput() const;

private:
    explicit DevOverlay(Window& window);
    Window& window_;
    int hook_ = 0;
    bool active_ = false;  // an ImGui frame was begun and should be drawn
};

}  // namespace rv
