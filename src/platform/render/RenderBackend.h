// What draws a FrameData. The GL back-end draws with the window's context;
// the null back-end (headless runs, or when the GPU cannot be used) draws
// nothing, so everything above it runs the same either way.
#pragma once

#include "platform/render/FrameData.h"
#include "platform/render/PixelImage.h"

#include <string>

namespace rv {

class RenderTarget;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    [[nodiscard]] virtual bool hasGpu() const = 0;
    [[nodiscard]] virtual std::string name() const = 0;
    // Draws every pass, then the interface over the screen.
    virtual void Draw(const FrameData& frame) = 0;
    // Pixels of a render target, or of the screen's back buffer for null.
    virtual bool Read(const RenderTarget* target, int width, int height, PixelImage& out,
                      bool withAlpha) = 0;
    virtual void ReleaseTarget(uint64_t /*targetId*/) {}
    // Sweeps GPU copies of meshes and textures no longer drawn.
    virtual void EndFrame() {}
    // The context that held every GPU object is gone: forget them all
    // without a GL call, since their names may already mean something else.
    virtual void Abandon() {}
    // The largest width or height the GPU draws and reads back (texture,
    // renderbuffer and viewport limits together); 0 when there is no GPU.
    [[nodiscard]] virtual int maxDrawableSide() const { return 0; }
};

class NullBackend : public RenderBackend {
public:
    [[nodiscard]] bool hasGpu() const override { return false; }
    [[nodiscard]] std::string name() const override { return "null (no GPU)"; }
    void Draw(const FrameData&) override {}
    bool Read(const RenderTarget*, int, int, PixelImage&, bool) override;
};

}  // namespace rv
