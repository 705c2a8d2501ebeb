/*
 * Tests how a scene is turned into the lists of a frame: renderers with the same mesh and material
 * merge into instanced batches, blended surfaces are sorted by distance, and shadows, outlines,
 * sprites and interface commands are gathered separately. The fixture supplies the scene, the
 * renderer and helpers for cameras and balls. A test sets up its objects, calls Frame and reads
 * lastFrame() and stats(); these describe the latest frame, so after a change to the scene it must
 * call Frame again before looking.
 */
#include "RenderTestWorld.h"

#include "platform/render/DemoScene.h"
#include "platform/render/Light.h"
#include "platform/render/Outline.h"
#include "platform/render/SpriteRenderer.h"

#include <set>
#include <utility>

namespace rv {
namespace {

using Batching = rendertest::RenderTestWorld;

TEST_F(Batching, ALargeArenaStaysUnderTheDrawCallBudget) {
    BuildArena(scene, 12, 30);
    Frame();
    const RenderStats& s = render.stats();
    // 180 + 30 + 5 = 215 renderers, so the limit of 150 draw calls below cannot be met by drawing
    // them one at a time.
    EXPECT_EQ(s.renderers, 12 * 15 + 30 + 5);
    EXPECT_EQ(s.visibleRenderers, s.renderers) << "the overhead camera sees the whole arena";
    EXPECT_LT(s.drawCalls, 150);

    // One instanced batch per distinct mesh and material on screen.
    std::set<std::pair<const Mesh*, const Material*>> pairs;
    // All() lists the renderers whether visible or not; the pairs match the batches on screen only
    // because everything was found visible above.
    for (const MeshRenderer* r : MeshRenderer::All()) {
        pairs.insert({r->mesh.get(), r->material().get()});
    }
    const CameraPass& pass = render.lastFrame().passes.at(0);
    EXPECT_EQ(pass.opaque.size(), pairs.size());
    uint32_t instances = 0;
    for (const DrawBatch& b : pass.opaque) {
        instances += b.instanceCount;
    }
    // The instances must add up to the renderer count, so merging neither loses a renderer nor
    // draws one twice.
    EXPECT_EQ(instances, static_cast<uint32_t>(s.renderers));
    EXPECT_TRUE(pass.shadow.enabled);
    EXPECT_LT(pass.shadow.batches.size(), pass.opaque.size()) << "shadows batch by mesh alone";
}

TEST_F(Batching, SwappingAMaterialSplitsTheBatch) {
    MakeCamera({0, 0, -10}, {0, 0, 0});
    MeshRenderer* a = MakeBall({-1, 0, 0});
    MakeBall({1, 0, 0});
    Frame();
    ASSERT_EQ(render.lastFrame().passes.at(0).opaque.size(), 1u);
    EXPECT_EQ(render.lastFrame().passes.at(0).opaque[0].instanceCount, 2u);

    auto other = std::make_shared<Material>("Other", Color{0, 1, 0, 1});
    a->SetMaterial(other);
    Frame();
    const auto& batches = render.lastFrame().passes.at(0).opaque;
    ASSERT_EQ(batches.size(), 2u);
    // Either order of the two batches is accepted, since only the split matters here.
    EXPECT_TRUE(batches[0].material == other.get() || batches[1].material == other.get());
}

TEST_F(Batching, BlendedSurfacesAreDrawnFarToNear) {
    MakeCamera({0, 0, -10}, {0, 0, 0});
    auto glass =
        std::make_shared<Material>("Glass", Color{1, 1, 1, 0.5f}, MaterialKind::Transparent);
    // Created near, far, middle, which is neither sorted order, so creation order cannot pass for
    // sorting. From the camera at z = -10 the distances are 10, 18 and 14.
    MeshRenderer* nearBall = MakeBall({0, 0, 0});
    MeshRenderer* farBall = MakeBall({0, 0, 8});
    MeshRenderer* middle = MakeBall({0, 0, 4});
    for (MeshRenderer* r : {nearBall, farBall, middle}) {
        r->SetMaterial(glass);
    }
    Frame();
    const FrameData& f = render.lastFrame();
    const auto& blended = f.passes.at(0).blended;
    ASSERT_EQ(blended.size(), 1u) << "neighbours with the same mesh and material still merge";
    ASSERT_EQ(blended[0].instanceCount, 3u);
    // Column 3 of the model matrix is the translation. The instances within a batch keep the
    // drawing order, so z should read 8, 4, 0.
    const float z0 = f.instances[blended[0].firstInstance].model[3].z;
    const float z1 = f.instances[blended[0].firstInstance + 1].model[3].z;
    const float z2 = f.instances[blended[0].firstInstance + 2].model[3].z;
    EXPECT_GT(z0, z1);
    EXPECT_GT(z1, z2);
    EXPECT_TRUE(f.passes[0].shadow.batches.empty()) << "blended surfaces cast no shadow";
}

TEST_F(Batching, OutlinesCoverTheVisibleRenderersOfTheirObject) {
    MakeCamera({0, 0, -10}, {0, 0, 0});
    MeshRenderer* body = MakeBall({0, 0, 0});
    MeshRenderer* child = MakeBall({0, 1, 0}, 0.5f, "Child");
    // Lies behind the camera, which stands at z = -10 and looks towards +z, so it is culled and
    // gets no outline. That leaves the body and its child, two outlines; "Plain" is not under the
    // outlined object.
    MeshRenderer* hidden = MakeBall({0, 0, -30}, 0.5f, "Hidden");
    child->transform()->SetParent(body->transform());
    hidden->transform()->SetParent(body->transform());
    MakeBall({3, 0, 0}, 0.5f, "Plain");
    Outline* outline = body->gameObject()->AddComponent<Outline>();
    Frame();
    EXPECT_EQ(render.lastFrame().passes.at(0).outlines.size(), 2u);
    outline->SetEnabled(false);
    Frame();
    EXPECT_TRUE(render.lastFrame().passes.at(0).outlines.empty());
}

TEST_F(Batching, AnOutlineSkipsItsRendererWhileThatIsLeftOutOfTheFrame) {
    MakeCamera({0, 0, -10}, {0, 0, 0});
    MeshRenderer* body = MakeBall({0, 0, 0});
    MakeBall({1, 0, 0}, 0.5f, "Other");
    body->gameObject()->AddComponent<Outline>();
    Frame();
    ASSERT_EQ(render.lastFrame().passes.at(0).outlines.size(), 1u);
    // Without materials the body is not drawn, and the other ball takes its
    // place in the frame's lists.
    const MaterialPtr kept = body->material();
    body->materials.clear();
    Frame();
    // Must be empty: an outline still using the body's old place in the lists would now be drawn
    // around the other ball.
    EXPECT_TRUE(render.lastFrame().passes.at(0).outlines.empty());
    body->SetMaterial(kept);
    Frame();
    EXPECT_EQ(render.lastFrame().passes.at(0).outlines.size(), 1u);
}

TEST_F(Batching, SpriteBarsFillFromTheLeftAndFaceTheCamera) {
    Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
    GameObject* o = scene.CreateObject("Bar");
    SpriteRenderer* bar = o->AddComponent<SpriteRenderer>();
    // Two units wide and centred on the origin, the full bar runs from x = -1 to 1. A fill of 0.25
    // leaves 0.5 of that, from -1 to -0.5.
    bar->size = {2, 0.2f};
    bar->fillAmount = 0.25f;
    Frame();
    const FrameData& f = render.lastFrame();
    ASSERT_EQ(f.quadVertices.size(), 4u);
    const Vec3 left = f.quadVertices[0].position;
    const Vec3 right = f.quadVertices[1].position;
    EXPECT_NEAR(left.x, -1.0f, 1e-5f) << "left edge stays";
    EXPECT_NEAR(right.x - left.x, 0.5f, 1e-5f) << "a quarter of the width";
    // Vertices 1 and 3 are the neighbours of vertex 0, so these two edges span the quad. The
    // absolute value below accepts a normal pointing towards or away from the camera.
    const Vec3 normal = glm::cross(right - left, f.quadVertices[3].position - left);
    EXPECT_NEAR(std::abs(glm::dot(glm::normalize(normal), cam->transform()->forward())), 1.0f,
                1e-5f);
}

TEST_F(Batching, ShadowsCoverTheViewAndCatchCastersOutsideIt) {
    Camera* cam = MakeCamera({0, 3, -10}, {0, 0, 0});
    GameObject* sun = scene.CreateObject("Sun");
    sun->transform()->SetEulerAngles({60, 0, 0});  // shining forward and down
    sun->AddComponent<Light>();
    MakeBall({0, 0, 0});
    // Above and behind the camera: off screen, but its shadow falls ahead.
    MeshRenderer* overhead = MakeBall({0, 12, -14}, 0.5f, "Overhead");
    Frame();
    EXPECT_FALSE(overhead->isVisible());
    const CameraPass& pass = render.lastFrame().passes.at(0);
    ASSERT_TRUE(pass.shadow.enabled);
    uint32_t casters = 0;
    for (const DrawBatch& b : pass.shadow.batches) {
        casters += b.instanceCount;
    }
    // Both balls cast, although one is off screen. The light falls along (0, -0.87, 0.5), so the
    // shadow of the ball at y = 12, z = -14 reaches y = 0 near z = -7, in front of the camera at z
    // = -10. Choosing casters by camera visibility would lose it.
    EXPECT_EQ(casters, 2u);

    const float distance = RenderSettings::Current().shadowDistance;
    // Undoes projection and view, turning corners of the clip cube back into points in the world.
    const Mat4 inv = glm::inverse(cam->ProjectionFor(cam->aspect()) * pass.view);
    for (int i = 0; i < 8; ++i) {
        // Corners of the view from the near plane out to the shadow distance.
        Vec4 c = inv * Vec4(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1, 1);
        // The inverse projection leaves a w other than 1, so dividing by it is needed to get the
        // real position.
        Vec3 p = Vec3(c) / c.w;
        const Vec3 eye = cam->transform()->position();
        const float depth = glm::dot(p - eye, cam->transform()->forward());
        // A corner beyond the shadow distance is pulled back along its ray from the eye. With a
        // distance of 50 and a depth of 100, for example, it is moved to half way.
        if (depth > distance) {
            p = eye + (p - eye) * (distance / depth);
        }
        const Vec4 light = pass.shadow.lightViewProj * Vec4(p, 1);
        // Inside the light's view each coordinate lies between -1 and 1; the small extra allows
        // for float rounding at the edges.
        EXPECT_LE(std::abs(light.x / light.w), 1.0f + 1e-4f);
        EXPECT_LE(std::abs(light.y / light.w), 1.0f + 1e-4f);
        EXPECT_LE(std::abs(light.z / light.w), 1.0f + 1e-4f);
    }
}

TEST_F(Batching, InterfaceCommandsCountAsDrawCalls) {
    MakeCamera({0, 0, -10}, {0, 0, 0});
    Frame();
    // The scene may need draw calls of its own, so the interface is counted as the difference from
    // this.
    const int before = render.stats().drawCalls;
    UiDrawList list;
    list.vertices = {{{0, 0}, {0, 0}, {}}, {{10, 0}, {1, 0}, {}}, {{10, 10}, {1, 1}, {}}};
    list.indices = {0, 1, 2, 0, 1, 2};
    // The first two commands draw three indices each and must stay separate, since the second has
    // its own clip rectangle. The third has no indices.
    list.commands = {{nullptr, 0, 3, {}}, {nullptr, 3, 3, {0, 0, 5, 5}}, {nullptr, 6, 0, {}}};
    render.SetUiDrawList(&list);
    Frame();
    EXPECT_EQ(render.stats().drawCalls, before + 2) << "empty commands draw nothing";
    // The renderer holds a pointer to the local list, so it is cleared before the list goes out of
    // scope; the fixture's renderer lives longer.
    render.SetUiDrawList(nullptr);
}

}  // namespace
}  // namespace rv
