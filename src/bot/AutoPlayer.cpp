#include "bot/AutoPlayer.h"

#include "bot/BotScreens.h"
#include "match/PlayerRaravedu.h"
#include "match/Raravedu.h"
#include "match/RaraveduBall.h"
#include "match/SceneNames.h"
#include "menus/RaraveduMenu.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rv {
namespace {

constexpr float kBallWalkSpeed = 3;     // faster than this a ball is still flying
constexpr float kThreatSpeed = 5;       // a ball this fast may be coming at us
constexpr float kThreatMiss = 1.4f;     // closest approach that still hurts, metres
constexpr float kThreatHorizon = 1.0f;  // seconds ahead that a throw is judged
constexpr float kGiveUpOnBall = 15;     // seconds chasing one ball before trying another
constexpr float kStalledOnBall = 4;     // seconds without coming nearer before that
constexpr float kShunBall = 25;         // seconds a ball given up on is left alone
constexpr float kThrowRange = 20;       // walk closer beyond this
constexpr float kTooClose = 3.5f;       // back off nearer than this
constexpr float kWindUp = 0.2f;         // a tap's throw leaves this long after it
constexpr float kAvertDegrees = 40;     // an armed enemy kept this far off the heading
constexpr float kMemory = 6;            // seconds a target out of sight is still looked for
constexpr uint32_t kSceneryMask = layers::Mask(layers::kScenery);
const Vec3 kChest{0, 1.1f, 0};

float YawOf(const Vec3& v) {
    return std::atan2(v.x, v.z) / math::kDeg2Rad;
}

Vec3 Flat(Vec3 v) {
    v.y = 0;
    return v;
}

float FlatDistance(const Vec3& a, const Vec3& b) {
    return glm::length(Flat(b - a));
}

// Turns a direction by small yaw and pitch errors, degrees.
Vec3 Scatter(const Vec3& dir, float yawDeg, float pitchDeg) {
    return math::Euler(pitchDeg, yawDeg, 0) * dir;
}

}  // namespace

// The offers and the shopping have streams of their own, so that choosing
// them leaves the play of a seed as it was.
AutoPlayer::AutoPlayer(uint64_t seed, AutoPlayerSkill skill)
    : skill_(skill),
      rng_(seed),
      offersRng_(seed ^ 0x5bd1e9955bd1e995ull),
      shopper_(seed ^ 0x5eed5a1e5ULL, skill.shopping) {}

AutoPlayer::~AutoPlayer() {
    if (loop_) {
        loop_->RemoveService(this);
    }
    if (scene_) {
        scene_->RemoveListener(this);
    }
}

void AutoPlayer::Install(FrameLoop& loop, Scene& scene) {
    loop_ = &loop;
    scene_ = &scene;
    loop.AddService(this);
    scene.AddListener(this);
}

void AutoPlayer::SceneUnloading(Scene&) {
    fingers_.LiftAll();
    fingers_.SetJoystick(nullptr);
}

void AutoPlayer::SceneLoaded(Scene& scene) {
    control_ = nullptr;
    menu_ = nullptr;
    player_ = nullptr;
    joystick_ = nullptr;
    view_.Forget();
    gameNow_ = 0;
    realNow_ = 0;
    pendingButton_ = nullptr;
    restartAsked_ = false;
    // Losses count across the retries of one map; any other map starts afresh.
    const int map = scene.ActiveBuildIndex();
    if (map != lossesMap_) {
        lossesMap_ = map;
        losses_ = 0;
    }
    lossSeen_ = false;
    wantRevive_ = losses_ == 0 && rng_.Chance(skill_.reviveChance);
    wantSkip_ = losses_ >= 2 && rng_.Chance(skill_.skipChance);
    adButton_ = nullptr;
    wantVideo_ = offersRng_.Chance(skill_.videoChance);
    openGifts_ = true;
    videoButton_ = nullptr;
    goal_ = Goal::None;
    path_.ClearCorners();
    pathAt_ = -10;
    lastProgressAt_ = 0;
    unstickUntil_ = -1;
    exploreUntil_ = -1;
    scanTurned_ = 0;
    fetchBall_ = nullptr;
    shunned_.clear();
    aimTarget_ = nullptr;
    aimReadyAt_ = -1;
    holdStillUntil_ = -1;
    threat_ = nullptr;
    dodgeUntil_ = -1;
}

