// A picture or a plain-coloured rectangle. Types:
//   Simple  the sprite stretched over the rect (or fitted, with preserveAspect)
//   Sliced  nine-slice: the sprite's borders keep their size, the middle stretches
//   Filled  a part of the picture shown by fillAmount (0..1):
//           Horizontal from the left or right, Vertical from the bottom or top,
//           Radial360 a pie from a start direction (top by default), clockwise
//           unless fillClockwise is false
// The material tints the picture; its grayscale flag draws it in greys
// (locked items).
#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/UiSprite.h"

namespace rv {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Natural: Left for Horizontal, Bottom for Vertical, Top for Radial360.
enum class FillOrigin { Natural, Left, Right, Bottom, Top };

class Image : public Graphic {
public:
    UiSprite sprite;  // no texture: plain colour
    UiMaterial material;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Natural;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float sliceScale = 1;  // canvas units per sprite border pixel

    void SetSprite(const UiSprite& s) { sprite = s; }
    // Sizes the element's RectTransform to the sprite's natural size.
    void SetNativeSize();

    void Populate(UiMeshBuilder& mesh, const UiRect& rect, const UiDrawContext& ctx) override;
};

}  // namespace rv
