// A scene, a frame loop and a headless renderer for render tests.
#pragma once

#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTarget.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <string>

namespace rv::rendertest {

// Base fixture that gives each test a new scene, loop and renderer. Frame runs one step of the
// loop, which also runs the renderer as a service, so flags and counts are read after it.
class RenderTestWorld : public ::testing::Test {
protected:
    // Screen, settings and time scale are static state that outlives a test, so they are put back
    // here. 540x960 also fixes the portrait shape that the visibility distances depend on.
    RenderTestWorld() {
        Screen::Set(540, 960);
        RenderSettings::Reset();
        Time::SetTimeScale(1);
        render.SetWholeFramesWithoutGpu(true);  // these tests read the lists
        loop.AddService(&render);
    }

    void Frame(float dt = 1.0f / 60.0f) { loop.RunFrame(dt); }

    Camera* MakeCamera(const Vec3& at, const Vec3& lookAt, const std::string& name = "Camera") {
        GameObject* o = scene.CreateObject(name);
        o->transform()->SetPosition(at);
        o->transform()->LookAt(lookAt);
        return o->AddComponent<Camera>();
    }

    MeshRenderer* MakeBall(const Vec3& at, float radius = 0.5f, const std::string& name = "Ball") {
        GameObject* o = scene.CreateObject(name);
        o->transform()->SetPosition(at);
        return o->AddComponent<MeshRenderer>(BallMesh(radius), material);
    }

    // Balls of the default radius share one mesh, and other radii build a new one per call. The
    // exact comparison works because 0.5 has an exact float value.
    static MeshPtr BallMesh(float radius) {
        static MeshPtr half = mesh::Sphere(0.5f, 12, 8);
        return radius == 0.5f ? half : mesh::Sphere(radius, 12, 8);
    }

    // Declared before the loop, which is built from it; members are destroyed in reverse, so the
    // scene also outlives the loop.
    Scene scene;
    FrameLoop loop{scene};
    RenderSystem render;  // no window: the null back-end
    MaterialPtr material = std::make_shared<Material>("Test", Color{1, 0, 0, 1});
};

}  // namespace rv::rendertest