void AutoPlayer::AfterUpdate() {
    if (!scene_) {
        return;
    }
    gameNow_ += Time::DeltaTime();
    realNow_ += Time::UnscaledDeltaTime();
    Think(*scene_);
    fingers_.Update();
}

float AutoPlayer::Reaction() {
    return rng_.Range(skill_.reactionMin, skill_.reactionMax);
}

void AutoPlayer::FindParts(Scene& scene) {
    if (!control_) {
        control_ = scene.FindObjectOfType<Raravedu>();
    }
    if (!menu_) {
        menu_ = scene.FindObjectOfType<RaraveduMenu>();
    }
    if (!player_) {
        player_ = scene.FindObjectOfType<PlayerRaravedu>();
    }
    if (!joystick_) {
        joystick_ = scene.FindObjectOfType<Joystick>();
    }
    fingers_.SetJoystick(joystick_.Get());
}

void AutoPlayer::Think(Scene& scene) {
    if (AdCard(scene)) {
        fingers_.SetStick(Vec2(0));
        videoAskedAt_ = realNow_;  // a video asked for is under way: its grant follows the card
        return;
    }
    FindParts(scene);
    Raravedu* control = control_.Get();
    if (!control || !menu_ || !player_) {
        fingers_.SetStick(Vec2(0));  // the loader: nothing to press
        return;
    }
    const bool paused = menu_->menuPause && menu_->menuPause->activeInHierarchy();
    if (restartAsked_ && control->mode != Raravedu::Mode::play && !paused) {
        restartAsked_ = false;  // the match ended meanwhile: no giving up now
    }
    if (restartAsked_) {
        fingers_.SetStick(Vec2(0));
        Restart();
        return;
    }
    if (control->mode == Raravedu::Mode::play) {
        shopper_.MatchStarted();
    }
    Camera* camera = Camera::Main();
    if (control->mode == Raravedu::Mode::play && !paused && camera) {
        Play(scene, *camera);
        return;
    }
    fingers_.SetStick(Vec2(0));
    Screens();
}

// ---- screens ---------------------------------------------------------------------------

bool AutoPlayer::AdCard(Scene& scene) {
    // A card holds the game (time scale 0) while it shows: only then look.
    if (Time::TimeScale() != 0 || !scene.Find("AdCard")) {
        adButton_ = nullptr;
        return false;
    }
    const ScreenChoice close = BotScreens::AdClose(scene);
    if (!close.button) {
        adButton_ = nullptr;  // still counting down: wait for the close button
        return true;
    }
    if (adButton_ != close.button) {
        adButton_ = close.button;
        adPressAt_ = realNow_ + rng_.Range(skill_.screenDelayMin, skill_.screenDelayMax);
        return true;
    }
    if (realNow_ >= adPressAt_ && !fingers_.tapping() && fingers_.Tap(close.at, 3)) {
        ++adsClosed_;
        adPressAt_ = realNow_ + 1;
    }
    return true;
}

