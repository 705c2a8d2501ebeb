/*
 * Works out a target from the topmost ancestor's size once at start, then moves and spins the coin
 * towards it each frame until the timed destroy.
 */
#include "menus/CoinUI.h"

#include "platform/input/Screen.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace rv {

Vec3 CoinUI::TargetFor(Vec2 rootSize) const {
    return {rootSize.x * targetXpercent, rootSize.y * targetYpercent, 0};
}

void CoinUI::Start() {
    Transform* root = transform();
    while (root->parent()) {
        root = root->parent();
    }
    const Canvas* canvas = root->gameObject()->GetComponent<Canvas>();
    // Without a canvas on the root the screen size stands in: 1000 by 500 gives a target of 900,
    // 450 with the default fractions.
    targetPos = canvas ? TargetFor(canvas->size())
                       : TargetFor({static_cast<float>(Screen::Width()),
                                    static_cast<float>(Screen::Height())});
    rectTransform = GetComponent<RectTransform>();
    gameObject()->scene()->Destroy(gameObject(), moveTime);
}

void CoinUI::Update() {
    const float dt = Time::DeltaTime();
    if (rectTransform) {
        Vec2& at = rectTransform->anchoredPosition;
        // A share of the remaining distance, 0.025 for a 1/60 s frame at moveTime 1.5, so the coin
        // slows as it nears; the clamp stops a long frame from overshooting.
        const float t = std::clamp(moveTime * dt, 0.0f, 1.0f);
        at = {math::Lerp(at.x, targetPos.x, t), math::Lerp(at.y, targetPos.y, t)};
    }
    Transform* t = transform();
    t->SetLocalRotation(t->localRotation() * math::Euler(0, 0, rotacao * dt));
}

}  // namespace rv
