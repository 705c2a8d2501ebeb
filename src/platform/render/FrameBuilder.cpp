/*
 * Turns the live scene into a FrameData: per camera, batches of mesh instances, shadow casters,
 * outlines and sorted quads. Build, BuildVisibility and BuildSingle each start with Prepare, which
 * lists the drawable renderers with their poses and bounding spheres; the two that draw then run
 * BuildPass for each camera, while BuildVisibility only sets flags and counters. Within a pass the
 * main batches come first, because outlines reuse the instances they emit and the shadow step
 * reuses the same scratch list. Pose histories, kept up by FrameStart and RecordTick, let Build
 * and BuildVisibility blend poses by the interpolation factor.
 */
#include "platform/render/FrameBuilder.h"

#include "platform/input/Screen.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rv {
namespace {
// Marks an item with no instance in the current pass, either because it was culled or because it
// had no material to draw with.
constexpr uint32_t kNoInstance = std::numeric_limits<uint32_t>::max();
// Casters up to this far beyond the covered slice, towards the sun, still shadow it.
constexpr float kCasterMargin = 60.0f;

InstanceData MakeInstance(const Mat4& model) {
    InstanceData d;
    d.model = model;
    const Mat3 m(model);
    Mat3 n = std::abs(glm::determinant(m)) > 1e-12f ? glm::inverseTranspose(m) : m;
    d.normal0 = n[0];
    d.normal1 = n[1];
    d.normal2 = n[2];
    return d;
}

// BuildPass and BuildQuads take column 0 of a camera pose as right, 1 as up and 2 as forward.
// Normalizing removes the scale the pose carries.
Vec3 Column(const Mat4& m, int i) {
    return math::Normalized(Vec3(m[i]));
}

// Submeshes are compared by index range, not by number, since the range is what a draw call uses.
bool SameBatch(const DrawBatch& b, const Material* mat, const Mesh* mesh, const SubMesh& sub) {
    return b.material == mat && b.mesh == mesh && b.subMesh.firstIndex == sub.firstIndex &&
           b.subMesh.indexCount == sub.indexCount;
}

// First sort key for opaque entries, so that materials of one kind end up next to each other.
int KindOrder(const Material* m) {
    return m ? static_cast<int>(m->kind) : 0;
}

// The culling tests, shared by whole frames and visibility-only ones so
// their flags cannot drift apart.
bool InView(const BoundingSphere& sphere, uint32_t layerBit, uint32_t mask,
            const Frustum& frustum) {
    // The cheap layer test comes first and spares the sphere test for layers this camera ignores.
    return (mask & layerBit) && frustum.IntersectsSphere(sphere.center, sphere.radius);
}

// World size taken from the lengths of the pose's axes. The absolute value lets a sprite mirrored
// by a negative size pass the culling test; BuildQuads keeps the sign when it places the corners.
Vec2 SpriteSize(const SpriteRenderer& s, const Mat4& pose) {
    const Vec2 scale(glm::length(Vec3(pose[0])), glm::length(Vec3(pose[1])));
    return glm::abs(s.size * scale);
}

// The sphere sits on the pivot, so its radius is the whole diagonal rather than half. A 3 by 4
// sprite gets radius 5, just enough to reach the far corner when the pivot is in the opposite one.
// This holds for pivots from 0 to 1.
bool SpriteInView(const SpriteRenderer& s, const Mat4& pose, uint32_t mask,
                  const Frustum& frustum) {
    const Vec2 size = SpriteSize(s, pose);
    return size.x > 0 && size.y > 0 && s.color.a > 0 && (mask & (1u << s.gameObject()->layer())) &&
           frustum.IntersectsSphere(Vec3(pose[3]), glm::length(size));
}

// An empty system is rejected before its bounds are asked for.
bool ParticlesInView(const ParticleSystem& p, uint32_t mask, const Frustum& frustum) {
    return !p.particles().empty() && (mask & (1u << p.gameObject()->layer())) &&
           frustum.IntersectsSphere(p.boundsCenter(), p.boundsRadius());
}
}  // namespace

void CameraPass::Clear() {
    *this = CameraPass{};
}