void AutoPlayer::Screens() {
    if (!lossSeen_ && menu_->menuLose && menu_->menuLose->activeInHierarchy()) {
        lossSeen_ = true;
        ++losses_;
    }
    // A revive only for a knock-out: after running out of balls there is
    // nothing to play on with.
    const bool revive = wantRevive_ && control_ && control_->mode == Raravedu::Mode::dead;
    // A video asked for pays in its own time: while the button that asked
    // still shows, wait a little (longer while its card shows) before taking
    // another way.
    if (videoButton_ && realNow_ - videoAskedAt_ < skill_.videoWait &&
        BotScreens::Showing(static_cast<const Button*>(videoButton_))) {
        return;
    }
    if (videoButton_ && BotScreens::Showing(static_cast<const Button*>(videoButton_))) {
        // No reward came: no more videos on this map.
        wantVideo_ = false;
        openGifts_ = false;
    }
    videoButton_ = nullptr;
    ScreenChoice choice = shopper_.Choose(*menu_);
    if (!choice.button && shopper_.holding()) {
        pendingButton_ = nullptr;
        return;
    }
    if (!choice.button) {
        choice = BotScreens::Choose(*menu_, revive, wantSkip_, wantVideo_, openGifts_);
    }
    if (!choice.button) {
        pendingButton_ = nullptr;
        return;
    }
    if (pendingButton_ != choice.button) {
        pendingButton_ = choice.button;
        pressAt_ = realNow_ + rng_.Range(skill_.screenDelayMin, skill_.screenDelayMax);
        return;
    }
    if (realNow_ < pressAt_ || fingers_.tapping()) {
        return;
    }
    const int hold = 3 + static_cast<int>(rng_.Range(0, 3));
    if (choice.swipe ? fingers_.Swipe(choice.at, choice.swipeTo, 12)
                     : fingers_.Tap(choice.at, hold)) {
        revives_ += choice.revive ? 1 : 0;
        skips_ += choice.skip ? 1 : 0;
        // Each offer asked once per map; if no video comes, retry is next.
        wantRevive_ = wantRevive_ && !choice.revive;
        wantSkip_ = wantSkip_ && !choice.skip;
        retries_ += choice.retry ? 1 : 0;
        if (choice.video) {
            ++videos_;
            videoButton_ = choice.button;
            videoAskedAt_ = realNow_;
        }
        shopper_.Pressed(choice);
        pendingButton_ = nullptr;
        // Pressed once; if the same button is still there later, it waits again.
        pressAt_ = realNow_ + 1;
    }
}

void AutoPlayer::Restart() {
    ScreenChoice choice = BotScreens::Restart(*menu_);
    if (!choice.button) {
        choice = BotScreens::Pause(*menu_);
    }
    if (!choice.button && !(menu_->menuPause && menu_->menuPause->activeInHierarchy())) {
        // No pause button on this screen (the tutorial has none): play on.
        restartAsked_ = false;
        return;
    }
    if (choice.button && !fingers_.tapping() && realNow_ >= pressAt_) {
        if (fingers_.Tap(choice.at, 3)) {
            pressAt_ = realNow_ + 0.5f;
        }
    }
}

// ---- play ------------------------------------------------------------------------------

void AutoPlayer::Trace() {
    if (log::Level() > LogLevel::Debug || gameNow_ < nextTraceAt_) {
        return;
    }
    nextTraceAt_ = gameNow_ + 1;
    static const char* const kGoals[] = {"none", "pad", "ball", "aim", "explore", "dodge"};
    const Vec3 p = player_->transform()->position();
    int seenBalls = 0, seenTargets = 0;
    for (const SeenBall& b : view_.balls()) {
        seenBalls += b.visible;
    }
    for (const SeenTarget& t : view_.targets()) {
        seenTargets += t.visible && !t.down;
    }
    log::Write(
        LogLevel::Debug,
        Str("<BOT> t ", gameNow_, " at ", p.x, ",", p.z, " yaw ",
            YawOf(player_->transform()->forward()), " goal ", kGoals[static_cast<int>(goal_)],
            " holding ", bool(control_->currentBall), " stick ", fingers_.wantedStick().x, ",",
            fingers_.wantedStick().y, " balls seen ", seenBalls, "/", view_.balls().size(),
            " targets seen ", seenTargets, " throws ", throws_, " joystick ",
            joystick_ ? joystick_->Horizontal() : 0.0f, ",",
            joystick_ ? joystick_->Vertical() : 0.0f, " held ", joystick_ && joystick_->held(),
            " finger ", fingers_.stickDown(), " tapping ", fingers_.tapping()));
}

void AutoPlayer::Play(Scene& scene, Camera& camera) {
    pendingButton_ = nullptr;
    view_.Look(scene, camera, gameNow_);
    Trace();
    if (gameNow_ < holdStillUntil_ || fingers_.tapping()) {
        fingers_.SetStick(Vec2(0));  // the throw winds up: keep the aim still
        return;
    }
    if (Dodge(camera)) {
        return;
    }
    if (control_->tutorial && WalkPads()) {
        return;
    }
    if (control_->currentBall) {
        Attack(camera);
    } else {
        Fetch(camera);
    }
}

float AutoPlayer::YawErrorTo(const Vec3& point) const {
    Transform* t = player_->transform();
    const Vec3 to = Flat(point - t->position());
    if (glm::length(to) < 1e-3f) {
        return 0;
    }
    return math::DeltaAngle(YawOf(t->forward()), YawOf(to));
}

