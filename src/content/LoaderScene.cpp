#include "content/LoaderScene.h"

#include "content/Templates.h"
#include "match/SceneNames.h"
#include "platform/app/Application.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/LoadStart.h"

namespace rv {
namespace {

GameObject* Prop(Scene& scene, const char* name, MeshPtr mesh, Color color, const Vec3& at) {
    GameObject* o = scene.CreateObject(name);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->materials = {std::make_shared<Material>(name, color)};
    o->transform()->SetPosition(at);
    return o;
}

void Title(Scene& scene) {
    GameObject* canvasObject = scene.CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    GameObject* title = scene.CreateObject("Title", canvasObject->transform());
    auto* rect = title->AddComponent<RectTransform>();
    rect->SetAnchors({0, 0.7f}, {1, 0.9f});
    rect->sizeDelta = {0, 0};
    auto* text = title->AddComponent<Text>();
    text->text = std::string(Application::kProductName);
    text->fontSize = 140;
    text->bold = true;
    text->color = {1, 1, 1, 1};
    GiveRim(*text);
}

}  // namespace

void BuildLoaderScene(Scene& scene) {
    // What the start-up screen shows while the publisher SDK comes up.
    scene.CreateObject("Loader")->AddComponent<LoadStart>();
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->SetTag(tags::kMainCamera);
    auto* cam = camera->AddComponent<Camera>();
    cam->backgroundColor = {0.32f, 0.62f, 0.93f, 1};
    camera->transform()->SetPosition({0, 2.2f, -6});
    camera->transform()->LookAt({0, 0.8f, 0});

    GameObject* sun = scene.CreateObject("Sun");
    sun->AddComponent<Light>();
    sun->transform()->SetRotation(math::Euler(50, -30, 0));

    Prop(scene, "Court", mesh::Plane(30, 30), {0.93f, 0.55f, 0.25f, 1}, {0, 0, 0});
    Prop(scene, "Ball", mesh::Sphere(0.6f), {0.85f, 0.1f, 0.12f, 1}, {0, 0.6f, 0});
    Title(scene);
}

}  // namespace rv
