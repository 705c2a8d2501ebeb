/*
 * Lays an invisible full-screen window over the display and places each button in it, turning the
 * screen fractions into pixels. The loop carries on after a hit, and -1 comes back when nothing
 * was clicked or Begin reports nothing to draw.
 */
#include "platform/render/ImmediateButtons.h"

#include <imgui.h>

namespace rv {

int DrawImmediateButtons(const std::vector<ImmediateButton>& buttons, Color background,
                         float fontSize) {
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // Position and size apply to the next window begun, so both must be set before Begin.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(screen);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus;
    int clicked = -1;
    if (ImGui::Begin("##immediate-buttons", nullptr, flags)) {
        const float base = ImGui::GetFontSize();
        ImGui::SetWindowFontScale(base > 0 && fontSize > 0 ? fontSize / base : 1.0f);
        ImGui::PushStyleColor(ImGuiCol_Button,
                              ImVec4(background.r, background.g, background.b, background.a));
        for (size_t i = 0; i < buttons.size(); ++i) {
            const ImmediateButton& b = buttons[i];
            ImGui::SetCursorPos(ImVec2(b.x * screen.x, b.y * screen.y));
            // The index serves as the ID, so two buttons with the same label stay distinct.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Button(b.label.c_str(), ImVec2(b.width * screen.x, b.height * screen.y))) {
                clicked = static_cast<int>(i);
            }
            ImGui::PopID();
        }
        ImGui::PopStyleColor();
    }
    // ImGui wants End after every Begin, even one that returned false.
    ImGui::End();
    return clicked;
}

}  // namespace rv