bool AutoPlayer::LedgeAhead(float walk) const {
    // Looks at the floor a step ahead (or behind) the way one looks before
    // walking: a drop of more than a stair is not walked into (the pool).
    Transform* t = player_->transform();
    const Vec3 step = Flat(t->forward()) * (walk > 0 ? 0.9f : -0.9f);
    const Vec3 from = t->position() + step + Vec3(0, 0.5f, 0);
    return !Physics::Raycast(from, Vec3(0, -1, 0), 1.2f, kSceneryMask);
}

void AutoPlayer::Turn(float yawError, float walk) {
    if (walk != 0 && LedgeAhead(walk)) {
        walk = 0;
    }
    // Something right behind: keep turning the way already chosen, or the
    // error's sign flips every frame and the stick with it.
    if (std::fabs(yawError) > 150 && turnSign_ != 0) {
        yawError = std::copysign(std::fabs(yawError), turnSign_);
    }
    turnSign_ = std::fabs(yawError) > 1.0f ? std::copysign(1.0f, yawError) : 0.0f;
    float h = 0;
    if (std::fabs(yawError) > 1.0f) {
        // Past the stick's dead zone for small corrections, full for big ones.
        h = std::copysign(std::clamp(std::fabs(yawError) / 25.0f, 0.18f, 1.0f), yawError);
    }
    fingers_.SetStick({h, walk});
}

bool AutoPlayer::Unstick() {
    if (gameNow_ < unstickUntil_) {
        fingers_.SetStick({unstickTurn_, LedgeAhead(-1) ? 0.0f : -1.0f});
        return true;
    }
    const Vec3 at = player_->transform()->position();
    const bool walking = fingers_.wantedStick().y > 0.4f;
    if (!walking || FlatDistance(at, lastProgressPos_) > 0.6f) {
        lastProgressPos_ = at;
        lastProgressAt_ = gameNow_;
        return false;
    }
    if (gameNow_ - lastProgressAt_ > 1.2f) {
        // Walking into something: back off at an angle, then try again.
        unstickUntil_ = gameNow_ + rng_.Range(0.4f, 0.8f);
        unstickTurn_ = rng_.Chance(0.5f) ? 1.0f : -1.0f;
        lastProgressAt_ = gameNow_ + 1.0f;
        pathAt_ = -10;
        fingers_.SetStick({unstickTurn_, -1});
        return true;
    }
    return false;
}

float AutoPlayer::Avert(float yawError) const {
    if (control_->currentBall) {
        return yawError;  // armed too: face them
    }
    // An enemy with a ball throws when it sees its face on our screen; with
    // empty hands, keep such an enemy off the middle of the picture.
    for (const SeenTarget& t : view_.targets()) {
        if (!t.enemy || t.down || !t.holdsBall || gameNow_ - t.seenAt > 1.5f) {
            continue;
        }
        const float enemy = YawErrorTo(t.body);
        const float apart = math::DeltaAngle(enemy, yawError);
        if (std::fabs(apart) < kAvertDegrees) {
            yawError = enemy + std::copysign(kAvertDegrees, apart);
        }
    }
    return yawError;
}

void AutoPlayer::SteerTo(const Vec3& point, float slowWithin) {
    const float e = Avert(YawErrorTo(point));
    const float d = FlatDistance(player_->transform()->position(), point);
    float walk = std::fabs(e) < 45 ? 1.0f : std::fabs(e) < 90 ? 0.3f : 0.0f;
    if (d < slowWithin) {
        walk = std::min(walk, 0.55f);
    }
    Turn(e, walk);
}

