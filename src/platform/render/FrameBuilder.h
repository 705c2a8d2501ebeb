// The CPU half of the renderer: walks the registered cameras, renderers,
// sprites, particle systems and outlines, blends poses between physics
// ticks, culls against each camera's frustum (setting the visibility
// flags), and batches what is left into a FrameData. It needs no GPU, so
// headless runs and tests go through exactly this code.
#pragma once

#include "platform/render/FrameData.h"
#include "platform/render/Frustum.h"

#include <vector>

namespace rv {

class MeshRenderer;
class SpriteRenderer;
class ParticleSystem;

struct BuildStats {
    int cameras = 0;
    int renderers = 0;         // enabled, with a mesh and a material
    int visibleRenderers = 0;  // seen by at least one camera
    int instances = 0;
    int batches = 0;  // opaque and blended, all cameras
    int shadowBatches = 0;
    int sprites = 0;
    int particles = 0;
};

class FrameBuilder {
public:
    // Restarts pose histories of things moved since the last tick (frame start).
    void FrameStart();
    // Stores the current poses as the latest physics tick.
    void RecordTick();
    // Every enabled camera, in depth order; sets the visibility flags.
    void Build(FrameData& frame, float interpolation);
    // What game code reads from Build without the lists a back-end draws:
    // drawn poses, the same visibility flags and the counts of what is seen
    // (no instances, batches, shadows, outlines or quads). For runs with
    // nothing to draw.
    void BuildVisibility(float interpolation);
    // One camera at its current pose, for an immediate draw; flags untouched.
    void BuildSingle(FrameData& frame, const Camera& camera);

    [[nodiscard]] const BuildStats& stats() const { return stats_; }

    // World-to-light clip matrix covering what `view`/`projection` see up to
    // `distance` metres, for a sun travelling along `lightDir`.
    [[nodiscard]] static Mat4 FitShadow(const Mat4& view, const Camera& camera, float aspect,
                                        const Vec3& lightDir, float distance, int mapSize);

private:
    struct Item {
        MeshRenderer* renderer;
        BoundingSphere sphere;
        uint32_t layerBit;
        uint32_t passInstance;  // instance index in the pass being built
        uint32_t slot;          // the renderer's place in MeshRenderer's dense state
    };
    struct Entry {
        const Material* material;  // null in the shadow pass
        const Mesh* mesh;
        int subMesh;
        float depth;  // distance along the view, for blended surfaces
        uint32_t item;
    };
    struct QuadItem {
        float depth;
        int order;
        bool particle;
        void* source;
        Mat4 pose;
    };

    // `forDrawing` also makes each item's instance data and outline lookup.
    void Prepare(float interpolation, bool blendPoses, bool writeFlags, bool forDrawing);
    void CollectCameras();
    // Items an enabled camera saw in this frame.
    [[nodiscard]] int CountVisible() const;
    void BuildPass(FrameData& frame, const Camera& camera, const Mat4& cameraPose, bool writeFlags);
    void BuildShadow(FrameData& frame, CameraPass& pass, const Camera& camera, float aspect);
    void BuildOutlines(CameraPass& pass);
    void BuildQuads(FrameData& frame, CameraPass& pass, const Frustum& frustum,
                    const Mat4& cameraPose, bool writeFlags);
    // Writes instances in entry order and merges neighbours into batches;
    // `ownPass` records each item's instance for the pass's outlines.
    void EmitBatches(FrameData& frame, const std::vector<Entry>& entries,
                     std::vector<DrawBatch>& out, bool ownPass);

    std::vector<Item> items_;
    std::vector<InstanceData> itemInstances_;  // one per item, when drawing
    std::vector<Entry> opaque_;
    std::vector<Entry> blended_;
    std::vector<QuadItem> quadItems_;
    std::vector<const Camera*> cameras_;
    std::vector<Mat4> cameraPoses_;
    BuildStats stats_;
    float interpolation_ = 1;
};

}  // namespace rv
