#include "content/LoaderScene.h"

#include "content/LogoFrames.h"
#include "content/ServiceObjects.h"
#include "content/Templates.h"
#include "match/SceneNames.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioService.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/AnimaLoad.h"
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

// Starts the studio mark with the scene.
class MarcaStart : public Component {
public:
    Ref<AnimaLoad> anima;
    void Start() override {
        if (anima) {
            anima->AnimaMarca();
        }
    }
};

void Marca(Scene& scene, Transform* canvas) {
    RegisterLogoFrames();
    GameObject* mark = scene.CreateObject("Marca", canvas);
    auto* rect = mark->AddComponent<RectTransform>();
    rect->SetAnchors({0.5f, 0.35f}, {0.5f, 0.35f});
    rect->sizeDelta = {360, 360};
    auto* image = mark->AddComponent<Image>();
    image->raycastTarget = false;
    auto* anima = mark->AddComponent<AnimaLoad>();
    anima->useQuad3D = false;
    anima->useSprite = false;
    anima->targetImageMarca = image;
    mark->AddComponent<MarcaStart>()->anima = anima;
}

void Title(Scene& scene) {
    GameObject* canvasObject = scene.CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    Marca(scene, canvasObject->transform());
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
    BuildServiceObjects(scene, true);
    // The songs take a few hundred milliseconds each to make: start them now,
    // off the main thread, so the first map finds them ready.
    if (AudioService* audio = AudioService::Current()) {
        audio->system().Library().Prepare(audio->system().Library().MusicNames());
    }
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
