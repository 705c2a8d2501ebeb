// The pieces the map scene's panels are made of (HudTemplate.cpp), for the
// builders of panels that live in their own files: the same backdrop,
// title, buttons, labels and pictures, so every screen looks of a piece.
// Sizes and positions are canvas units on the 1080x1920 reference canvas.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Object.h"
#include "platform/ui/UiSprites.h"

#include <functional>
#include <optional>
#include <string>

namespace rv {

class Button;
class GameObject;
class Image;
class RaraveduMenu;
class Scene;
class Text;
class Transform;
struct RectPlacement;

namespace panel {

// A store panel: backdrop, title and BACK (calling `onBack`), with a group
// "Content" (1000x1320 in portrait, 1240x1000 in landscape) for its pieces.
GameObject* StorePanel(Scene& scene, Transform* canvas, RaraveduMenu* menu, const char* name,
                       const std::string& title, std::function<void()> onBack);
[[nodiscard]] Transform* ContentOf(GameObject* panel);
// An element centred at `at` from the parent's centre.
GameObject* Element(Scene& scene, const char* name, Transform* parent, Vec2 size, Vec2 at);
// The same, placed differently while the screen is wider than tall.
void Landscape(GameObject* o, Vec2 size, Vec2 at);
Image* Picture(GameObject* o, UiShape shape, Color color, bool touches = false);
Text* Label(GameObject* o, const std::string& text, float size, bool bold = true);
// A label that shows the localised text of `key`.
Text* Localised(Text* text, const std::string& key);
// A rounded button with a caption (localised unless `localise` is false).
Button* ButtonWith(Scene& scene, const char* name, Transform* parent, Vec2 at, Vec2 size,
                   Color color, const std::string& caption, std::function<void()> click,
                   bool localise = true);

// A button listener that calls `op` on `target` while it lives.
template <typename T>
std::function<void()> Call(const Ref<T>& target, void (T::*op)()) {
    return [target, op] {
        if (target) {
            (target.Get()->*op)();
        }
    };
}

inline constexpr Color kBlue{0.2f, 0.45f, 0.85f, 1};
inline constexpr Color kGreen{0.2f, 0.75f, 0.35f, 1};
inline constexpr Color kOrange{0.95f, 0.55f, 0.15f, 1};
inline constexpr Color kGold{1, 0.86f, 0.3f, 1};

}  // namespace panel

// The store panels' builders (content/MenuBallsPanel.cpp, ...): each builds
// its panel with its controller component, wired to `menu`, hidden.
GameObject* BuildMenuBalls(Scene& scene, Transform* canvas, RaraveduMenu* menu);
GameObject* BuildMenuSkills(Scene& scene, Transform* canvas, RaraveduMenu* menu);
GameObject* BuildMenuMaps(Scene& scene, Transform* canvas, RaraveduMenu* menu);
// The speed (`speed`) or power panel: every level of the skill and what it gives.
GameObject* BuildSkillLadder(Scene& scene, Transform* canvas, RaraveduMenu* menu, bool speed);

}  // namespace rv
