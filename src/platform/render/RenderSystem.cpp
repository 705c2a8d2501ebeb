/*
 * Runs the per-frame rendering sequence and owns the back-end, the developer overlay and pending
 * screen captures. BeginFrame opens a frame, PhysicsStep follows each tick, and Render then builds
 * the frame data, draws it, adds the overlay, serves captures and presents. Without a usable GPU a
 * null back-end takes over, so the same calls work and visibility is still computed. The newest
 * instance is the current one and hands back to its predecessor when destroyed.
 */
#include "platform/render/RenderSystem.h"

#include "platform/core/Log.h"
#include "platform/input/Screen.h"
#include "platform/render/DevOverlay.h"
#include "platform/render/GlBackend.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Window.h"
#include "platform/scene/Scene.h"

#include <imgui.h>

namespace rv {
namespace {
RenderSystem* g_current = nullptr;

float Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<float, std::milli>(d).count();
}
}  // namespace

// Clears `out` so that a caller ignoring the return value sees an empty picture, not stale pixels.
bool NullBackend::Read(const RenderTarget*, int, int, PixelImage& out, bool) {
    out = PixelImage{};
    LogWarning("render: no pixels to read in a run without a GPU");
    return false;
}

RenderSystem::RenderSystem(Window* window) : window_(window), previous_(g_current) {
    g_current = this;
    StartGpu();
    if (window_) {
        contextListener_ = window_->AddContextResetListener([this] { OnContextReset(); });
    }
    lastRender_ = Clock::now();
}

// Leaves backend_ non-null on each path, which the rest of the class relies on when it calls
// through it unchecked. The overlay is created only alongside a GL back-end.
void RenderSystem::StartGpu() {
    if (window_ && window_->isOpen()) {
        std::string error;
        backend_ = CreateGlBackend(*window_, error);
        if (!backend_) {
            LogError("render: cannot draw with the GPU: ", error, "; carrying on without drawing");
        } else {
            overlay_ = DevOverlay::Create(*window_);
        }
    }
    if (!backend_) {
        backend_ = std::make_unique<NullBackend>();
    }
}

void RenderSystem::OnContextReset() {
    // Nothing is drawn between the loss and the new back-end, so no frame
    // needs the old one; pending captures wait for the next drawn frame.
    if (window_->isOpen()) {
        overlay_.reset();
    } else {
        // No context to free its GL objects in; its memory is left to the exit.
        (void)overlay_.release();
    }
    // The old back-end must forget its GPU objects before it is destroyed, because their names may
    // belong to something else in the new context.
    backend_->Abandon();
    backend_.reset();
    StartGpu();
    Log("render: drawing again with ", backend_->name());
}

// The listener goes first, since its callback captures `this`. The context is then made current so
// that the back-end is destroyed with its own context active.
RenderSystem::~RenderSystem() {
    if (window_) {
        window_->RemoveContextResetListener(contextListener_);
    }
    overlay_.reset();
    if (window_) {
        window_->MakeCurrent();
    }
    backend_.reset();
    // When a newer system is current, destroying this one leaves that system in place.
    if (g_current == this) {
        g_current = previous_;
    }
}

RenderSystem* RenderSystem::Current() {
    return g_current;
}

bool RenderSystem::hasGpu() const {
    return backend_->hasGpu();
}

std::string RenderSystem::backendName() const {
    return backend_->name();
}

// The flag lets a run without a GPU still build complete frame data; otherwise such a run computes
// visibility only.
bool RenderSystem::buildsWholeFrames() const {
    return wholeFramesWithoutGpu_ || backend_->hasGpu();
}

int RenderSystem::maxDrawableSide() const {
    return backend_->maxDrawableSide();
}

std::string RenderSystem::FrameSizeProblem(int width, int height) const {
    // A limit of 0 means the GPU sets none, leaving kMaxFrameSide as the bound.
    return FrameSizeProblem(width, height, hasGpu() ? maxDrawableSide() : 0);
}

