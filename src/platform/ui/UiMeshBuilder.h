// Writes interface graphics into a UiDrawList. Graphics give positions in
// their element's layout pixels; the builder maps them to screen pixels with
// the element's transform (scale and rotation from the scene transforms),
// multiplies colours by the inherited alpha, and starts a new draw command
// only when the texture or the clip rectangle changes.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UiDrawList.h"

namespace rv {

class UiMeshBuilder {
public:
    explicit UiMeshBuilder(UiDrawList& list) : list_(list) {}

    void SetTransform(const Mat3& layoutToScreen) {
        transform_ = layoutToScreen;
        identity_ = layoutToScreen == Mat3(1);
    }
    void SetAlpha(float alpha) { alpha_ = alpha; }
    void SetClip(const UiRect& clip) { clip_ = clip; }  // zero width: no clipping
    void SetTexture(const UiTexture* texture) { texture_ = texture; }

    uint32_t AddVertex(Vec2 position, Vec2 uv, const Color& color);
    // Counter-clockwise on screen for an unmirrored transform.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    void AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Color& color);

    [[nodiscard]] UiDrawList& list() { return list_; }

private:
    void MatchCommand();

    UiDrawList& list_;
    Mat3 transform_{1};
    bool identity_ = true;
    float alpha_ = 1;
    UiRect clip_{};
    const UiTexture* texture_ = nullptr;
};

}  // namespace rv
