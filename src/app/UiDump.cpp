/*
 * Walks the active canvases of a scene and turns what shows on them into JSON lines. Canvases are
 * sorted first, then each canvas child is walked depth first, parent before children, and its name
 * is passed down as the panel of every line below it. An element gets a line only if its own
 * colour, the canvas groups over it and its place on screen all let it show.
 */
#include "app/UiDump.h"

#include "platform/input/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rv {
namespace {

// Alpha the canvas groups above (and on) an object leave it.
float GroupAlpha(const GameObject* o) {
    // Multiplies upwards from the object itself: 0.5 on it and 0.5 on a parent leave 0.25. A group
    // that ignores its parents still counts its own alpha, then ends the climb.
    float alpha = 1;
    for (const Transform* t = o->transform(); t; t = t->parent()) {
        if (const auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled()) {
            alpha *= g->alpha;
            if (g->ignoreParentGroups) {
                break;
            }
        }
    }
    return alpha;
}

// The part of the element on screen, or nothing when none of it is.
bool OnScreen(const GameObject* o, UiRect& out) {
    const auto* rect = o->GetComponent<RectTransform>();
    if (!rect || !rect->laidOut()) {
        return false;
    }
    const UiRect r = rect->ScreenRect();
    const float x0 = std::max(r.x, 0.0f);
    const float y0 = std::max(r.y, 0.0f);
    const float x1 = std::min(r.x + r.width, static_cast<float>(Screen::Width()));
    const float y1 = std::min(r.y + r.height, static_cast<float>(Screen::Height()));
    // The clipped edges only decide whether at least one pixel each way shows; the caller gets the
    // whole rectangle. At x -10 and 30 wide, 20 pixels show and the result still says -10 and 30.
    // Written as a negation so that NaN sizes are refused too.
    if (!(x1 - x0 >= 1 && y1 - y0 >= 1)) {
        return false;
    }
    out = r;
    return true;
}

// Accepts null, so callers can pass a component lookup straight in. Colour and group alpha are
// each held to the limit, not their product.
bool Seen(const Graphic* g) {
    return g && g->isActiveAndEnabled() && g->color.a > 0.001f &&
           GroupAlpha(g->gameObject()) > 0.001f;
}

nlohmann::ordered_json RectJson(const UiRect& r) {
    // To the nearest tenth of a pixel: 99.96 becomes 100.
    auto round = [](float v) { return std::round(v * 10) / 10; };
    return {{"x", round(r.x)}, {"y", round(r.y)}, {"w", round(r.width)}, {"h", round(r.height)}};
}

struct Walker {
    std::vector<nlohmann::ordered_json> lines;

    void Line(const std::string& panel, const char* kind, const std::string& text, const UiRect& r,
              bool interactable) {
        lines.push_back({{"panel", panel},
                         {"kind", kind},
                         {"text", text},
                         {"rect", RectJson(r)},
                         {"interactable", interactable}});
    }

    void Visit(const GameObject* o, const std::string& panel) {
        if (!o->activeInHierarchy()) {
            // Ends the whole branch, since nothing under an inactive object is active.
            return;
        }
        UiRect r{};
        // Only an enabled button is taken as one; a disabled one falls through, and its picture
        // and caption get lines of their own. The return below also applies when the button is not
        // visible, so nothing under it is listed.
        if (const auto* button = o->GetComponent<Button>();
            button && button->isActiveAndEnabled()) {
            const Text* caption = o->GetComponentInChildren<Text>();
            const Graphic* face = o->GetComponent<Image>();
            if ((Seen(face) || Seen(caption)) && OnScreen(o, r)) {
                // A button with a visible picture but a hidden or absent caption is listed with
                // empty text.
                Line(panel, "button", Seen(caption) ? caption->text : "", r,
                     button->IsInteractable());
            }
            return;  // its picture and caption are the button
        }
        if (const auto* text = o->GetComponent<Text>();
            Seen(text) && !text->text.empty() && OnScreen(o, r)) {
            Line(panel, "text", text->text, r, false);
        }
        if (const auto* image = o->GetComponent<Image>();
            Seen(image) && image->fillAmount > 0 && OnScreen(o, r)) {
            Line(panel, "image", "", r, false);
        }
        for (const Transform* child : o->transform()->children()) {
            Visit(child->gameObject(), panel);
        }
    }
};

}  // namespace

std::vector<nlohmann::ordered_json> DumpUi(const Scene& scene) {
    std::vector<const Canvas*> canvases;
    for (const auto& o : scene.objects()) {
        if (const auto* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) {
            canvases.push_back(c);
        }
    }
    // Stable, so canvases of equal order keep their scene order: 2, 0, 2 becomes 0, then the first
    // 2, then the second.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    Walker walker;
    for (const Canvas* canvas : canvases) {
        for (const Transform* child : canvas->transform()->children()) {
            walker.Visit(child->gameObject(), child->gameObject()->name());
        }
    }
    return walker.lines;
}

}  // namespace rv