// True when a single later pass on the same target clears colour over the whole viewport, so
// nothing this pass draws there survives. A viewport of 100x50 at (0, 0) is covered by a later
// 200x100 one at (0, 0), but not by two later passes that each cover half of it. An index past the
// end gives false.
bool OverdrawnByLaterPass(const FrameData& frame, size_t index) {
    if (index >= frame.passes.size()) {
        return false;
    }
    const CameraPass& pass = frame.passes[index];
    const ViewportRect& v = pass.viewport;
    for (size_t j = index + 1; j < frame.passes.size(); ++j) {
        const CameraPass& later = frame.passes[j];
        const ViewportRect& w = later.viewport;
        if (later.target == pass.target && later.clear == CameraClear::Color && w.x <= v.x &&
            w.y <= v.y && w.x + w.width >= v.x + v.width && w.y + w.height >= v.y + v.height) {
            return true;
        }
    }
    return false;
}

void FrameData::Clear() {
    instances.clear();
    quadVertices.clear();
    quadIndices.clear();
    passes.clear();
    ui = nullptr;
}

// Counts one call per batch, outline and quad run, in step with the lists BuildPass fills. Shadow
// batches count only while the pass has shadows enabled, and UI commands without indices are left
// out.
int CountDrawCalls(const FrameData& frame) {
    size_t n = 0;
    for (const CameraPass& p : frame.passes) {
        n += (p.shadow.enabled ? p.shadow.batches.size() : 0) + p.opaque.size() + p.blended.size() +
             p.outlines.size() + p.quads.size();
    }
    if (frame.ui) {
        for (const UiDrawCommand& c : frame.ui->commands) {
            n += c.indexCount > 0 ? 1 : 0;
        }
    }
    return static_cast<int>(n);
}

// Covers the same three groups as RecordTick: mesh slots, sprites and cameras. Another kind of
// object with a blended pose would need a line in both.
void FrameBuilder::FrameStart() {
    for (MeshRenderer::Slot& slot : MeshRenderer::Slots()) {
        slot.history.Rebase(*slot.transform);
    }
    for (SpriteRenderer* s : SpriteRenderer::All()) {
        s->history_.Rebase(*s->transform());
    }
    for (Camera* c : Camera::All()) {
        c->history_.Rebase(*c->transform());
    }
}

void FrameBuilder::RecordTick() {
    for (MeshRenderer::Slot& slot : MeshRenderer::Slots()) {
        slot.history.Record(*slot.transform);
    }
    for (SpriteRenderer* s : SpriteRenderer::All()) {
        s->history_.Record(*s->transform());
    }
    for (Camera* c : Camera::All()) {
        c->history_.Record(*c->transform());
    }
}

// Fills items_ for the passes that follow. blendPoses chooses the interpolated pose over the
// current one, writeFlags resets and rewrites the visible flags and drawn poses, and forDrawing
// also fills itemInstances_, which EmitBatches reads by the same index as items_. Without
// forDrawing, only culling may follow.
void FrameBuilder::Prepare(float interpolation, bool blendPoses, bool writeFlags, bool forDrawing) {
    interpolation_ = interpolation;
    items_.clear();
    itemInstances_.clear();
    std::vector<MeshRenderer::Slot>& slots = MeshRenderer::Slots();
    for (uint32_t i = 0; i < slots.size(); ++i) {
        MeshRenderer::Slot& slot = slots[i];
        // Reset before the early exits below, so a renderer that has lost its mesh does not stay
        // visible from the last frame.
        if (writeFlags) {
            slot.visible = false;
        }
        const MeshRenderer* r = slot.renderer;
        if (!r->mesh || r->materials.empty() || !r->mesh->Drawable()) {
            continue;
        }
        const Mat4& now = slot.transform->localToWorldMatrix();
        // A NaN or infinity would spread into the bounding sphere, the depth used for sorting and
        // the instance data.
        if (!math::IsFinite(Vec3(now[3])) || !math::IsFinite(Vec3(now[0])) ||
            !math::IsFinite(Vec3(now[1])) || !math::IsFinite(Vec3(now[2]))) {
            continue;  // a broken pose is neither drawn nor visible
        }
        const Mat4 model = blendPoses ? slot.history.Blend(now, interpolation) : now;
        if (writeFlags) {
            slot.drawn = model;
        }
        if (forDrawing) {
            // Taken before the push, so it is the index this item is about to get. BuildOutlines
            // uses it to get from a renderer back to its item.
            slot.renderer->item_ = static_cast<uint32_t>(items_.size());
            itemInstances_.push_back(MakeInstance(model));
        }
        items_.push_back({slot.renderer, TransformSphere(r->mesh->bounds(), model), slot.layerBit,
                          kNoInstance, i});
    }
    for (SpriteRenderer* s : SpriteRenderer::All()) {
        const Mat4& now = s->transform()->localToWorldMatrix();
        // BuildQuads and BuildVisibility read drawn_ later, so both cull a sprite by the same
        // blended pose.
        if (writeFlags) {
            s->visible_ = false;
            s->drawn_ = blendPoses ? s->history_.Blend(now, interpolation) : now;
        }
    }
    if (writeFlags) {
        for (ParticleSystem* p : ParticleSystem::All()) {
            p->visible_ = false;
        }
    }
}