std::string RenderSystem::FrameSizeProblem(int width, int height, int gpuLimit) {
    if (width < 1 || height < 1) {
        return Str("a ", width, "x", height, " frame has no pixels");
    }
    // The smaller of the two limits applies, and the message blames the GPU only when its limit is
    // the one in force. A side exactly at the limit is accepted.
    const bool gpuSmaller = gpuLimit > 0 && gpuLimit < kMaxFrameSide;
    const int limit = gpuSmaller ? gpuLimit : kMaxFrameSide;
    if (width <= limit && height <= limit) {
        return {};
    }
    return Str("a ", width, "x", height, " frame is beyond ",
               gpuSmaller ? "this GPU's limit of " : "", limit, " pixels a side");
}

// Must precede the frame's ticks: it restarts the tick timing and lets the builder prepare before
// PhysicsStep records poses.
void RenderSystem::BeginFrame() {
    frameStart_ = Clock::now();
    lastTickEnd_ = frameStart_;
    ticksThisFrame_ = 0;
    builder_.FrameStart();
}

void RenderSystem::PhysicsStep(float) {
    builder_.RecordTick();
    ++ticksThisFrame_;
    lastTickEnd_ = Clock::now();
}

void RenderSystem::Render(float interpolation) {
    const Clock::time_point t0 = Clock::now();
    const bool whole = buildsWholeFrames();
    if (whole) {
        builder_.Build(frame_, interpolation);
        frame_.ui = ui_;
    } else {
        // Clearing the list keeps an earlier frame's contents out of the draw-call and interface
        // counts below.
        frame_.Clear();
        builder_.BuildVisibility(interpolation);
    }
    const Clock::time_point t1 = Clock::now();
    // A window with a zero-sized drawable area skips drawing, overlay and presenting, while the
    // build still runs and keeps visibility current. A run without a window counts as drawable.
    const bool drawable =
        !window_ || (window_->drawableWidth() > 0 && window_->drawableHeight() > 0);
    if (drawable && whole) {
        backend_->Draw(frame_);
    }
    const Clock::time_point t2 = Clock::now();
    if (drawable) {
        DrawOverlay();
    }
    // Captures read the back buffer, so they must come after the overlay is drawn and before
    // Present, which may leave that buffer undefined.
    FinishCaptures();
    if (window_ && backend_->hasGpu() && drawable) {
        window_->Present();
        ++presentedFrames_;
    }
    backend_->EndFrame();

    const BuildStats& b = builder_.stats();
    stats_.drawCalls = CountDrawCalls(frame_);
    stats_.cameras = b.cameras;
    stats_.renderers = b.renderers;
    stats_.visibleRenderers = b.visibleRenderers;
    stats_.instances = b.instances;
    stats_.batches = b.batches;
    stats_.shadowBatches = b.shadowBatches;
    stats_.sprites = b.sprites;
    stats_.particles = b.particles;
    stats_.uiCommands = frame_.ui ? static_cast<int>(frame_.ui->commands.size()) : 0;
    stats_.buildMs = Ms(t1 - t0);
    stats_.submitMs = Ms(t2 - t1);
    // Measured from the start of the previous Render to the start of this one, so it spans the
    // whole loop and not just rendering.
    stats_.frameMs = Ms(t0 - lastRender_);
    // Average over the frame's ticks: if the second of two ticks ends 6 ms after BeginFrame, this
    // gives 3 ms. A frame without ticks reports 0 rather than dividing by zero.
    stats_.fixedMs = ticksThisFrame_ > 0
                         ? Ms(lastTickEnd_ - frameStart_) / static_cast<float>(ticksThisFrame_)
                         : 0;
    lastRender_ = t0;
}

void RenderSystem::RequestScreenCapture(std::function<void(const PixelImage&)> done) {
    if (done) {
        captures_.push_back(std::move(done));
    }
}

void RenderSystem::CaptureScreenToFile(const std::string& path) {
    // The path is captured by value because the callback runs later, from Render, when the
    // caller's string may be gone.
    RequestScreenCapture([path](const PixelImage& image) {
        if (image.empty()) {
            LogError("render: no screen picture for '", path, "' (nothing was drawn)");
        } else if (WritePng(path, image)) {
            Log("render: screen saved to '", path, "'");
        }
    });
}

