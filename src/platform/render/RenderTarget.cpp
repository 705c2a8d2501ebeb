/*
 * Gives each off-screen target an id and a size of at least 1x1, and passes reading and release to
 * the current RenderSystem, which must still exist for either to happen.
 */
#include "platform/render/RenderTarget.h"

#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <atomic>

namespace rv {
namespace {
std::atomic<uint64_t> g_nextTargetId{1};
}

RenderTarget::RenderTarget(int width, int height, bool depthBuffer)
    : id_(g_nextTargetId++),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      depth_(depthBuffer) {
    if (width < 1 || height < 1) {
        LogWarning("render: render target of ", width, "x", height, " made ", width_, "x", height_);
    }
}

RenderTarget::~RenderTarget() {
    // A target may outlive the service; then nothing is left to release it through.
    if (RenderSystem* rs = RenderSystem::Current()) {
        rs->ReleaseTarget(*this);
    }
}

bool RenderTarget::ReadPixels(PixelImage& out, bool withAlpha) const {
    RenderSystem* rs = RenderSystem::Current();
    if (!rs) {
        LogError("render: no renderer to read a render target from");
        return false;
    }
    return rs->ReadPixels(*this, out, withAlpha);
}

}  // namespace rv
