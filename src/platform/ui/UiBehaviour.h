// Base of the interface's components. Its kind tag lets the interface sort an
// object's components with one cast per component each layout, instead of
// one cast per component per kind (casts dominate a frame's layout).
// A game component that takes touches derives from UiBehaviour (kind
// Handler) and PointerHandler.
#pragma once

#include "platform/scene/Component.h"

#include <cstdint>

namespace rv {

class PointerHandler;

enum class UiKind : uint8_t { Rect, Graphic, Group, Mask, Canvas, Button, Handler, Layout };

class UiBehaviour : public Component {
public:
    [[nodiscard]] UiKind uiKind() const { return kind_; }
    // The touch interface of Button and Handler kinds; null for the others.
    [[nodiscard]] virtual PointerHandler* pointerHandler() { return nullptr; }

protected:
    explicit UiBehaviour(UiKind kind) : kind_(kind) {}

private:
    UiKind kind_;
};

}  // namespace rv