void AutoPlayer::WalkTo(const Vec3& goal, float slowWithin) {
    if (Unstick()) {
        return;
    }
    const Vec3 at = player_->transform()->position();
    if (gameNow_ - pathAt_ > 0.5f || math::Distance(goal, pathGoal_) > 1.0f) {
        pathGoal_ = goal;
        pathAt_ = gameNow_;
        pathNext_ = 0;
        // Player-only floor too: knocked into the pool, the way out is its steps.
        const NavMeshAreas areas = NavMeshAreas::All;
        if (!NavMesh::CalculatePath(at, goal, path_, areas)) {
            // Hugging a wall or reaching over an edge: plan between the
            // nearest walkable points instead.
            NavMeshHit from, to;
            const bool fromOk = NavMesh::SamplePosition(at, from, 2.5f, areas);
            const bool toOk = NavMesh::SamplePosition(goal, to, 2.5f);
            if (!fromOk || !toOk ||
                !NavMesh::CalculatePath(from.position, to.position, path_, areas)) {
                path_.ClearCorners();
            } else if (FlatDistance(at, from.position) > 0.3f) {
                path_.corners.insert(path_.corners.begin(), from.position);
            }
        }
    }
    // Corners once reached stay behind: the path starts where it was
    // planned, and that point is soon more than a step back.
    while (pathNext_ < path_.corners.size() && FlatDistance(at, path_.corners[pathNext_]) <= 0.6f) {
        ++pathNext_;
    }
    const Vec3 next = pathNext_ < path_.corners.size() ? path_.corners[pathNext_] : goal;
    SteerTo(next, slowWithin);
}

// ---- dodging ---------------------------------------------------------------------------

bool AutoPlayer::Dodge(const Camera&) {
    const Vec3 chest = player_->transform()->position() + kChest;
    const SeenBall* worst = nullptr;
    Vec3 miss{0};
    for (const SeenBall& b : view_.balls()) {
        if (!b.visible || b.gone || b.inEnemyHand || glm::length(b.velocity) < kThreatSpeed) {
            continue;
        }
        const Vec3 rel = b.position - chest;
        const float t = -glm::dot(rel, b.velocity) / glm::dot(b.velocity, b.velocity);
        if (t <= 0 || t > kThreatHorizon) {
            continue;
        }
        const Vec3 closest = rel + b.velocity * t;
        if (glm::length(closest) < kThreatMiss) {
            worst = &b;
            miss = closest;
        }
    }
    if (worst && worst->ball.Get() != threat_) {
        threat_ = worst->ball.Get();
        threatSeenAt_ = gameNow_;
        threatReaction_ = Reaction() * 0.6f;  // a ball at the face is seen fast
        threatNoticed_ = rng_.Chance(skill_.dodgeChance);
    }
    if (worst && threatNoticed_ && gameNow_ - threatSeenAt_ >= threatReaction_ &&
        gameNow_ >= dodgeUntil_) {
        // Step off the ball's line: away from where it passes closest.
        Vec3 away = -Flat(miss);
        if (glm::length(away) < 0.2f) {
            const Vec3 v = Flat(worst->velocity);
            away = Vec3(v.z, 0, -v.x) * (rng_.Chance(0.5f) ? 1.0f : -1.0f);
        }
        dodgeAway_ = glm::normalize(away);
        dodgeUntil_ = gameNow_ + 0.5f;
        if (dodged_ != threat_) {
            dodged_ = threat_;
            ++dodges_;
        }
    }
    if (gameNow_ >= dodgeUntil_) {
        return false;
    }
    goal_ = Goal::Dodge;
    // Tank controls: walk forward or back, whichever side is nearer the escape.
    const Vec3 forward = Flat(player_->transform()->forward());
    const float sign = glm::dot(forward, dodgeAway_) >= 0 ? 1.0f : -1.0f;
    const float e = math::DeltaAngle(YawOf(forward), YawOf(dodgeAway_ * sign));  // within 90
    fingers_.SetStick({std::clamp(e / 30.0f, -1.0f, 1.0f), LedgeAhead(sign) ? 0.0f : sign});
    return true;
}

// ---- tutorial pads ----------------------------------------------------------------------

bool AutoPlayer::WalkPads() {
    const Vec3 at = player_->transform()->position();
    const SeenPad* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const SeenPad& p : view_.pads()) {
        const float d = FlatDistance(at, p.position);
        if (!p.done && d < best) {
            best = d;
            nearest = &p;
        }
    }
    if (!nearest) {
        return false;
    }
    goal_ = Goal::Pad;
    WalkTo(nearest->position, 1.5f);
    return true;
}

// ---- fetching a ball -------------------------------------------------------------------

