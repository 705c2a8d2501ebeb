/*
 * Checks how camera passes are built and what is marked visible. The first test covers the rule
 * for leaving out passes that a later one clears completely. The others compare a visibility-only
 * build with a whole frame build, then check which of the two a renderer without a GPU performs.
 * Both builds write their results into the same renderers, so Read() has to copy them out before
 * the next build runs.
 */
#include "RenderTestWorld.h"

#include "platform/render/FrameBuilder.h"
#include "platform/render/FrameData.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace rv {
namespace {

// A null target stands for the screen; the fields not set here keep their defaults.
CameraPass Pass(ViewportRect viewport, CameraClear clear = CameraClear::Color,
                RenderTarget* target = nullptr) {
    CameraPass p;
    p.viewport = viewport;
    p.clear = clear;
    p.target = target;
    return p;
}

TEST(OverdrawnByLaterPass, OnlyAPassAllOfWhosePixelsALaterOneClearsIsLeftOut) {
    const ViewportRect full{0, 0, 540, 960};
    const ViewportRect top{0, 480, 540, 480};
    RenderTarget picture(64, 64);
    struct Case {
        const char* what;
        std::vector<CameraPass> passes;
        std::vector<bool> overdrawn;
    };
    // A pass is left out only if a later one has the same target, clears colour and covers its
    // whole viewport. In the last case the middle pass clears only depth, so the first is hidden
    // by the third: looking just at the next pass would miss it.
    const Case cases[] = {
        {"one camera", {Pass(full)}, {false}},
        {"a full camera over another", {Pass(full), Pass(full)}, {true, false}},
        {"a camera over a smaller one", {Pass(top), Pass(full)}, {true, false}},
        {"a smaller camera over a full one", {Pass(full), Pass(top)}, {false, false}},
        {"drawn over, not cleared",
         {Pass(full), Pass(full, CameraClear::DepthOnly)},
         {false, false}},
        {"another target", {Pass(full), Pass(full, CameraClear::Color, &picture)}, {false, false}},
        {"hidden two cameras later",
         {Pass(top), Pass(full, CameraClear::DepthOnly), Pass(full)},
         {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameData frame;
        frame.passes = c.passes;
        for (size_t i = 0; i < c.passes.size(); ++i) {
            EXPECT_EQ(OverdrawnByLaterPass(frame, i), c.overdrawn[i]) << "pass " << i;
        }
    }
}

// Every flag and drawn pose the game can read after a frame.
struct Seen {
    // Names come in a fixed order: meshes, then sprites, then particle systems, each in the order
    // of its All() list.
    std::vector<std::string> visible;
    // Holds the poses of unseen renderers too, so blending is compared for everything and not just
    // for what is in view.
    std::vector<Mat4> drawn;
    int cameras, renderers, visibleRenderers, sprites, particles;
};

Seen Read(const FrameBuilder& builder) {
    Seen s;
    for (const MeshRenderer* r : MeshRenderer::All()) {
        if (r->isVisible()) {
            s.visible.push_back(r->gameObject()->name());
        }
        s.drawn.push_back(r->drawnMatrix());
    }
    for (const SpriteRenderer* r : SpriteRenderer::All()) {
        if (r->isVisible()) {
            s.visible.push_back(r->gameObject()->name());
        }
        s.drawn.push_back(r->drawnMatrix());
    }
    for (const ParticleSystem* p : ParticleSystem::All()) {
        if (p->isVisible()) {
            s.visible.push_back(p->gameObject()->name());
        }
    }
    const BuildStats& b = builder.stats();
    s.cameras = b.cameras;
    s.renderers = b.renderers;
    s.visibleRenderers = b.visibleRenderers;
    s.sprites = b.sprites;
    s.particles = b.particles;
    return s;
}

using VisibilityOnly = rendertest::RenderTestWorld;

TEST_F(VisibilityOnly, SeesWhatTheWholeFrameSees) {
    Camera* main = MakeCamera({0, 0, 0}, {0, 0, 10}, "Main");
    // All layers but 9, so the layer 9 ball straight ahead of Main can only be reported through
    // the camera named Above.
    main->cullingMask = ~(1u << 9);
    // Clears the whole screen after Main: Main's pass is never drawn, yet
    // what it sees still counts as seen.
    Camera* cover = MakeCamera({0, 0, 0}, {0, 0, -10}, "Cover");
    cover->depth = 1;
    cover->clearFlags = CameraClear::Color;
    RenderTarget picture(64, 64);
    Camera* above = MakeCamera({0, 50, 0}, {0, 0, 1}, "Above");
    above->SetTargetTexture(&picture);
    above->cullingMask = 1u << 9;
    // This camera faces the objects placed along +X. If a disabled camera were counted, "sideways"
    // would turn up among the visible names.
    MakeCamera({0, 0, 0}, {30, 0, 0}, "Off")->SetEnabled(false);

    MakeBall({0, 0, 10}, 0.5f, "ahead");
    MakeBall({0, 0, -10}, 0.5f, "behind");
    MakeBall({30, 0, 0}, 0.5f, "sideways");
    MakeBall({0, 0, 12}, 0.5f, "layer9")->gameObject()->SetLayer(9);
    MakeBall({200, 0, 0}, 0.5f, "layer9Far")->gameObject()->SetLayer(9);
    MakeBall({0, 0, 8}, 0.5f, "disabled")->SetEnabled(false);
    MeshRenderer* mover = MakeBall({2, 0, 10}, 0.5f, "mover");
    // "clear" sits in the same place as "sprite" but has zero alpha, so it must be left out for
    // its transparency alone.
    for (const auto& [name, at, alpha] :
         {std::tuple{"sprite", Vec3(0, 0, 5), 1.0f}, std::tuple{"clear", Vec3(0, 0, 5), 0.0f},
          std::tuple{"spriteAside", Vec3(60, 0, 0), 1.0f}}) {
        GameObject* o = scene.CreateObject(name);
        o->transform()->SetPosition(at);
        o->AddComponent<SpriteRenderer>()->color.a = alpha;
    }
    for (const auto& [name, at] :
         {std::pair{"sparks", Vec3(0, 0, 5)}, std::pair{"sparksAside", Vec3(30, 0, 0)}}) {
        GameObject* o = scene.CreateObject(name);
        o->transform()->SetPosition(at);
        o->AddComponent<ParticleSystem>()->Emit(5);
    }
    Frame();

    // The mover is out of view now but in view halfway between its two
    // ticks, where the frame draws it.
    FrameBuilder builder;
    // The two ticks record the mover at x = 2 and x = 4.5, so a blend of 0.5 draws it at 3.25.
    builder.FrameStart();
    builder.RecordTick();
    mover->transform()->SetPosition({4.5f, 0, 10});
    builder.RecordTick();

    // Runs before Build() and is read at once; in the other order, flags left by the whole build
    // could hide a failure here.
    builder.BuildVisibility(0.5f);
    const Seen flagsOnly = Read(builder);
    FrameData frame;
    builder.Build(frame, 0.5f);
    const Seen whole = Read(builder);
    // Main, Cover and Above give a pass each; the disabled camera gives none.
    EXPECT_EQ(frame.passes.size(), 3u);
    EXPECT_TRUE(OverdrawnByLaterPass(frame, 0)) << "Main's pass is covered";

    // Main sees "ahead", "mover", "sprite" and "sparks", Cover sees "behind", and Above sees
    // "layer9".
    const std::vector<std::string> expected = {"ahead", "behind", "layer9",
                                               "mover", "sprite", "sparks"};
    EXPECT_EQ(whole.visible, expected);
    EXPECT_EQ(flagsOnly.visible, whole.visible);
    EXPECT_EQ(flagsOnly.drawn, whole.drawn) << "drawn poses are blended alike";
    EXPECT_EQ(flagsOnly.cameras, 3);
    EXPECT_EQ(flagsOnly.cameras, whole.cameras);
    EXPECT_EQ(flagsOnly.renderers, whole.renderers);
    EXPECT_EQ(flagsOnly.visibleRenderers, whole.visibleRenderers);
    EXPECT_EQ(flagsOnly.sprites, whole.sprites);
    EXPECT_EQ(flagsOnly.particles, whole.particles);
    EXPECT_GT(flagsOnly.particles, 0);

    // Flags of the previous frame do not linger.
    mover->transform()->SetPosition({40, 0, 10});
    builder.FrameStart();
    builder.BuildVisibility(1.0f);
    EXPECT_FALSE(mover->isVisible());
}

TEST_F(VisibilityOnly, IsWhatARendererWithoutAGpuBuilds) {
    MakeCamera({0, 0, 0}, {0, 0, 10});
    MeshRenderer* ball = MakeBall({0, 0, 10});
    // Without whole frames the renderer still sets the visibility flags and counts, but fills no
    // passes.
    render.SetWholeFramesWithoutGpu(false);
    Frame();
    EXPECT_TRUE(ball->isVisible());
    EXPECT_EQ(render.stats().visibleRenderers, 1);
    EXPECT_TRUE(render.lastFrame().passes.empty()) << "no lists without anything to draw them";
    EXPECT_EQ(render.stats().drawCalls, 0);

    render.SetWholeFramesWithoutGpu(true);
    Frame();
    EXPECT_EQ(render.lastFrame().passes.size(), 1u);
    // Draw calls are counted from the built lists, even though there is no GPU to carry them out.
    EXPECT_GT(render.stats().drawCalls, 0);
}

}  // namespace
}  // namespace rv