// Reads the flags once all cameras have been culled, so a renderer seen by two cameras counts
// once.
int FrameBuilder::CountVisible() const {
    const std::vector<MeshRenderer::Slot>& slots = MeshRenderer::Slots();
    int n = 0;
    for (const Item& item : items_) {
        n += slots[item.slot].visible ? 1 : 0;
    }
    return n;
}

// Leaves out cameras whose viewport is under one pixel, then orders the rest by rising depth, so a
// camera with a higher depth gets a later pass. The stable sort keeps cameras of equal depth in
// their listed order from frame to frame.
void FrameBuilder::CollectCameras() {
    cameras_.clear();
    for (const Camera* c : Camera::All()) {
        const ViewportRect r = c->pixelRect();
        if (r.width >= 1 && r.height >= 1) {
            cameras_.push_back(c);
        }
    }
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

void FrameBuilder::Build(FrameData& frame, float interpolation) {
    frame.Clear();
    stats_ = {};
    Prepare(interpolation, true, true, true);
    CollectCameras();

    // The sun must be set before the passes, because BuildShadow reads its direction and strength
    // from the frame.
    if (const Light* sun = Light::Sun()) {
        frame.sun.present = true;
        frame.sun.direction = math::Normalized(sun->direction());
        // Negative intensity counts as zero, but there is no upper limit: a channel of 0.8 at
        // intensity 2 becomes 1.6.
        const float k = std::max(sun->intensity, 0.0f);
        frame.sun.color = {sun->color.r * k, sun->color.g * k, sun->color.b * k, 1};
        // Zero strength is also how switched-off shadows reach BuildShadow, which then returns
        // early.
        frame.sun.shadowStrength = sun->shadows ? math::Clamp01(sun->shadowStrength) : 0.0f;
    } else {
        frame.sun = {};
    }

    for (const Camera* c : cameras_) {
        const Mat4 pose = c->history_.Blend(c->transform()->localToWorldMatrix(), interpolation);
        BuildPass(frame, *c, pose, true);
    }

    frame.time = static_cast<float>(Time::Now());
    frame.screenWidth = Screen::Width();
    frame.screenHeight = Screen::Height();
    stats_.cameras = static_cast<int>(cameras_.size());
    stats_.renderers = static_cast<int>(items_.size());
    // Has to come after the pass loop, which sets the visible flags being counted.
    stats_.visibleRenderers = CountVisible();
    stats_.instances = static_cast<int>(frame.instances.size());
}

// Sets the same visible flags as Build without making instances or batches. It goes through the
// same Prepare, camera list and culling helpers, so a change to culling belongs in those helpers.
// Sprite and particle counters add up per camera: a sprite seen by two cameras counts twice.
void FrameBuilder::BuildVisibility(float interpolation) {
    stats_ = {};
    Prepare(interpolation, true, true, false);
    CollectCameras();
    std::vector<MeshRenderer::Slot>& slots = MeshRenderer::Slots();
    for (const Camera* c : cameras_) {
        const Mat4 pose = c->history_.Blend(c->transform()->localToWorldMatrix(), interpolation);
        const Frustum frustum(c->projectionMatrix() * Camera::ViewFromPose(pose));
        const uint32_t mask = c->cullingMask;
        for (const Item& item : items_) {
            if (InView(item.sphere, item.layerBit, mask, frustum)) {
                slots[item.slot].visible = true;
            }
        }
        for (SpriteRenderer* s : SpriteRenderer::All()) {
            if (SpriteInView(*s, s->drawn_, mask, frustum)) {
                s->visible_ = true;
                ++stats_.sprites;
            }
        }
        for (ParticleSystem* p : ParticleSystem::All()) {
            if (ParticlesInView(*p, mask, frustum)) {
                p->visible_ = true;
                stats_.particles += p->particleCount();
            }
        }
    }
    stats_.cameras = static_cast<int>(cameras_.size());
    stats_.renderers = static_cast<int>(items_.size());
    stats_.visibleRenderers = CountVisible();
}

// Renders one given camera from the current poses, with no blending. The visible flags and drawn
// poses stay as the last Build or BuildVisibility left them, and for the same reason
// visibleRenderers stays at zero in the stats.
void FrameBuilder::BuildSingle(FrameData& frame, const Camera& camera) {
    frame.Clear();
    stats_ = {};
    Prepare(1.0f, false, false, true);
    if (const Light* sun = Light::Sun()) {
        frame.sun.present = true;
        frame.sun.direction = math::Normalized(sun->direction());
        const float k = std::max(sun->intensity, 0.0f);
        frame.sun.color = {sun->color.r * k, sun->color.g * k, sun->color.b * k, 1};
        frame.sun.shadowStrength = sun->shadows ? math::Clamp01(sun->shadowStrength) : 0.0f;
    }
    BuildPass(frame, camera, camera.transform()->localToWorldMatrix(), false);
    frame.time = static_cast<float>(Time::Now());
    frame.screenWidth = Screen::Width();
    frame.screenHeight = Screen::Height();
    stats_.cameras = 1;
    stats_.renderers = static_cast<int>(items_.size());
    stats_.instances = static_cast<int>(frame.instances.size());
}

// Copies one instance per entry into the frame and merges neighbouring entries that share
// material, mesh and index range. Three matching entries at instances 10, 11 and 12 become one
// batch with firstInstance 10 and instanceCount 3. Only neighbours merge, so the caller's sort
// decides how many batches come out.
void FrameBuilder::EmitBatches(FrameData& frame, const std::vector<Entry>& entries,
                               std::vector<DrawBatch>& out, bool ownPass) {
    for (const Entry& e : entries) {
        Item& item = items_[e.item];
        const uint32_t index = static_cast<uint32_t>(frame.instances.size());
        frame.instances.push_back(itemInstances_[e.item]);
        // The shadow pass sends false here, so its copies do not replace the main-pass instance
        // that outlines refer to.
        if (ownPass) {
            item.passInstance = index;
        }
        const SubMesh sub = e.mesh->subMesh(e.subMesh);
        // A batch draws one unbroken run of instances, so the new index must directly follow the
        // last one in the batch.
        if (!out.empty() && SameBatch(out.back(), e.material, e.mesh, sub) &&
            out.back().firstInstance + out.back().instanceCount == index) {
            ++out.back().instanceCount;
        } else {
            out.push_back({e.mesh, sub, e.material, index, 1});
        }
    }
}

void FrameBuilder::BuildPass(FrameData& frame, const Camera& camera, const Mat4& cameraPose,
                             bool writeFlags) {
    // This reference is valid until the next pass is added to the frame, so nothing called from
    // here may add one.
    CameraPass& pass = frame.passes.emplace_back();
    pass.camera = &camera;
    pass.target = camera.targetTexture();
    pass.targetSize = camera.targetSize();
    pass.viewport = camera.pixelRect();
    pass.clear = camera.clearFlags;
    pass.clearColor = camera.backgroundColor;
    pass.view = Camera::ViewFromPose(cameraPose);
    pass.projection = camera.projectionMatrix();
    pass.position = Vec3(cameraPose[3]);
    const Vec3 forward = Column(cameraPose, 2);
    const Frustum frustum(pass.projection * pass.view);

    opaque_.clear();
    blended_.clear();
    std::vector<MeshRenderer::Slot>& slots = MeshRenderer::Slots();
    for (uint32_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        // Items are shared by all cameras, so the previous pass's instance must be forgotten
        // before this camera culls.
        item.passInstance = kNoInstance;
        if (!InView(item.sphere, item.layerBit, camera.cullingMask, frustum)) {
            continue;
        }
        if (writeFlags) {
            slots[item.slot].visible = true;
        }
        const Mesh* mesh = item.renderer->mesh.get();
        // Distance along the view direction, not straight-line distance, so objects on a plane
        // facing the camera get equal depth.
        const float depth = glm::dot(item.sphere.center - pass.position, forward);
        for (int sub = 0; sub < mesh->subMeshCount(); ++sub) {
            const Material* mat = item.renderer->MaterialFor(sub);
            if (!mat) {
                continue;
            }
            (mat->blended() ? blended_ : opaque_).push_back({mat, mesh, sub, depth, i});
        }
    }
    // Groups entries that can share a batch, with kind and material as the outer keys. std::less
    // is used because plain < on pointers to unrelated objects has no guaranteed order.
    std::sort(opaque_.begin(), opaque_.end(), [](const Entry& a, const Entry& b) {
        if (KindOrder(a.material) != KindOrder(b.material)) {
            return KindOrder(a.material) < KindOrder(b.material);
        }
        if (a.material != b.material) {
            return std::less<const Material*>()(a.material, b.material);
        }
        if (a.mesh != b.mesh) {
            return std::less<const Mesh*>()(a.mesh, b.mesh);
        }
        return a.subMesh < b.subMesh;
    });
    // Blending needs the farthest surface first: depth 12 is drawn before depth 5. Equal depths
    // keep item and submesh order, so they do not swap between frames.
    std::stable_sort(blended_.begin(), blended_.end(),
                     [](const Entry& a, const Entry& b) { return a.depth > b.depth; });
    EmitBatches(frame, opaque_, pass.opaque, true);
    EmitBatches(frame, blended_, pass.blended, true);
    stats_.batches += static_cast<int>(pass.opaque.size() + pass.blended.size());

    // Reuses opaque_ as scratch, so it must come after the opaque entries have been emitted.
    BuildShadow(frame, pass, camera, camera.aspect());
    BuildOutlines(pass);
    BuildQuads(frame, pass, frustum, cameraPose, writeFlags);
}

// Builds the light's orthographic view-projection around the part of the camera's view from the
// near plane to the shadow distance. It fits a sphere rather than a tight box, so the covered size
// does not change as the camera turns.
Mat4 FrameBuilder::FitShadow(const Mat4& view, const Camera& camera, float aspect,
                             const Vec3& lightDir, float distance, int mapSize) {
    // Keeps the slice valid for the perspective matrix: near is above zero and far is at least 0.1
    // beyond it, even with a tiny shadow distance.
    const float n = std::max(camera.nearClipPlane, 1e-3f);
    const float f = std::max(std::min(distance, camera.farClipPlane), n + 0.1f);
    const float fov = std::clamp(camera.fieldOfView, 0.01f, 179.0f) * math::kDeg2Rad;
    const Mat4 inv = glm::inverse(glm::perspective(fov, aspect, n, f) * view);
    Vec3 corners[8];
    Vec3 center(0);
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the signs of x, y and z: i = 5 (binary 101) gives (1, -1,
        // 1). Dividing by w below turns the unprojected point into a world position.
        const Vec4 c = inv * Vec4(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1, 1);
        corners[i] = Vec3(c) / c.w;
        center += corners[i] / 8.0f;
    }
    float radius = 0;
    for (const Vec3& c : corners) {
        radius = std::max(radius, glm::distance(c, center));
    }
    // Rounds up to the next half unit, so 23.2 becomes 23.5. Small rounding differences in the
    // corners then seldom change the texel size.
    radius = std::ceil(radius * 2.0f) / 2.0f;  // steady size while the camera turns

    Vec3 dir = math::Normalized(lightDir);
    if (dir == Vec3(0)) {
        dir = Vec3(0, -1, 0);
    }
    // lookAt breaks down when up is parallel to the view direction, so a nearly vertical light
    // uses Z instead.
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Vec3 eye = center - dir * (radius + kCasterMargin);
    const Mat4 lightView = glm::lookAt(eye, center, up);
    // The eye is radius + kCasterMargin before the centre, so this depth ends exactly at the far
    // side of the sphere. With radius 20 the eye stands 80 away and the range is 100.
    Mat4 lightProj = glm::ortho(-radius, radius, -radius, radius, 0.0f, 2 * radius + kCasterMargin);
    // Move in whole shadow-map texels so edges do not shimmer as the camera moves.
    const float half = static_cast<float>(std::max(mapSize, 1)) * 0.5f;
    // Uses the world origin as a fixed reference point. With a 2048 map, an x of 0.3 lies at texel
    // 307.2, so the projection shifts by -0.2 / 1024 to put it on 307. Adding to the translation
    // column is enough because an orthographic projection keeps w at 1.
    const Vec4 origin = lightProj * lightView * Vec4(0, 0, 0, 1);
    const Vec2 texel = Vec2(origin) * half;
    const Vec2 offset = (glm::round(texel) - texel) / half;
    lightProj[3][0] += offset.x;
    lightProj[3][1] += offset.y;
    return lightProj * lightView;
}

void FrameBuilder::BuildShadow(FrameData& frame, CameraPass& pass, const Camera& camera,
                               float aspect) {
    pass.shadow.enabled = false;
    if (!frame.sun.present || frame.sun.shadowStrength <= 0) {
        return;
    }
    const RenderSettings& settings = RenderSettings::Current();
    pass.shadow.enabled = true;
    pass.shadow.lightViewProj = FitShadow(pass.view, camera, aspect, frame.sun.direction,
                                          settings.shadowDistance, settings.shadowMapSize);
    const Frustum light(pass.shadow.lightViewProj);
    opaque_.clear();
    for (uint32_t i = 0; i < items_.size(); ++i) {
        // Casters are culled against the light's volume, not the camera's view, so an object off
        // screen can still throw its shadow into it. The camera's layer mask still applies.
        const Item& item = items_[i];
        if (!item.renderer->castShadows || !(camera.cullingMask & item.layerBit) ||
            !light.IntersectsSphere(item.sphere.center, item.sphere.radius)) {
            continue;
        }
        const Mesh* mesh = item.renderer->mesh.get();
        for (int sub = 0; sub < mesh->subMeshCount(); ++sub) {
            const Material* mat = item.renderer->MaterialFor(sub);
            if (mat && !mat->blended()) {
                // The material is left null so that casters with different materials share a
                // batch; the sort below therefore looks only at mesh and submesh.
                opaque_.push_back({nullptr, mesh, sub, 0, i});
            }
        }
    }
    std::sort(opaque_.begin(), opaque_.end(), [](const Entry& a, const Entry& b) {
        if (a.mesh != b.mesh) {
            return std::less<const Mesh*>()(a.mesh, b.mesh);
        }
        return a.subMesh < b.subMesh;
    });
    EmitBatches(frame, opaque_, pass.shadow.batches, false);
    stats_.shadowBatches += static_cast<int>(pass.shadow.batches.size());
}

// Draws each outline from the instance its renderer already has in this pass, so it must run after
// the main EmitBatches calls. A renderer culled for this camera gets no outline.
void FrameBuilder::BuildOutlines(CameraPass& pass) {
    for (const Outline* o : Outline::All()) {
        if (o->width <= 0 || o->color.a <= 0) {
            continue;
        }
        for (const MeshRenderer* r : o->gameObject()->GetComponentsInChildren<MeshRenderer>()) {
            // A renderer left out of this frame keeps a stale index.
            const uint32_t i = r->item_;
            // The range check must come first, as the stale index may lie past the end of items_.
            // Comparing the renderer then catches an index that now belongs to another one.
            if (i >= items_.size() || items_[i].renderer != r ||
                items_[i].passInstance == kNoInstance || !r->enabled()) {
                continue;
            }
            pass.outlines.push_back({r->mesh.get(), items_[i].passInstance, o->color, o->width});
        }
    }
}

// Sorts sprites and whole particle systems together, then writes their quads into the frame's
// shared vertex and index lists. A system is placed by its bounds centre as one unit, and its
// particles keep their own order.
void FrameBuilder::BuildQuads(FrameData& frame, CameraPass& pass, const Frustum& frustum,
                              const Mat4& cameraPose, bool writeFlags) {
    const Vec3 forward = Column(cameraPose, 2);
    const Vec3 camRight = Column(cameraPose, 0);
    const Vec3 camUp = Column(cameraPose, 1);
    const uint32_t mask = pass.camera->cullingMask;
    quadItems_.clear();
    for (SpriteRenderer* s : SpriteRenderer::All()) {
        // BuildSingle leaves drawn_ alone, so a pass without flags reads the transform directly.
        const Mat4 pose = writeFlags ? s->drawn_ : s->transform()->localToWorldMatrix();
        if (!SpriteInView(*s, pose, mask, frustum)) {
            continue;
        }
        const Vec3 center(pose[3]);
        if (writeFlags) {
            s->visible_ = true;
        }
        quadItems_.push_back(
            {glm::dot(center - pass.position, forward), s->sortingOrder, false, s, pose});
        ++stats_.sprites;
    }
    for (ParticleSystem* p : ParticleSystem::All()) {
        if (!ParticlesInView(*p, mask, frustum)) {
            continue;
        }
        if (writeFlags) {
            p->visible_ = true;
        }
        quadItems_.push_back({glm::dot(p->boundsCenter() - pass.position, forward), 0, true, p,
                              p->transform()->localToWorldMatrix()});
    }
    // Farthest first; sortingOrder only settles exactly equal depths, where the higher order is
    // drawn later and so on top. Particle systems take part with order 0.
    std::stable_sort(quadItems_.begin(), quadItems_.end(),
                     [](const QuadItem& a, const QuadItem& b) {
                         if (a.depth != b.depth) {
                             return a.depth > b.depth;
                         }
                         return a.order < b.order;
                     });

    // origin is the corner at uv (0, 0), and right and up are full edge vectors. Indices are
    // relative to the whole frame's vertex list: the first quad uses 0, 1, 2, 0, 2, 3 and the
    // second 4, 5, 6, 4, 6, 7.
    auto addQuad = [&](const Vec3& origin, const Vec3& right, const Vec3& up, Vec2 uvMax,
                       const Color& color) {
        const uint32_t base = static_cast<uint32_t>(frame.quadVertices.size());
        frame.quadVertices.push_back({origin, {0, 0}, color});
        frame.quadVertices.push_back({origin + right, {uvMax.x, 0}, color});
        frame.quadVertices.push_back({origin + right + up, {uvMax.x, uvMax.y}, color});
        frame.quadVertices.push_back({origin + up, {0, uvMax.y}, color});
        frame.quadIndices.insert(frame.quadIndices.end(),
                                 {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    for (const QuadItem& q : quadItems_) {
        const uint32_t first = static_cast<uint32_t>(frame.quadIndices.size());
        const Texture* texture = nullptr;
        if (!q.particle) {
            const auto* s = static_cast<const SpriteRenderer*>(q.source);
            const Vec2 scale(glm::length(Vec3(q.pose[0])), glm::length(Vec3(q.pose[1])));
            const Vec2 size = s->size * scale;
            const Vec3 right = s->billboard ? camRight : Column(q.pose, 0);
            const Vec3 up = s->billboard ? camUp : Column(q.pose, 1);
            const float fill = math::Clamp01(s->fillAmount);
            // The pivot offset uses the full width, not the filled part, so a bar keeps its
            // starting edge in place as it empties.
            const Vec3 origin =
                Vec3(q.pose[3]) - right * (s->pivot.x * size.x) - up * (s->pivot.y * size.y);
            if (fill > 0) {
                // Width and texture range shrink together, which crops the image instead of
                // squeezing it: a width of 2 at fill 0.25 draws 0.5 wide with u from 0 to 0.25.
                addQuad(origin, right * (size.x * fill), up * size.y, {fill, 1}, s->color);
            }
            texture = s->texture.get();
        } else {
            const auto* p = static_cast<const ParticleSystem*>(q.source);
            for (const Particle& particle : p->particles()) {
                const Vec3 at =
                    p->worldSpace ? particle.position : Vec3(q.pose * Vec4(particle.position, 1));
                const float size = p->SizeOf(particle);
                // Steps back half a size along both camera axes, so the quad is centred on the
                // particle and faces the camera.
                addQuad(at - (camRight + camUp) * (size * 0.5f), camRight * size, camUp * size,
                        {1, 1}, p->ColorOf(particle));
            }
            stats_.particles += p->particleCount();
        }
        const uint32_t count = static_cast<uint32_t>(frame.quadIndices.size()) - first;
        // An empty sprite bar adds no indices, and skipping it avoids a draw of nothing.
        if (count == 0) {
            continue;
        }
        // Joins only with the run just before, which keeps the back-to-front order. Indices are
        // appended in draw order, so the new ones directly follow that run and raising its count
        // is enough.
        if (!pass.quads.empty() && pass.quads.back().texture == texture &&
            pass.quads.back().softCircle == q.particle) {
            pass.quads.back().indexCount += count;
        } else {
            pass.quads.push_back({texture, q.particle, first, count});
        }
    }
}

}  // namespace rv
