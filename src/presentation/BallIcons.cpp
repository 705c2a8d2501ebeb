#include "presentation/BallIcons.h"

#include "content/Palette.h"
#include "content/Templates.h"
#include "match/SceneNames.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTarget.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "progress/Balls.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace rv {
namespace {

// No ball is this colour; what is left of it after drawing is background.
const Color kKey{1, 0, 1, 1};

std::vector<std::unique_ptr<UiTexture>> g_icons;  // a kind's slot is empty until drawn
bool g_failed = false;                            // no GPU, or drawing failed once

bool IsKey(const uint8_t* rgb) {
    return rgb[0] > 240 && rgb[1] < 16 && rgb[2] > 240;
}

std::unique_ptr<UiTexture> ToTexture(const PixelImage& image) {
    auto t = std::make_unique<UiTexture>();
    t->width = image.width;
    t->height = image.height;
    t->rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    const auto channels = static_cast<size_t>(image.channels);
    for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i) {
        const uint8_t* p = &image.pixels[i * channels];
        const bool key = IsKey(p);
        for (size_t c = 0; c < 3; ++c) {
            t->rgba[i * 4 + c] = key ? 0 : p[c];
        }
        t->rgba[i * 4 + 3] = key ? 0 : 255;
    }
    return t;
}

// Scales the model so that it fills the frame: its pieces' bounds reach
// kFill metres from the middle of the studio, where the camera looks.
void FitToFrame(GameObject& model, const Vec3& middle) {
    constexpr float kFill = 0.5f;
    float reach = 0;
    for (const MeshRenderer* r : model.GetComponentsInChildren<MeshRenderer>()) {
        const BoundingSphere b = r->worldBounds();
        reach = std::max(reach, math::Distance(b.center, middle) + b.radius);
    }
    if (reach > 1e-4f) {
        model.transform()->SetLocalScale(Vec3(kFill / reach));
    }
}

}  // namespace

bool BallIcons::Find(int kind, UiSprite& out) {
    const size_t kinds = Balls::Shared().balls.size();
    if (kind < 0 || static_cast<size_t>(kind) >= kinds) {
        return false;
    }
    if (g_icons.size() != kinds) {
        g_icons.resize(kinds);
    }
    // Each kind is drawn when first asked for: the first frame needs one.
    if (!g_icons[static_cast<size_t>(kind)] && !g_failed) {
        g_failed = !Draw(kind);
    }
    if (!g_icons[static_cast<size_t>(kind)]) {
        return false;
    }
    out = UiSprite{};
    out.texture = g_icons[static_cast<size_t>(kind)].get();
    return true;
}

void BallIcons::Forget() {
    g_icons.clear();
    g_failed = false;
}

bool BallIcons::Draw(int kind) {
    RenderSystem* render = RenderSystem::Current();
    Scene* scene = Scene::Current();
    if (!render || !render->hasGpu() || !scene) {
        return false;
    }
    GameObject* studio = scene->CreateObject("IconStudio");
    studio->transform()->SetPosition({0, -500, 0});
    GameObject* eye = scene->CreateObject("IconCamera", studio->transform());
    eye->transform()->SetLocalPosition({0, 0.55f, -1.5f});
    eye->transform()->LookAt(studio->transform()->position());
    auto* cam = eye->AddComponent<Camera>();
    cam->fieldOfView = 40;  // a ball of 0.5 m at 1.6 m fills most of it
    cam->backgroundColor = kKey;
    cam->cullingMask = 1u << layers::kIconStudio;
    RenderTarget target(kSize, kSize);
    cam->SetTargetTexture(&target);
    GameObject* model = BuildBallModel(*scene, studio->transform(), kind, 0.5f);
    model->transform()->SetLocalRotation(math::Euler(-20, 30, 0));  // the band shows
    FitToFrame(*model, studio->transform()->position());
    SetLayerRecursive(model, layers::kIconStudio);
    PixelImage image;
    const bool drawn = cam->Render() && target.ReadPixels(image) && image.width == kSize;
    if (drawn) {
        g_icons[static_cast<size_t>(kind)] = ToTexture(image);
    }
    cam->SetTargetTexture(nullptr);
    cam->SetEnabled(false);
    studio->SetActive(false);
    scene->Destroy(studio);
    if (!drawn) {
        LogWarning("<ICONS> the ball icons could not be drawn; the screens keep their pictures");
        return false;
    }
    return true;
}

}  // namespace rv
