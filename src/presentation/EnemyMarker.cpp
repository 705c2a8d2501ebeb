/*
 * Each late update searches the enemies gathered at the start for the closest one that threatens
 * and lies outside the view, then places and turns the picture. Threatens judges the enemy's
 * state, EdgePoint turns its projected position into a border point and an angle, and LateUpdate
 * keeps the best result. The choice is made afresh every time, so the arrow can jump between
 * enemies.
 */
#include "presentation/EnemyMarker.h"

#include "enemies/RaraveduIA.h"
#include "match/Raravedu.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "progress/UserSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rv {

void EnemyMarker::Start() {
    control_ = FindObjectOfType<Raravedu>();
    image_ = GetComponent<Image>();
    rect_ = GetComponent<RectTransform>();
    // Gathered once, so an enemy created later is never pointed at.
    for (RaraveduIA* e : FindObjectsOfType<RaraveduIA>()) {
        enemies_.emplace_back(e);
    }
}

bool EnemyMarker::Threatens(const RaraveduIA& enemy) {
    using Action = RaraveduIA::Action;
    return enemy.hasBall && enemy.lineClear &&
           (enemy.action == Action::withBall || enemy.action == Action::shoting);
}

bool EnemyMarker::EdgePoint(const Vec3& viewport, Vec2 screen, float inset, Vec2& at,
                            float& degrees) {
    const bool ahead = viewport.z > 0;
    if (ahead && viewport.x >= 0 && viewport.x <= 1 && viewport.y >= 0 && viewport.y <= 1) {
        return false;
    }
    // From the middle of the screen, in pixels; mirrored when behind the
    // camera, where the projection turns everything round.
    Vec2 d = (Vec2(viewport.x, viewport.y) - Vec2(0.5f)) * screen;
    if (!ahead) {
        d = -d;
    }
    if (glm::length(d) < 1e-3f) {
        d = {0, -1};  // straight behind: down
    }
    const Vec2 half = glm::max(screen * 0.5f - Vec2(inset), Vec2(0));
    const float inf = std::numeric_limits<float>::infinity();
    // Scales d until it meets the nearer border; an axis without travel gives infinity and drops
    // out. On 1920x1080 with inset 60, half is (900, 480); viewport (1.5, 0.5) ahead gives d (960,
    // 0), tx 0.9375, and the arrow at (1860, 540), angle 0.
    const float tx = std::abs(d.x) > 0 ? half.x / std::abs(d.x) : inf;
    const float ty = std::abs(d.y) > 0 ? half.y / std::abs(d.y) : inf;
    at = screen * 0.5f + d * std::min(tx, ty);
    degrees = glm::degrees(std::atan2(d.y, d.x));
    return true;
}

void EnemyMarker::LateUpdate() {
    if (!image_ || !rect_) {
        return;
    }
    target = nullptr;
    const Camera* cam = Camera::Main();
    const bool on =
        UserSettings::enemyMarker && cam && control_ && control_->mode == Raravedu::Mode::play;
    Vec2 at{0};
    float degrees = 0;
    float nearest = std::numeric_limits<float>::infinity();
    const Vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    for (const Ref<RaraveduIA>& ref : enemies_) {
        const RaraveduIA* e = ref.Get();
        // The test of on comes first: it also ensures cam is not null for the distance below.
        if (!on || !e || !e->isActiveAndEnabled() || !Threatens(*e)) {
            continue;
        }
        const Vec3 where = e->PelvisPosition();
        const float distance = math::Distance(where, cam->transform()->position());
        Vec2 p;
        float angle = 0;
        // An enemy in view returns false here and leaves nearest alone, so a farther one out of
        // view can still win.
        if (distance < nearest &&
            EdgePoint(cam->WorldToViewportPoint(where), screen, edgeInset, p, angle)) {
            nearest = distance;
            target = ref;
            at = p;
            degrees = angle;
        }
    }
    image_->SetEnabled(target != nullptr);
    if (target) {
        rect_->SetScreenPosition(at);
        transform()->SetLocalRotation(math::Euler(0, 0, degrees));
    }
}

}  // namespace rv