void AutoPlayer::Fetch(const Camera& camera) {
    aimTarget_ = nullptr;
    const Vec3 at = player_->transform()->position();
    if (fetchBall_ &&
        (gameNow_ - fetchSince_ > kGiveUpOnBall || gameNow_ - fetchProgressAt_ > kStalledOnBall)) {
        shunned_.push_back({fetchBall_, gameNow_ + kShunBall});
        fetchBall_ = nullptr;
    }
    std::erase_if(shunned_, [this](const Shunned& s) { return !s.ball || gameNow_ > s.until; });
    const SeenBall* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    std::vector<const RaraveduBall*> vanished;
    for (const SeenBall& b : view_.balls()) {
        if (b.gone || b.inEnemyHand || glm::length(b.velocity) > kBallWalkSpeed ||
            b.position.y < at.y - 0.6f ||  // down in the pool or off the floor
            IsShunned(b.ball.Get())) {
            continue;
        }
        if (gameNow_ - b.firstSeenAt < skill_.reactionMin) {
            continue;  // only just noticed
        }
        if (!b.visible && BotView::InSight(camera, b.position, nullptr) &&
            FlatDistance(at, b.position) > 2.5f) {
            vanished.push_back(b.ball.Get());  // looking right at the spot: it is not there
            continue;
        }
        float score = FlatDistance(at, b.position);
        if (gameNow_ - b.seenAt > 2) {
            score += 3;  // an old memory is less sure than a fresh look
        }
        if (b.ball == fetchBall_) {
            score -= 4;  // keep going for the chosen one
        }
        if (score < bestScore) {
            bestScore = score;
            best = &b;
        }
    }
    if (!best) {
        for (const RaraveduBall* b : vanished) {
            view_.ForgetBall(b);
        }
        Explore();
        return;
    }
    const Vec3 where = best->position;
    const float distance = FlatDistance(at, where);
    if (best->ball != fetchBall_) {
        fetchBall_ = best->ball;
        fetchSince_ = gameNow_;
        fetchProgressAt_ = gameNow_;
        fetchClosest_ = distance;
    } else if (distance < fetchClosest_ - 0.5f) {
        fetchClosest_ = distance;
        fetchProgressAt_ = gameNow_;
    }
    goal_ = Goal::Ball;
    for (const RaraveduBall* b : vanished) {
        view_.ForgetBall(b);
    }
    WalkTo(where, 2.0f);
}

bool AutoPlayer::IsShunned(const RaraveduBall* ball) const {
    return std::any_of(shunned_.begin(), shunned_.end(),
                       [ball](const Shunned& s) { return s.ball.Get() == ball; });
}

void AutoPlayer::Explore() {
    goal_ = Goal::Explore;
    if (scanTurned_ < 360) {
        // Look all the way round before walking anywhere.
        scanTurned_ += 150 * 0.8f * Time::DeltaTime();
        fingers_.SetStick({0.8f, 0});
        return;
    }
    const Vec3 at = player_->transform()->position();
    if (gameNow_ > exploreUntil_ || FlatDistance(at, exploreGoal_) < 1.5f) {
        NavMeshHit hit;
        const Vec3 guess{rng_.Range(-12, 12), 0, rng_.Range(-12, 12)};
        exploreGoal_ = NavMesh::SamplePosition(guess, hit, 6) ? hit.position : guess;
        exploreUntil_ = gameNow_ + 6;
        scanTurned_ = rng_.Chance(0.5f) ? 0 : 360;
    }
    WalkTo(exploreGoal_, 1);
}

// ---- aiming and throwing -----------------------------------------------------------------

