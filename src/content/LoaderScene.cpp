#include "content/LoaderScene.h"

#include "content/LogoFrames.h"
#include "content/ServiceObjects.h"
#include "content/Templates.h"
#include "match/SceneNames.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioService.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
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

// The start screen's intro: the studio mark, then the title animation in
// its place, which hides itself 0.666 s after its last frame; then the
// loader may go on. Played through only where a window shows it: headless
// runs and tests start the mark and leave on the publisher's ready signal as
// before. A tap, a click or a key cuts the intro short.
class LoaderIntro : public Component {
public:
    Ref<AnimaLoad> anima;
    Ref<Image> mark;
    Ref<LoadStart> loader;

    void Start() override {
        if (!anima) {
            return;
        }
        anima->AnimaMarca();
        if (loader && loader->waitForIntro) {
            playing_ = true;
            StartSequence(IntroTime());
        }
    }

    void Update() override {
        if (playing_ && (Input::TouchCount() > 0 || Input::GetMouseButtonDown(0) ||
                         Input::GetKeyDown(Key::Space) || Input::GetKeyDown(Key::Return) ||
                         Input::GetKeyDown(Key::Escape))) {
            Done();
        }
    }

private:
    Sequence IntroTime() {
        const float frames = anima->tempoQuadro;
        // The mark's last frame is held a moment before the title replaces it.
        co_await Wait(static_cast<float>(anima->quadroMaxMarca + 1) * frames + 0.6f);
        if (mark) {
            mark->SetEnabled(false);
        }
        anima->AnimaZibbora();
        co_await Wait(static_cast<float>(anima->quadroMaxZibbora + 1) * frames +
                      AnimaLoad::kHideAfterSeconds + 0.1f);
        Done();
    }

    void Done() {
        playing_ = false;
        if (loader) {
            loader->IntroDone();
        }
    }

    bool playing_ = false;
};

// Whether a window will show the start screen (a GPU draws it).
bool Watched() {
    const RenderSystem* render = RenderSystem::Current();
    return render && render->hasGpu();
}

Image* LogoImage(Scene& scene, Transform* canvas, const char* name) {
    GameObject* o = scene.CreateObject(name, canvas);
    auto* rect = o->AddComponent<RectTransform>();
    // On the open court below the ball.
    rect->SetAnchors({0.5f, 0.25f}, {0.5f, 0.25f});
    rect->sizeDelta = {480, 480};
    auto* image = o->AddComponent<Image>();
    image->raycastTarget = false;
    return image;
}

void Logos(Scene& scene, Transform* canvas, LoadStart* loader) {
    RegisterLogoFrames();
    Image* mark = LogoImage(scene, canvas, "Marca");
    Image* title = LogoImage(scene, canvas, "Titulo");
    title->SetEnabled(false);  // AnimaZibbora shows it
    auto* anima = mark->gameObject()->AddComponent<AnimaLoad>();
    anima->useQuad3D = false;
    anima->useSprite = false;
    anima->targetImageMarca = mark;
    anima->targetImageZibbora = title;
    auto* intro = mark->gameObject()->AddComponent<LoaderIntro>();
    intro->anima = anima;
    intro->mark = mark;
    intro->loader = loader;
}

void Title(Scene& scene, LoadStart* loader) {
    GameObject* canvasObject = scene.CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    Logos(scene, canvasObject->transform(), loader);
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
    auto* loader = scene.CreateObject("Loader")->AddComponent<LoadStart>();
    loader->waitForIntro = Watched();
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
    Title(scene, loader);
}

}  // namespace rv