void RenderSystem::FinishCaptures() {
    if (captures_.empty()) {
        return;
    }
    // One read serves all waiting callbacks. Without a GPU they still run, with an empty picture,
    // so no requester is left waiting.
    PixelImage image;
    if (backend_->hasGpu()) {
        backend_->Read(nullptr, frame_.screenWidth, frame_.screenHeight, image, false);
    } else {
        LogWarning("render: a screen capture was asked for in a run without a GPU");
    }
    // The list is moved out before the callbacks run, so one that requests another capture queues
    // it for a later pass instead of changing the vector being iterated.
    auto pending = std::move(captures_);
    captures_.clear();
    for (auto& done : pending) {
        done(image);
    }
}

bool RenderSystem::RenderCamera(const Camera& camera) {
    if (!camera.gameObject()) {
        return false;
    }
    if (!backend_->hasGpu()) {
        return false;  // nothing would draw the list
    }
    // Uses its own frame list, so drawing one camera on demand does not disturb frame_ or the
    // statistics taken from it.
    builder_.BuildSingle(single_, camera);
    backend_->Draw(single_);
    return true;
}

bool RenderSystem::ReadPixels(const RenderTarget& target, PixelImage& out, bool withAlpha) {
    return backend_->Read(&target, target.width(), target.height(), out, withAlpha);
}

void RenderSystem::ReleaseTarget(const RenderTarget& target) {
    if (window_) {
        window_->MakeCurrent();
    }
    backend_->ReleaseTarget(target.id());
}

int RenderSystem::AddImGuiPanel(std::function<void()> draw) {
    const int id = nextPanelId_++;
    panels_.push_back({id, std::move(draw)});
    return id;
}

void RenderSystem::RemoveImGuiPanel(int id) {
    // An unknown or already removed id simply matches nothing. Ids come from a counter, so
    // removing a panel does not shift the others' ids.
    std::erase_if(panels_, [id](const Panel& p) { return p.id == id; });
}

void RenderSystem::SetOverlayValue(const std::string& label, float value) {
    // A known label is updated in place, so values keep the order in which they were first set.
    for (auto& [name, v] : overlayValues_) {
        if (name == label) {
            v = value;
            return;
        }
    }
    overlayValues_.emplace_back(label, value);
}

// Runs before Render refreshes stats_, so the timings and counts shown are those of the previous
// Render.
void RenderSystem::DrawOverlay() {
    if (!overlay_) {
        return;
    }
    // Registered panels are drawn even while the developer window is hidden; only when both are
    // absent does the overlay idle.
    if (!overlayVisible_ && panels_.empty()) {
        overlay_->Idle();
        return;
    }
    overlay_->NewFrame();
    if (overlayVisible_) {
        ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowBgAlpha(0.7f);
        if (ImGui::Begin("Developer", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::Text("frame %.2f ms (%.0f fps)", stats_.frameMs,
                        stats_.frameMs > 0 ? 1000.0f / stats_.frameMs : 0.0f);
            ImGui::Text("fixed tick %.3f ms (game + physics)", stats_.fixedMs);
            ImGui::Text("render build %.3f ms, submit %.3f ms", stats_.buildMs, stats_.submitMs);
            const Scene* scene = Scene::Current();
            ImGui::Text("objects %d", scene ? static_cast<int>(scene->ObjectCount()) : 0);
            ImGui::Text("renderers %d visible %d", stats_.renderers, stats_.visibleRenderers);
            ImGui::Text("draw calls %d (shadow %d), instances %d", stats_.drawCalls,
                        stats_.shadowBatches, stats_.instances);
            ImGui::Text("sprites %d particles %d ui %d", stats_.sprites, stats_.particles,
                        stats_.uiCommands);
            ImGui::Text("%dx%d %s", Screen::Width(), Screen::Height(), backend_->name().c_str());
            for (const auto& [label, value] : overlayValues_) {
                ImGui::Text("%s %.3f", label.c_str(), static_cast<double>(value));
            }
        }
        // ImGui requires End after Begin even when Begin returns false for a collapsed window, so
        // it stays outside the `if`.
        ImGui::End();
    }
    // A panel may remove itself while drawing.
    const auto panels = panels_;
    for (const Panel& p : panels) {
        if (p.draw) {
            p.draw();
        }
    }
    overlay_->Render();
}

}  // namespace rv
