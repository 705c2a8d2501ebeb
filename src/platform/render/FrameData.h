// One frame as the renderer's back-ends see it: for each camera, instanced
// batches of (mesh, sub-mesh, material), the sun's shadow pass, blended
// surfaces far to near, outlines, and camera-facing quads for sprites and
// particles; then the interface. Built on the CPU by FrameBuilder, drawn by
// a back-end (GL, or none in headless runs). Matrices are GL-ready: the
// view is the left-handed camera space, the projections map it to GL clip.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/ui/UiDrawList.h"

#include <cstdint>
#include <vector>

namespace rv {

class RenderTarget;

struct InstanceData {
    Mat4 model{1};
    Vec3 normal0{1, 0, 0};  // columns of the normal matrix
    Vec3 normal1{0, 1, 0};
    Vec3 normal2{0, 0, 1};
};

struct DrawBatch {
    const Mesh* mesh = nullptr;
    SubMesh subMesh;
    const Material* material = nullptr;  // null in the shadow pass
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
};

struct OutlineDraw {
    const Mesh* mesh = nullptr;
    uint32_t instance = 0;
    Color color;
    float width = 0;
};

struct QuadVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

struct QuadBatch {
    const Texture* texture = nullptr;  // null draws plain colour
    bool softCircle = false;           // particles: round and soft-edged
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct ShadowPass {
    bool enabled = false;
    Mat4 lightViewProj{1};
    std::vector<DrawBatch> batches;
};

struct CameraPass {
    void Clear();

    const Camera* camera = nullptr;
    RenderTarget* target = nullptr;  // null: the screen
    Vec2 targetSize{0};
    ViewportRect viewport;  // pixels
    CameraClear clear = CameraClear::Color;
    Color clearColor;
    Mat4 view{1};
    Mat4 projection{1};
    Vec3 position{0};
    ShadowPass shadow;
    std::vector<DrawBatch> opaque;
    std::vector<DrawBatch> blended;  // far to near
    std::vector<OutlineDraw> outlines;
    std::vector<QuadBatch> quads;  // far to near
};

struct SunData {
    bool present = false;
    Vec3 direction{0, -1, 0};  // direction the light travels
    Color color{1, 1, 1, 1};   // times intensity
    float shadowStrength = 0;
};

struct FrameData {
    std::vector<InstanceData> instances;
    std::vector<QuadVertex> quadVertices;
    std::vector<uint32_t> quadIndices;
    std::vector<CameraPass> passes;
    SunData sun;
    float time = 0;  // seconds, for animated materials
    int screenWidth = 0;
    int screenHeight = 0;
    const UiDrawList* ui = nullptr;

    // Keeps the arrays' storage for the next frame.
    void Clear();
};

// Draw calls a back-end issues for the frame.
[[nodiscard]] int CountDrawCalls(const FrameData& frame);

// True when a later pass of the frame clears every pixel of pass `index`
// (same target, colour clear, a viewport holding this one's) before it
// draws: nothing of that pass would show. Its renderers still count as
// seen by its camera.
[[nodiscard]] bool OverdrawnByLaterPass(const FrameData& frame, size_t index);

}  // namespace rv
