// Buttons drawn with the immediate-mode GUI (Dear ImGui), for test and
// developer panels: call DrawImmediateButtons from a panel callback
// (RenderSystem::AddImGuiPanel), which runs inside the GUI's frame.
// Rectangles are fractions of the screen, from its top-left corner.
#pragma once

#include "platform/core/Math.h"

#include <string>
#include <vector>

namespace rv {

struct ImmediateButton {
    std::string label;
    float x = 0, y = 0, width = 0, height = 0;
};

// Draws every button over the whole screen, tinted `background`, with text
// of `fontSize` pixels. Returns the index of the one clicked on this pass, or -1.
int DrawImmediateButtons(const std::vector<ImmediateButton>& buttons, Color background,
                         float fontSize);

}  // namespace rv
