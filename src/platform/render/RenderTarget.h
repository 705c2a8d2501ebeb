// An off-screen picture a camera can draw into (any size the GPU allows,
// e.g. 4096x2048), with a 24-bit depth buffer, and its pixels read back.
// The GPU side is made on first use by the renderer and freed with the
// target. Headless runs have no GPU: drawing and reading report false.
#pragma once

#include "platform/render/PixelImage.h"

#include <cstdint>

namespace rv {

class RenderTarget {
public:
    RenderTarget(int width, int height, bool depthBuffer = true);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] bool depthBuffer() const { return depth_; }
    [[nodiscard]] uint64_t id() const { return id_; }

    // The last picture drawn into the target; RGB unless `withAlpha`. False
    // (with a log line) when nothing could be drawn or read.
    bool ReadPixels(PixelImage& out, bool withAlpha = false) const;

private:
    uint64_t id_;
    int width_;
    int height_;
    bool depth_;
};

}  // namespace rv
