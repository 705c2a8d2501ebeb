/*
 * Every frame works out whether play is open to input, records the first stick movement and the
 * first throw, and shows at most one hint. Start must run first: it loads what was already done
 * and takes the throw count that Update compares against. Once both flags are set, neither hint
 * returns.
 */
#include "presentation/FirstHints.h"

#include "match/Raravedu.h"
#include "menus/RaraveduMenu.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "progress/PrefKeys.h"

#include <cmath>

namespace rv {
namespace {

// Switches only on a change, so calling it every frame causes no repeated SetActive.
void Show(const Ref<GameObject>& o, bool on) {
    if (o && o->activeSelf() != on) {
        o->SetActive(on);
    }
}

}  // namespace

void FirstHints::Start() {
    control_ = FindObjectOfType<Raravedu>();
    joystick_ = FindObjectOfType<Joystick>();
    menu_ = FindObjectOfType<RaraveduMenu>();
    moveDone_ = Prefs().GetInt(keys::kHintMoveDone, 0) != 0;
    tapDone_ = Prefs().GetInt(keys::kHintTapDone, 0) != 0;
    shotsAtStart_ = control_ ? control_->totalShoots : 0;
    Show(moveHint, false);
    Show(tapHint, false);
}

void FirstHints::Update() {
    const bool playing = control_ && control_->mode == Raravedu::Mode::play && joystick_ &&
                         joystick_->gameObject()->activeInHierarchy() &&
                         !(menu_ && (menu_->PanelShown() ||
                                     (menu_->menuAdsCount && menu_->menuAdsCount->activeSelf())));
    // Counted even while no hint can show, so an early push of the stick still retires the ring.
    if (!moveDone_ && joystick_ &&
        (std::abs(joystick_->Horizontal()) > kMoved || std::abs(joystick_->Vertical()) > kMoved)) {
        moveDone_ = true;
        Prefs().SetInt(keys::kHintMoveDone, 1);
    }
    if (!tapDone_ && control_ && control_->totalShoots > shotsAtStart_) {
        tapDone_ = true;
        Prefs().SetInt(keys::kHintTapDone, 1);
    }
    // One hint at a time: moving first.
    const bool move = playing && !moveDone_;
    // control_ can be read here because playing already implies it is set.
    const bool tap = playing && moveDone_ && !tapDone_ && control_->currentBall;
    Show(moveHint, move);
    Show(tapHint, tap);
    // Real time: the hints keep breathing under a slowed clock.
    const double now = Time::UnscaledNow();
    if (move) {
        Pulse(moveHint.Get(), now);
        if (auto* arrow = moveArrow ? moveArrow->GetComponent<RectTransform>() : nullptr) {
            // Climbs from 60 towards 110 in 1.2 s, then jumps back; at 0.6 s it is at 85.
            arrow->anchoredPosition.y = 60 + 50 * static_cast<float>(std::fmod(now, 1.2) / 1.2);
        }
    }
    if (tap) {
        Pulse(tapHint.Get(), now);
    }
}

void FirstHints::Pulse(GameObject* hint, double now) {
    // Swings between 0.88 and 1.12, once in about 1.26 s.
    const float s = 1 + 0.12f * static_cast<float>(std::sin(now * 5));
    hint->transform()->SetLocalScale(Vec3(s, s, 1));
}

}  // namespace rv
