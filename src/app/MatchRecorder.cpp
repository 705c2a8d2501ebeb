#include "app/MatchRecorder.h"

#include "match/PlayerRaravedu.h"
#include "match/Raravedu.h"
#include "match/RaraveduBall.h"
#include "menus/RaraveduMenu.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "progress/GameManager.h"
#include "services/SuperADs.h"

namespace rv {
namespace {

int SkipsPaid() {
    const SuperADs* ads = SuperADs::Find();
    return ads ? ads->grants(SuperADs::RewardedType::Skip_Level) : 0;
}

bool Shown(const Ref<GameObject>& o) {
    return o && o->activeInHierarchy();
}

// The finished count has paid out: the bonus offer or a way on is showing.
bool Awarded(const RaraveduMenu& menu) {
    return Shown(menu.menubonus) || Shown(menu.buttonNext) || Shown(menu.buttonNoBonus) ||
           Shown(menu.menuGift);
}

}  // namespace

void MatchRecorder::Observe(Scene& scene) {
    if (current_.scene >= 0 && !control_) {
        // The match's scene is gone: the map was left.
        if (!current_.over) {
            current_.result = timedOut_ ? "timeout" : current_.result;
        }
        // Coins paid in the frame that left the map (a bonus granted when no
        // gift is left to fill goes straight on) still count for it.
        current_.coins = GameManager::coins;
        current_.coinsEarned = GameManager::coins - coinsBefore_;
        if (current_.played) {
            left_.push_back(current_);
        }
        current_ = MatchRecord{};
        timedOut_ = false;
    }
    if (!control_) {
        if (Raravedu* c = scene.FindObjectOfType<Raravedu>()) {
            Begin(*c);
        }
    }
    if (Raravedu* c = control_.Get()) {
        Snapshot(*c);
    }
}

void MatchRecorder::Begin(Raravedu& control) {
    control_ = &control;
    menu_ = control.menu;
    current_ = MatchRecord{};
    current_.scene = control.gameObject()->scene()->ActiveBuildIndex();
    current_.startFrame = Time::FrameCount();
    current_.startSeconds = Time::Now();
    coinsBefore_ = GameManager::coins;
    wasDead_ = false;
    skipsBefore_ = SkipsPaid();
    timedOut_ = false;
    ++started_;
}

void MatchRecorder::Snapshot(Raravedu& c) {
    MatchRecord& r = current_;
    r.frames = Time::FrameCount() - r.startFrame;
    r.simSeconds = Time::Now() - r.startSeconds;
    r.coins = GameManager::coins;
    r.coinsEarned = GameManager::coins - coinsBefore_;
    // Only a won match can bring it up (before the screens start, every panel
    // is still showing as built).
    r.lastMapPanel = r.lastMapPanel ||
                     (c.mode == Raravedu::Mode::finished && menu_ && Shown(menu_->menuLastMap));
    if (wasDead_ && c.mode == Raravedu::Mode::play) {
        ++r.revived;
    }
    wasDead_ = c.mode == Raravedu::Mode::dead;
    r.skipped = r.skipped || SkipsPaid() > skipsBefore_;
    if (r.over) {
        return;  // the end is recorded as it was when it came
    }
    if (!r.played && c.mode == Raravedu::Mode::play && c.started()) {  // speeds are set at start
        r.played = true;
        r.launchSpeed = c.ballForce.z;
        r.walkSpeed = c.playerScript ? c.playerScript->velocity : 0.0f;
        r.skin = c.playerScript ? c.playerScript->skin : 0;
        for (const RaraveduBall* ball :
             c.gameObject()->scene()->FindObjectsOfType<RaraveduBall>()) {
            if (ball->specialBall == 0) {
                r.ballKind = ball->typeNum;
                break;
            }
        }
    }
    r.totalShoots = c.totalShoots;
    r.deadEnemies = c.deadEnemies;
    r.totalEnemies = c.totalEnemies;
    r.headShots = c.totalHeadShots;
    r.ballsOut = c.ballsOut;
    r.totalBalls = c.totalBalls;
    r.ballsAvailable = c.ballsAvailable;
    r.secondsUsed = c.secondsUsed;
    r.minutesPlay = c.minutesPlay;
    r.secondsPlay = c.secondsPlay;
    r.tutorial = c.tutorial;
    switch (c.mode) {
        case Raravedu::Mode::finished:
            r.result = "finished";
            if (menu_ && Awarded(*menu_)) {
                r.score = menu_->score();
                r.over = true;
            }
            break;
        case Raravedu::Mode::lose:
            r.result = "lose";
            r.over = true;
            break;
        case Raravedu::Mode::dead:
            r.result = "dead";
            break;  // a revive may still bring the match back
        default:
            r.result = timedOut_ ? "timeout" : "play";
            break;
    }
}

void MatchRecorder::MarkTimeout() {
    timedOut_ = true;
    if (!current_.over) {
        current_.result = "timeout";
    }
}

std::vector<MatchRecord> MatchRecorder::TakeLeft() {
    std::vector<MatchRecord> out;
    out.swap(left_);
    return out;
}

}  // namespace rv
