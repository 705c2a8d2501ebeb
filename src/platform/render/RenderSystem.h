// The rendering service. Each frame it walks the enabled cameras,
// renderers, sprites, particle systems and outlines, sets every renderer's
// visibility flag from the camera frustums, blends poses between physics
// ticks, batches by mesh and material into instanced draws and hands the
// frame to its back-end, then draws the interface list and the developer
// overlay and presents.
//
// With a Window it draws through OpenGL ES 3.0 (or desktop GL 3.3 core);
// without one (headless), or when the GPU cannot be used, it has a null
// back-end and works out only what game code reads: the same poses,
// visibility flags and counts of what is seen, without the lists a GPU draws
// from (SetWholeFramesWithoutGpu asks for those too). When the window's context is lost, the
// back-end and the overlay start again in the new one; meshes, textures, render targets and the
// interface's atlases upload again as they are next drawn.
//
// Register it with the frame loop AFTER the physics service, so that its
// PhysicsStep records poses once physics has moved them. One instance at a
// time; RenderSystem::Current() reaches it.
#pragma once

#include "platform/render/FrameBuilder.h"
#include "platform/render/FrameData.h"
#include "platform/render/PixelImage.h"
#include "platform/scene/FrameLoop.h"
#include "platform/ui/UiDrawList.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rv {

class Window;
class RenderBackend;
class RenderTarget;
class DevOverlay;

struct RenderStats {
    int drawCalls = 0;
    int cameras = 0;
    int renderers = 0;
    int visibleRenderers = 0;
    int instances = 0;
    int batches = 0;
    int shadowBatches = 0;
    int sprites = 0;
    int particles = 0;
    int uiCommands = 0;
    float buildMs = 0;   // CPU: scene walk, culling, batching
    float submitMs = 0;  // CPU: handing the frame to the back-end
    float frameMs = 0;   // real time between two rendered frames
    float fixedMs = 0;   // real time of the frame's fixed ticks (game and physics), per tick
};

class RenderSystem : public EngineService {
public:
    // `window` may be null for a headless run; it must outlive the service.
    explicit RenderSystem(Window* window = nullptr);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    [[nodiscard]] static RenderSystem* Current();

    [[nodiscard]] bool hasGpu() const;
    [[nodiscard]] std::string backendName() const;
    // The largest width or height the GPU can draw; 0 without a GPU.
    [[nodiscard]] int maxDrawableSide() const;
    // Larger frames than this cannot be read back on the GPUs we target;
    // the limit when there is no GPU to ask.
    static constexpr int kMaxFrameSide = 8192;
    // Why a frame of `width` x `height` cannot be drawn and read back here
    // (beyond the GPU's limit or kMaxFrameSide); empty when it can.
    [[nodiscard]] std::string FrameSizeProblem(int width, int height) const;
    // The same for a GPU whose limit is `gpuLimit` (0: no GPU).
    [[nodiscard]] static std::string FrameSizeProblem(int width, int height, int gpuLimit);

    // EngineService.
    void BeginFrame() override;
    void PhysicsStep(float dt) override;
    void Render(float interpolation) override;

    // Whole frames (batches, shadows, outlines, quads, the interface's list,
    // draw-call counts) also without a GPU: for tests and benchmarks of them.
    void SetWholeFramesWithoutGpu(bool on) { wholeFramesWithoutGpu_ = on; }
    // Whether frames are built whole (a GPU draws them, or asked for).
    [[nodiscard]] bool buildsWholeFrames() const;

    // The interface's triangles for the following frames (null for none).
    // The list must stay alive while set.
    void SetUiDrawList(const UiDrawList* list) { ui_ = list; }
    [[nodiscard]] const UiDrawList* uiDrawList() const { return ui_; }

    // Reads the screen once the next frame is drawn (interface and any
    // ImGui panels included) and hands the pixels over; headless runs hand
    // an empty image.
    void RequestScreenCapture(std::function<void(const PixelImage&)> done);
    // Same, writing a PNG file; the result is logged.
    void CaptureScreenToFile(const std::string& path);

    // Immediate draw of one camera into its target (Camera::Render).
    bool RenderCamera(const Camera& camera);
    bool ReadPixels(const RenderTarget& target, PixelImage& out, bool withAlpha);
    void ReleaseTarget(const RenderTarget& target);

    // Developer overlay (Dear ImGui): frame and tick times, object and draw
    // counts. Off by default; nothing is drawn in headless runs.
    void SetOverlayVisible(bool visible) { overlayVisible_ = visible; }
    void ToggleOverlay() { overlayVisible_ = !overlayVisible_; }
    [[nodiscard]] bool overlayVisible() const { return overlayVisible_; }
    // Panels are drawn every frame inside the ImGui frame, overlay shown or
    // not. Returns an id for RemoveImGuiPanel.
    int AddImGuiPanel(std::function<void()> draw);
    void RemoveImGuiPanel(int id);
    // A named number shown in the overlay (e.g. a service's own timing).
    void SetOverlayValue(const std::string& label, float value);

    [[nodiscard]] const RenderStats& stats() const { return stats_; }
    // Frames handed to the window so far.
    [[nodiscard]] int presentedFrames() const { return presentedFrames_; }
    [[nodiscard]] const FrameData& lastFrame() const { return frame_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Panel {
        int id;
        std::function<void()> draw;
    };

    void DrawOverlay();
    void FinishCaptures();
    void StartGpu();
    void OnContextReset();

    Window* window_;
    std::unique_ptr<RenderBackend> backend_;
    std::unique_ptr<DevOverlay> overlay_;
    FrameBuilder builder_;
    FrameData frame_;
    FrameData single_;
    RenderStats stats_;
    const UiDrawList* ui_ = nullptr;
    std::vector<std::function<void(const PixelImage&)>> captures_;
    std::vector<Panel> panels_;
    std::vector<std::pair<std::string, float>> overlayValues_;
    int nextPanelId_ = 1;
    int contextListener_ = 0;
    bool overlayVisible_ = false;
    bool wholeFramesWithoutGpu_ = false;
    Clock::time_point frameStart_{};
    Clock::time_point lastRender_{};
    Clock::time_point lastTickEnd_{};
    int ticksThisFrame_ = 0;
    int presentedFrames_ = 0;
    RenderSystem* previous_ = nullptr;
};

}  // namespace rv
