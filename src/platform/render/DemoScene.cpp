/*
 * Builds two ready-made scenes from generated meshes and simple materials: a small showcase of
 * render features, and an arena with a chosen number of humanoids and balls. Both reset the shared
 * render settings, then create the camera, sun, surroundings and figures, and finish with a HUD
 * component that refills its draw list in every LateUpdate. Humanoids come from one builder that
 * hangs the parts in a transform tree, so turning one part carries those below it.
 */
#include "platform/render/DemoScene.h"

#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"

namespace rv {
namespace {

// These sizes belong with the offsets in BuildHumanoid: the forearm is 0.25 long and its hand
// hangs at -0.27. Change one and the other has to follow, or gaps and overlaps appear at the
// joints.
struct BodyMeshes {
    MeshPtr pelvis = mesh::RoundedBox({0.32f, 0.16f, 0.2f}, 0.06f, 2);
    MeshPtr torso = mesh::Torso(0.38f, 0.55f, 0.23f);
    MeshPtr head = mesh::Head(0.12f);
    MeshPtr upperArm = mesh::LimbSegment(0.27f, 0.055f, 0.045f);
    MeshPtr forearm = mesh::LimbSegment(0.25f, 0.045f, 0.038f);
    MeshPtr hand = mesh::Hand();
    MeshPtr thigh = mesh::LimbSegment(0.42f, 0.08f, 0.06f);
    MeshPtr shin = mesh::LimbSegment(0.42f, 0.058f, 0.045f);
    MeshPtr foot = mesh::Foot();
};

const BodyMeshes& Body() {
    // Made on the first call and then shared by each humanoid, so a crowd costs one set of body
    // meshes.
    static const BodyMeshes meshes;
    return meshes;
}

// Position and angles are relative to the parent, so a child is placed in its parent's turned
// frame.
GameObject* Part(Scene& scene, const std::string& name, Transform* parent, const Vec3& at,
                 const MeshPtr& mesh, const MaterialPtr& material, const Vec3& euler = Vec3(0)) {
    GameObject* o = scene.CreateObject(name, parent);
    o->transform()->SetLocalPosition(at);
    o->transform()->SetLocalEulerAngles(euler);
    o->AddComponent<MeshRenderer>(mesh, material);
    return o;
}

// Without a parent the local position is the world position.
GameObject* Solid(Scene& scene, const std::string& name, const Vec3& at, const MeshPtr& mesh,
                  const MaterialPtr& material, const Vec3& euler = Vec3(0)) {
    return Part(scene, name, nullptr, at, mesh, material, euler);
}

// A HUD strip and a stick base drawn through the interface pass.
class DemoHud : public Component {
public:
    // The render system keeps a pointer to list_, so it must be withdrawn before the component
    // goes.
    ~DemoHud() override { Detach(); }
    void OnEnable() override {
        // The list is attached only here: if no render system exists yet, the HUD stays off until
        // it is next enabled.
        if (RenderSystem* rs = RenderSystem::Current()) {
            rs->SetUiDrawList(&list_);
        }
    }
    void OnDisable() override { Detach(); }
    void LateUpdate() override {
        // Rebuilt from nothing each time because all sizes are fractions of the screen, which may
        // have been resized.
        list_.Clear();
        const float w = static_cast<float>(Screen::Width());
        const float h = static_cast<float>(Screen::Height());
        // On a screen 1000 pixels high this strip covers y from 930 to 1000.
        Rect(0, h - h * 0.07f, w, h * 0.07f, {0.05f, 0.08f, 0.15f, 0.65f});
        // Added after the strip it lies on, since triangles of one draw blend in index order.
        Rect(w * 0.04f, h - h * 0.055f, w * 0.5f, h * 0.04f, {1.0f, 0.85f, 0.2f, 0.9f});
        // Both sides come from the width, so the base stays square on any screen shape. The inner
        // square starts at 0.3 of the side and is 0.4 wide, which leaves 0.3 on the far side and
        // centres it.
        const float s = w * 0.3f;
        Rect(w * 0.06f, h * 0.04f, s, s, {1, 1, 1, 0.25f});
        Rect(w * 0.06f + s * 0.3f, h * 0.04f + s * 0.3f, s * 0.4f, s * 0.4f, {1, 1, 1, 0.55f});
    }

private:
    void Detach() {
        RenderSystem* rs = RenderSystem::Current();
        // Another list may have been set since, and that one must stay. The test also makes a
        // second call harmless, as when the destructor follows OnDisable.
        if (rs && rs->uiDrawList() == &list_) {
            rs->SetUiDrawList(nullptr);
        }
    }
    void Rect(float x, float y, float w, float h, Color c) {
        // Both counts are read before anything is added, because indices refer to positions in the
        // whole vertex list. The second rectangle has base 4 and first index 6, and adds indices
        // 4, 5, 6, 4, 6, 7.
        const uint32_t base = static_cast<uint32_t>(list_.vertices.size());
        const uint32_t first = static_cast<uint32_t>(list_.indices.size());
        list_.vertices.push_back({{x, y}, {0, 0}, c});
        list_.vertices.push_back({{x + w, y}, {1, 0}, c});
        list_.vertices.push_back({{x + w, y + h}, {1, 1}, c});
        list_.vertices.push_back({{x, y + h}, {0, 1}, c});
        list_.indices.insert(list_.indices.end(),
                             {base, base + 1, base + 2, base, base + 2, base + 3});
        // A rectangle without a texture joins the previous command if that has none either. This
        // works because its indices directly follow that command's. The four rectangles of
        // LateUpdate end up as one command of 24 indices.
        if (!list_.commands.empty() && !list_.commands.back().texture) {
            list_.commands.back().indexCount += 6;
        } else {
            list_.commands.push_back({nullptr, first, 6, {}});
        }
    }
    UiDrawList list_;
};

}  // namespace

// The root lies at floor level, so callers place the figure by its feet. Down a leg the offsets
// add up to 0.96 - 0.02 - 0.45 - 0.44 = 0.05, leaving the foot's origin about 5 cm above the
// floor.
GameObject* BuildHumanoid(Scene& scene, const std::string& name, const HumanoidLook& look,
                          Transform* parent) {
    const BodyMeshes& b = Body();
    GameObject* root = scene.CreateObject(name, parent);
    Transform* r = root->transform();
    GameObject* pelvis = Part(scene, "Hip", r, {0, 0.96f, 0}, b.pelvis, look.pants);
    Transform* hip = pelvis->transform();
    GameObject* torso = Part(scene, "Torso", hip, {0, 0.04f, 0}, b.torso, look.shirt);
    Transform* chest = torso->transform();
    Part(scene, "Head", chest, {0, 0.56f, 0.01f}, b.head, look.skin);
    // Runs twice, with -1 for the left side and 1 for the right. The sign mirrors both the
    // sideways offset and the tilt, so the arms and legs lean outward on either side.
    for (int side = -1; side <= 1; side += 2) {
        const std::string s = side < 0 ? "L" : "R";
        const float x = static_cast<float>(side);
        GameObject* upper = Part(scene, "UpperArm" + s, chest, {x * 0.21f, 0.47f, 0}, b.upperArm,
                                 look.shirt, {0, 0, x * 10.0f});
        // Hangs from the upper arm and takes on its tilt; the -12 degrees bend the elbow forward.
        GameObject* lower = Part(scene, "Forearm" + s, upper->transform(), {0, -0.29f, 0},
                                 b.forearm, look.skin, {-12, 0, 0});
        Part(scene, "Hand" + s, lower->transform(), {0, -0.27f, 0}, b.hand, look.skin);
        GameObject* thigh = Part(scene, "Thigh" + s, hip, {x * 0.1f, -0.02f, 0}, b.thigh,
                                 look.pants, {0, 0, x * 2.0f});
        GameObject* shin =
            Part(scene, "Shin" + s, thigh->transform(), {0, -0.45f, 0}, b.shin, look.pants);
        Part(scene, "Foot" + s, shin->transform(), {0, -0.44f, 0}, b.foot, look.shoes);
    }
    return root;
}

void BuildDemoScene(Scene& scene) {
    RenderSettings& settings = RenderSettings::Current();
    // Replaces whatever an earlier scene left in the shared settings, so it has to come before the
    // values below.
    settings = RenderSettings{};
    settings.fogColor = {0.66f, 0.76f, 0.86f, 1};
    settings.fogStart = 14.0f;
    settings.fogEnd = 48.0f;
    settings.shadowDistance = 30.0f;

    GameObject* camObj = scene.CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform()->SetPosition({0, 6.5f, -8.5f});
    camObj->transform()->LookAt({0, 0.8f, 3.0f});
    Camera* cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = 60;
    // The same colour as the fog, so distant surfaces fade into the background without a visible
    // edge.
    cam->backgroundColor = settings.fogColor;

    GameObject* sun = scene.CreateObject("Sun");
    sun->transform()->SetEulerAngles({50, -120, 0});
    Light* light = sun->AddComponent<Light>();
    light->intensity = 1.05f;
    light->shadowStrength = 0.8f;

    auto floorMat = std::make_shared<Material>("Floor", Color{1, 1, 1, 1});
    floorMat->mainTexture =
        Texture::Checker(256, 8, {0.42f, 0.62f, 0.36f, 1}, {0.36f, 0.55f, 0.31f, 1});
    floorMat->textureScale = {6, 6};
    floorMat->specular = 0.05f;
    Solid(scene, "Floor", {0, 0, 0}, mesh::Plane(40, 40, 4), floorMat);

    auto wallMat = std::make_shared<Material>("Wall", Color{0.85f, 0.82f, 0.76f, 1});
    wallMat->mainTexture = Texture::Noise(128, 8, {0.8f, 0.8f, 0.8f, 1}, {1, 1, 1, 1}, 3);
    // Walls are 2.2 high and placed at y 1.1, so they stand on the floor. The back wall spans x
    // from -8 to 8 and meets the side walls, which run from z -10 to 10; the side nearest the
    // camera stays open.
    const MeshPtr wallX = mesh::Box({16, 2.2f, 0.5f});
    const MeshPtr wallZ = mesh::Box({0.5f, 2.2f, 20});
    Solid(scene, "WallBack", {0, 1.1f, 10}, wallX, wallMat);
    Solid(scene, "WallLeft", {-8, 1.1f, 0}, wallZ, wallMat);
    Solid(scene, "WallRight", {8, 1.1f, 0}, wallZ, wallMat);

    auto crateMat = std::make_shared<Material>("Crate", Color{0.78f, 0.55f, 0.3f, 1});
    crateMat->mainTexture = Texture::Noise(64, 4, {0.75f, 0.75f, 0.75f, 1}, {1, 1, 1, 1}, 7);
    const MeshPtr crate = mesh::RoundedBox({1, 1, 1}, 0.05f, 1);
    Solid(scene, "Crate1", {-3.2f, 0.5f, 5.5f}, crate, crateMat, {0, 20, 0});
    // Stands on Crate1: that one is 1 high with its centre at 0.5, so its top is at 1.0 and this
    // centre belongs at 1.5.
    Solid(scene, "Crate2", {-3.0f, 1.5f, 5.6f}, crate, crateMat, {0, 35, 0});
    Solid(scene, "Crate3", {3.6f, 0.5f, 6.5f}, crate, crateMat, {0, -15, 0});
    auto pillarMat = std::make_shared<Material>("Pillar", Color{0.55f, 0.6f, 0.75f, 1});
    Solid(scene, "Pillar", {4.5f, 1.0f, 2.5f}, mesh::Cylinder(0.35f, 2.0f, 24), pillarMat);
    auto coneMat = std::make_shared<Material>("Cone", Color{1.0f, 0.45f, 0.1f, 1});
    Solid(scene, "Cone", {-1.8f, 0, 1.2f}, mesh::Cone(0.25f, 0.6f, 20), coneMat);
    Solid(scene, "Capsule", {5.5f, 0.6f, 5.5f}, mesh::Capsule(0.3f, 1.2f), pillarMat);

    const MeshPtr ball = mesh::Sphere(0.3f, 24, 16);
    const Color ballColors[] = {
        {0.9f, 0.15f, 0.12f, 1}, {0.15f, 0.35f, 0.9f, 1}, {1.0f, 0.8f, 0.1f, 1}};
    // The height equals the radius of 0.3, so the balls touch the floor.
    const Vec3 ballSpots[] = {{-1.0f, 0.3f, -0.5f}, {1.4f, 0.3f, 0.3f}, {0.3f, 0.3f, 1.6f}};
    for (int i = 0; i < 3; ++i) {
        // Each ball needs its own material for its colour, while the mesh is shared.
        auto m = std::make_shared<Material>("Ball", ballColors[i]);
        m->specular = 0.5f;
        GameObject* b = Solid(scene, "Ball" + std::to_string(i), ballSpots[i], ball, m);
        b->SetTag("Bola");
        // Only the last ball gets an outline, so it can be compared with the plain ones.
        if (i == 2) {
            Outline* o = b->AddComponent<Outline>();
            o->color = {1, 1, 1, 1};
            o->width = 3;
        }
    }

    auto water =
        std::make_shared<Material>("Water", Color{0.2f, 0.5f, 0.75f, 0.7f}, MaterialKind::Water);
    // Raised 7 cm above the floor, since two surfaces at the same height would flicker through
    // each other. Part has just added the MeshRenderer, so the lookup finds one.
    Solid(scene, "Water", {-4.5f, 0.07f, 1.0f}, mesh::Plane(3.5f, 5, 16), water)
        ->GetComponent<MeshRenderer>()
        ->castShadows = false;

    // The materials are given by position, so their order must match the members of HumanoidLook.
    HumanoidLook look{std::make_shared<Material>("Skin", Color{0.93f, 0.72f, 0.58f, 1}),
                      std::make_shared<Material>("Shirt", Color{0.85f, 0.2f, 0.25f, 1}),
                      std::make_shared<Material>("Pants", Color{0.2f, 0.25f, 0.4f, 1}),
                      std::make_shared<Material>("Shoes", Color{0.12f, 0.12f, 0.12f, 1})};
    GameObject* enemy = BuildHumanoid(scene, "Enemy", look);
    enemy->transform()->SetPosition({0.6f, 0, 3.6f});
    enemy->transform()->SetEulerAngles({0, 200, 0});

    // Energy bar over the head: a dark back plate and a green fill.
    GameObject* barBack = scene.CreateObject("EnergyBarBack", enemy->transform());
    // A child of the enemy, so the bar moves along with it.
    barBack->transform()->SetLocalPosition({0, 2.05f, 0});
    SpriteRenderer* back = barBack->AddComponent<SpriteRenderer>();
    back->size = {0.9f, 0.16f};
    back->color = {0.1f, 0.1f, 0.1f, 0.85f};
    GameObject* bar = scene.CreateObject("EnergyBar", enemy->transform());
    bar->transform()->SetLocalPosition({0, 2.05f, 0});
    SpriteRenderer* fill = bar->AddComponent<SpriteRenderer>();
    // Smaller than the plate by 0.06 in both directions, which leaves a dark border of 0.03 all
    // round.
    fill->size = {0.84f, 0.1f};
    fill->color = {0.3f, 0.95f, 0.3f, 1};
    fill->fillAmount = 0.65f;
    // Both sprites sit at the same point, so the sorting order has to put the fill over the plate.
    fill->sortingOrder = 1;

    GameObject* sparks = scene.CreateObject("Sparks");
    sparks->transform()->SetPosition({2.2f, 0.4f, 1.8f});
    ParticleSystem* ps = sparks->AddComponent<ParticleSystem>();
    ps->loop = true;
    ps->duration = 0.5f;
    ps->burstCount = 25;
    ps->rate = 30;
    ps->shape = ParticleShape::Cone;
    ps->coneAngle = 30;
    ps->speedMin = 2.5f;
    ps->speedMax = 4.5f;
    ps->gravity = 0.8f;
    ps->sizeMin = 0.08f;
    ps->sizeMax = 0.16f;
    ps->lifetimeMin = 0.6f;
    ps->lifetimeMax = 1.1f;
    ps->startColor = {1.0f, 0.85f, 0.3f, 1};
    // Zero alpha at the end lets the sparks fade out rather than vanish while still bright.
    ps->endColor = {1.0f, 0.3f, 0.1f, 0};
    // A fixed seed makes the random spread repeat from run to run.
    ps->SetSeed(12345);

    scene.CreateObject("Hud")->AddComponent<DemoHud>();
}

// A count of zero or less adds none of that kind; the rest of the arena is still built.
void BuildArena(Scene& scene, int humanoids, int balls) {
    // The arena keeps the default settings, so fog or shadow values from the demo scene do not
    // carry over.
    RenderSettings::Current() = RenderSettings{};
    GameObject* camObj = scene.CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform()->SetPosition({0, 22, -16});
    camObj->transform()->LookAt({0, 0, 1});
    camObj->AddComponent<Camera>()->fieldOfView = 70;
    GameObject* sun = scene.CreateObject("Sun");
    sun->transform()->SetEulerAngles({50, -120, 0});
    sun->AddComponent<Light>();

    auto floorMat = std::make_shared<Material>("Floor", Color{0.4f, 0.6f, 0.35f, 1});
    Solid(scene, "Floor", {0, 0, 0}, mesh::Plane(30, 30, 2), floorMat);
    auto wallMat = std::make_shared<Material>("Wall", Color{0.8f, 0.8f, 0.75f, 1});
    const MeshPtr wall = mesh::Box({30, 2, 0.5f});
    for (int i = 0; i < 4; ++i) {
        GameObject* w = Solid(scene, "Wall", {0, 1, 0}, wall, wallMat, {0, 90.0f * i, 0});
        // Each wall is turned at the centre and then pushed 15 along its own forward axis, onto an
        // edge of the 30 by 30 floor. The four land at z 15, x 15, z -15 and x -15, so the turn
        // has to come before the move.
        w->transform()->Translate({0, 0, 15}, false);
    }

    const Color skins[] = {
        {0.95f, 0.75f, 0.6f, 1}, {0.75f, 0.52f, 0.38f, 1}, {0.45f, 0.3f, 0.2f, 1}};
    const Color shirts[] = {{0.85f, 0.2f, 0.25f, 1},
                            {0.2f, 0.45f, 0.85f, 1},
                            {0.95f, 0.8f, 0.2f, 1},
                            {0.3f, 0.75f, 0.35f, 1}};
    const Color pants[] = {{0.2f, 0.25f, 0.4f, 1}, {0.3f, 0.3f, 0.3f, 1}};
    // One material per colour, shared by all figures that wear it, so the number of materials does
    // not grow with the crowd.
    std::vector<MaterialPtr> skinMats, shirtMats, pantsMats;
    for (const Color& c : skins) {
        skinMats.push_back(std::make_shared<Material>("Skin", c));
    }
    for (const Color& c : shirts) {
        shirtMats.push_back(std::make_shared<Material>("Shirt", c));
    }
    for (const Color& c : pants) {
        pantsMats.push_back(std::make_shared<Material>("Pants", c));
    }
    auto shoes = std::make_shared<Material>("Shoes", Color{0.1f, 0.1f, 0.1f, 1});
    for (int i = 0; i < humanoids; ++i) {
        // Each palette is cycled by itself: figure 5 gets skin 2, shirt 1 and pants 1. With 3, 4
        // and 2 colours the combinations repeat after 12 figures.
        const HumanoidLook look{skinMats[static_cast<size_t>(i) % skinMats.size()],
                                shirtMats[static_cast<size_t>(i) % shirtMats.size()],
                                pantsMats[static_cast<size_t>(i) % pantsMats.size()], shoes};
        GameObject* h = BuildHumanoid(scene, "Enemy" + std::to_string(i), look);
        // Spreads the figures evenly over a full circle: of 8, figure 2 is at a quarter turn and
        // stands at (0, 0, 8).
        const float a =
            static_cast<float>(i) / static_cast<float>(std::max(humanoids, 1)) * 2 * math::kPi;
        h->transform()->SetPosition({std::cos(a) * 8, 0, std::sin(a) * 8});
        // Turns each figure toward the centre. Figure 0 stands at x 8 with a yaw of -90 and looks
        // along -X; one at a quarter turn gets -180 and looks along -Z.
        h->transform()->SetEulerAngles({0, -a * math::kRad2Deg - 90, 0});
    }
    const MeshPtr ball = mesh::Sphere(0.3f, 20, 14);
    std::vector<MaterialPtr> ballMats;
    for (const Color& c :
         {Color{0.9f, 0.15f, 0.12f, 1}, Color{0.15f, 0.35f, 0.9f, 1}, Color{1.0f, 0.8f, 0.1f, 1}}) {
        ballMats.push_back(std::make_shared<Material>("Ball", c));
    }
    for (int i = 0; i < balls; ++i) {
        // Rows of six, 2 m apart, with x from -5 to 5 and z starting at -4: ball 7 lies at x -3, z
        // -2. Rows are added toward +Z without a limit; row 9 at z 14 is the last one inside the
        // walls, which makes 60 balls.
        const float x = static_cast<float>(i % 6) * 2.0f - 5.0f;
        const int row = i / 6;
        const float z = static_cast<float>(row) * 2.0f - 4.0f;
        // Six balls to a row and three colours mean that each column has a single colour.
        Solid(scene, "Ball", {x, 0.3f, z}, ball, ballMats[static_cast<size_t>(i) % ballMats.size()])
            ->SetTag("Bola");
    }
    scene.CreateObject("Hud")->AddComponent<DemoHud>();
}

}  // namespace rv
