/*
 * Combines a graphic's own colour with its state tint, channel by channel, without clamping.
 */
#include "platform/ui/Graphic.h"

namespace rv {

Color MultiplyColors(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Color Graphic::TintedColor() const {
    return MultiplyColors(color, stateTint_);
}

}  // namespace rv
