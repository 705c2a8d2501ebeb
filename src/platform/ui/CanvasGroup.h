// Fades and locks a branch of the interface: alpha multiplies down the
// branch (0..1), interactable false keeps its buttons from reacting,
// blocksRaycasts false lets touches pass through it. Plain fields, so
// animations can drive alpha.
#pragma once

#include "platform/ui/UiBehaviour.h"

namespace rv {

class CanvasGroup : public UiBehaviour {
public:
    CanvasGroup() : UiBehaviour(UiKind::Group) {}

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;  // start afresh instead of inheriting from above
};

}  // namespace rv