void AutoPlayer::Attack(const Camera& camera) {
    fetchBall_ = nullptr;
    const Vec3 at = player_->transform()->position();
    const SeenTarget* best = nullptr;
    const SeenTarget* remembered = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    float rememberedScore = std::numeric_limits<float>::max();
    for (const SeenTarget& t : view_.targets()) {
        if (t.down || t.seenAt < 0) {
            continue;
        }
        const float d = FlatDistance(at, t.body);
        const float score =
            d * 0.1f + std::fabs(YawErrorTo(t.body)) * 0.05f -
            (&t == aimTarget_ || t.enemy.Get() == aimTarget_ || t.dummy.Get() == aimTarget_ ? 1.5f
                                                                                            : 0.0f);
        if (t.visible && gameNow_ - t.sightSince >= skill_.reactionMin) {
            if (score < bestScore) {
                bestScore = score;
                best = &t;
            }
        } else if (gameNow_ - t.seenAt < kMemory && score < rememberedScore) {
            rememberedScore = score;
            remembered = &t;
        }
    }
    if (!best) {
        aimTarget_ = nullptr;
        if (remembered) {
            // Go where it was last seen: facing it from here did not show it.
            goal_ = Goal::Aim;
            const float e = YawErrorTo(remembered->body);
            if (std::fabs(e) > 20) {
                Turn(e, 0);
            } else {
                WalkTo(remembered->body, 3);
            }
            return;
        }
        Explore();
        return;
    }
    goal_ = Goal::Aim;
    const void* key = best->enemy ? static_cast<const void*>(best->enemy.Get())
                                  : static_cast<const void*>(best->dummy.Get());
    if (key != aimTarget_) {
        aimTarget_ = key;
        aimReadyAt_ = gameNow_ + Reaction();
        aimHead_ = rng_.Chance(skill_.headChance);
    }
    const Vec3 hand = player_->ballPoint ? player_->ballPoint->position() : at + kChest;
    const float speed = std::max(5.0f, control_->ballForce.z);
    const Vec3 mark = aimHead_ ? best->head : best->body;
    const float flight = math::Distance(hand, mark) / speed + kWindUp;
    const Vec3 lead = mark + Flat(best->velocity) * flight;
    const float d = FlatDistance(at, lead);
    const float e = YawErrorTo(lead);

    RaycastHit hit;
    bool clear =
        !Physics::Linecast(hand, lead, hit, kSceneryMask) ||
        math::Distance(hit.point, lead) < 0.5f ||
        (hit.collider && control_->currentBall &&
         hit.collider->gameObject()->transform()->IsChildOf(control_->currentBall->transform()));
    if (!clear || d > kThrowRange) {
        aimReadyAt_ = std::max(aimReadyAt_, gameNow_ + 0.1f);
        WalkTo(best->body, 3);
        return;
    }
    // The closer the target, the wider the angle that still meets it.
    const float tolerance = std::clamp(std::atan2(0.25f, d) / math::kDeg2Rad, 1.0f, 6.0f);
    const float walk = d < kTooClose ? -0.6f : 0.0f;
    if (std::fabs(e) > tolerance || walk != 0) {
        Turn(e, walk);
        return;
    }
    fingers_.SetStick(Vec2(0));
    if (gameNow_ < aimReadyAt_ || fingers_.stickDown() || fingers_.stickSettledFrames() < 2) {
        return;
    }
    Throw(camera, *best, hand, lead);
}

void AutoPlayer::Throw(const Camera& camera, const SeenTarget&, const Vec3& aimFrom,
                       const Vec3& aimAt) {
    const bool sloppy = rng_.Chance(skill_.sloppyChance);
    const float spread = sloppy ? skill_.sloppySpreadDegrees : skill_.aimSpreadDegrees;
    // The ball leaves the hand parallel to the camera ray through the tap, so
    // tap where the hand-to-target direction meets the picture.
    const Vec3 dir =
        Scatter(glm::normalize(aimAt - aimFrom), rng_.Normal(spread), rng_.Normal(spread * 0.7f));
    const Vec3 eye = camera.transform()->position();
    const Vec3 screen = camera.WorldToScreenPoint(eye + dir * 10.0f);
    const Vec2 size = camera.targetSize();
    const Vec2 tap{screen.x, screen.y};
    UiSystem* ui = UiSystem::Current();
    if (screen.z <= 0 || tap.x < 0 || tap.y < 0 || tap.x > size.x || tap.y > size.y ||
        (ui && ui->Raycast(tap))) {
        // The spot is under the interface: step back so the target rises in view.
        fingers_.SetStick({0, -0.6f});
        return;
    }
    if (fingers_.Tap(tap, 2 + static_cast<int>(rng_.Range(0, 4)))) {
        ++throws_;
        holdStillUntil_ = gameNow_ + kWindUp + 0.25f;
        aimTarget_ = nullptr;
    }
}

}  // namespace rv
