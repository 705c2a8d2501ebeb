// A world sprite: a flat quad in the world, usually turned to face the
// camera (energy bars, markers). Size in metres, multiplied by the object's
// scale; `pivot` is the point of the quad (0..1 from its bottom-left) that
// sits on the object's position. `fillAmount` below 1 cuts the quad from the
// right, keeping its left edge (a bar). Drawn alpha-blended after opaque
// surfaces; `isVisible()` works as for MeshRenderer.
#pragma once

#include "platform/render/PoseHistory.h"
#include "platform/render/Texture.h"
#include "platform/scene/Component.h"

#include <vector>

namespace rv {

class SpriteRenderer : public Component {
public:
    ~SpriteRenderer() override;

    Color color{};
    Vec2 size{1, 1};
    Vec2 pivot{0.5f, 0.5f};
    float fillAmount = 1.0f;
    TexturePtr texture;     // null draws plain colour
    bool billboard = true;  // face the camera; else lie in the object's XY plane
    int sortingOrder = 0;   // higher draws later among sprites at the same distance

    [[nodiscard]] bool isVisible() const { return visible_; }
    [[nodiscard]] const Mat4& drawnMatrix() const { return drawn_; }

    [[nodiscard]] static const std::vector<SpriteRenderer*>& All();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class FrameBuilder;
    bool visible_ = false;
    Mat4 drawn_{1};
    PoseHistory history_;
};

using WorldSprite = SpriteRenderer;

}  // namespace rv
