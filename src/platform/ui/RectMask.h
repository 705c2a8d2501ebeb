// Clips what the element's children draw (and where they take touches) to
// the element's on-screen bounds, for scrolling lists and bars.
#pragma once

#include "platform/ui/UiBehaviour.h"

namespace rv {

class RectMask : public UiBehaviour {
public:
    RectMask() : UiBehaviour(UiKind::Mask) {}
};

}  // namespace rv
