// Base of everything an interface element draws (Image, Text). The
// component's enabled flag is its drawing switch: a disabled graphic is
// neither drawn nor hit by touches, while its object stays active and keeps
// its layout. The drawn colour is `color` times the state tint a Button sets
// (pressed, disabled) times the alpha inherited from canvas groups.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UiBehaviour.h"
#include "platform/ui/UiDrawList.h"

namespace rv {

class UiMeshBuilder;
class GrayscaleTextures;

struct UiDrawContext {
    float scale = 1;  // screen pixels per canvas unit
    GrayscaleTextures* grayscale = nullptr;
};

class Graphic : public UiBehaviour {
public:
    Graphic() : UiBehaviour(UiKind::Graphic) {}

    Color color{1, 1, 1, 1};
    bool raycastTarget = true;  // takes touches (and keeps them from the world)

    [[nodiscard]] const Color& stateTint() const { return stateTint_; }
    void SetStateTint(const Color& tint) { stateTint_ = tint; }

    // Adds this graphic's triangles for `rect` (layout pixels).
    virtual void Populate(UiMeshBuilder& mesh, const UiRect& rect, const UiDrawContext& ctx) = 0;
    // Layout placed the graphic in `rect` at `scale` screen pixels per
    // canvas unit; whatever layout readers need is worked out here, since
    // a run with nothing to draw never populates.
    virtual void LaidOut(const UiRect& /*rect*/, float /*scale*/) {}

protected:
    [[nodiscard]] Color TintedColor() const;

private:
    Color stateTint_{1, 1, 1, 1};
};

[[nodiscard]] Color MultiplyColors(const Color& a, const Color& b);

}  // namespace rv
