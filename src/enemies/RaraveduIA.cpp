/*
 * Runs one enemy as a state machine held in action. FixedUpdate ages the timers, feeds the
 * animator, checks for a fall or lost balance and then carries out the current action's step.
 * Sequences do the work that spans ticks: the target search, the delayed switch-off of the agent,
 * the bar flash and the recovery from an explosion. Calls for hits, balance and the match outcome
 * change the same action and energy, so a sequence has to look at the action again after a wait.
 * Awake must come first, because it finds the references and connects the puppet's callbacks.
 */
#include "enemies/RaraveduIA.h"

#include "enemies/EnemyPuppet.h"
#include "match/PlayerRaravedu.h"
#include "match/Raravedu.h"
#include "match/RaraveduBall.h"
#include "match/SceneNames.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "presentation/PoolingCentral.h"

#include <algorithm>

namespace rv {

namespace {
const Color kBarRed{1, 0, 0, 1};
const Color kBarYellow{1, 0.9215686f, 0.0156863f, 1};

constexpr float kFarFromPlayer = 9;      // target points nearer the player are skipped
constexpr float kPickUpPlayerGap = 7;    // no pick-up while the player is this near
constexpr float kPickUpMaxSpeed = 1;     // only resting balls are picked up
constexpr float kLostBalanceGap = 1.6f;  // agent to pelvis, with the balance lost
constexpr float kFallOutHeight = -10;
constexpr float kStuckDistance = 0.5f;  // progress needed between two checks
constexpr float kProgressCheck = 0.6f;  // seconds between progress checks
constexpr float kThrowCheck = 0.25f;
constexpr float kFacingSeconds = 2;  // withBall and shoting
constexpr float kOuchCooldown = 0.5f;
// The player's object stands at its feet; throws and sight aim at the chest.
const Vec3 kPlayerChest{0, 1, 0};

void SetMaterial(const Ref<MeshRenderer>& renderer, const MaterialPtr& material) {
    if (renderer && material) {
        renderer->SetMaterial(material);
    }
}
}  // namespace

// ---- creation and start ----------------------------------------------------------

void RaraveduIA::Awake() {
    if (Animator* a = gameObject()->GetComponentInChildren<Animator>()) {
        animator = a;
        character = a->transform();
    } else {
        LogWarning("<IA> ", gameObject()->name(), " has no animation controller");
        character = transform();
    }
    puppet = gameObject()->GetComponentInChildren<EnemyPuppet>();
    behaviourPuppet = puppet;
    Scene* scene = gameObject()->scene();
    playerScript = scene->FindObjectOfType<PlayerRaravedu>();
    if (playerScript) {
        player = playerScript->transform();
    }
    control = scene->FindObjectOfType<Raravedu>();
    nav = gameObject()->GetComponentInChildren<NavMeshAgent>();
    effects = scene->FindObjectOfType<PoolingCentral>();
    if (nav) {
        // This is the distance WalkToTarget tests for arrival, so the agent halts at about the
        // point where that test passes.
        nav->stoppingDistance = distanceOk;
    } else {
        LogWarning("<IA> ", gameObject()->name(), " has no navigation agent");
    }
    // Any other starting value is kept: the default 3 of 4 starts the bar at 0.75 of its width.
    if (energy == 0) {
        energy = energyMax;
    }
    UpdateEnergyBar();
    bodyParts.clear();
    if (puppet) {
        for (Rigidbody* rb : puppet->gameObject()->GetComponentsInChildren<Rigidbody>(true)) {
            bodyParts.emplace_back(rb);
            if (changeMass) {
                // The factor multiplies the current mass, so this must run once per body: a mass
                // of 2 becomes 1 with the factor 0.5, and a second pass would make it 0.5.
                rb->SetMass(rb->mass() * changeMassFactor);
            }
        }
    } else {
        LogWarning("<IA> ", gameObject()->name(), " has no ragdoll puppet");
    }
    targets.clear();
    // The points are gathered once. One that disappears later leaves an empty entry, which
    // GoTargetTime rejects when it draws it.
    for (GameObject* t : scene->FindGameObjectsWithTag(tags::kTarget)) {
        targets.emplace_back(t);
    }
    RandomVisual();
    WirePuppet();
}

void RaraveduIA::WirePuppet() {
    if (!behaviourPuppet) {
        return;
    }
    Ref<RaraveduIA> self = this;
    // The callbacks are assigned, not added to a list, so wiring again replaces them and a fall is
    // still reported once.
    behaviourPuppet->onLoseBalance = [self] {
        if (self) {
            self->LoseBalance();
        }
    };
    behaviourPuppet->onRegainBalance = [self] {
        if (self) {
            self->RegainBalance();
        }
    };
}

void RaraveduIA::Start() {
    // Replaces the default of 1 second, so that enemies starting together seldom make their first
    // idle decision on the same tick.
    timeRun = Random::Range(1.5f, 5.0f);
}

void RaraveduIA::RandomVisual() {
    // The integer Range leaves out its upper bound, which the indexing in GoTargetTime also
    // depends on. The draw is therefore 0, 1 or 2: 0 keeps everything, 1 removes the glasses, and
    // 2 removes the glasses and, unless female is set, the hair object too.
    switch (Random::Range(0, 3)) {
        case 2:
            if (glassesObj) {
                glassesObj->SetActive(false);
            }
            if (!female && hair01Obj) {
                hair01Obj->SetActive(false);
            }
            break;
        case 1:
            if (glassesObj) {
                glassesObj->SetActive(false);
            }
            break;
        default:
            break;
    }
    // One draw serves all four renderers, so eyes, face and body always match. A 0 keeps the
    // materials already on the model, as it does for the hair below.
    const int skin = Random::Range(0, 3);
    if (skin != 0) {
        const MaterialPtr& m = skin == 1 ? skinColor2 : skinColor3;
        for (const Ref<MeshRenderer>* r : {&skinEyes1, &skinEyes2, &skinFace, &skinBody}) {
            SetMaterial(*r, m);
        }
    }
    const int hair = Random::Range(0, 4);
    if (hair != 0) {
        const MaterialPtr& m = hair == 1 ? hairColor2 : hair == 2 ? hairColor3 : hairColor4;
        SetMaterial(hair01, m);
        SetMaterial(eyeBrows, m);
    }
}

// ---- small helpers ---------------------------------------------------------------

bool RaraveduIA::NavEnabled() const {
    return nav && nav->enabled();
}

// The agent and the ragdoll body can drift apart, so this may differ from PelvisPosition;
// FixedUpdate measures the gap between them.
Vec3 RaraveduIA::NavPosition() const {
    return nav ? nav->transform()->position() : transform()->position();
}

void RaraveduIA::NavDestination(const Vec3& point) {
    // A request to an agent that is switched off is dropped, which lets SetIdle and PlayerLose
    // call this whatever state the agent is in.
    if (NavEnabled()) {
        nav->SetDestination(point);
    }
}

bool RaraveduIA::WalkingOrRunning() const {
    if (!animator) {
        return false;
    }
    const std::string_view state = animator->GetCurrentStateName();
    return state == "Run" || state == "Walk";
}

void RaraveduIA::Trigger(const char* name) {
    if (animator) {
        animator->SetTrigger(name);
    }
}

void RaraveduIA::SetPuppetState(bool deadState) {
    if (puppet) {
        puppet->SetState(deadState ? EnemyPuppet::State::dead : EnemyPuppet::State::alive);
    }
}

Vec3 RaraveduIA::PelvisPosition() const {
    return pelvis ? pelvis->position() : transform()->position();
}

// Turns the character by a share of the angle that is left, so the turn slows as it nears the
// point. With rotationVelo 5 and a step of 0.02 s the fraction is 0.1; the idle case passes the
// bare step, a fifth of that.
void RaraveduIA::Face(const Vec3& point, float fraction) {
    if (!character) {
        return;
    }
    rel = point - character->position();
    // Dropping the height difference keeps the character from tilting towards a higher or lower
    // point.
    rel.y = 0;
    if (math::Length(rel) < 1e-4f) {
        return;  // standing on the point: no direction to face
    }
    look = math::LookRotation(rel, character->up());
    character->SetRotation(math::Slerp(character->rotation(), look, fraction));
}

// ---- physics tick ----------------------------------------------------------------

void RaraveduIA::FixedUpdate() {
    if (dead()) {
        return;
    }
    const float step = Time::DeltaTime();
    // With hitMinTime at 0 an accepted hit sets hitTime to 0, so there is no cooldown to count
    // down.
    if (hitMinTime > 0) {
        hitTime -= step;
    }
    // These stop falling once they reach zero or just below it, so their readers test for zero or
    // less, not for equality.
    for (float* t : {&ouchTime, &extraTimer, &shotTimer}) {
        if (*t > 0) {
            *t -= step;
        }
    }

    navVelo = nav ? math::Length(nav->velocity()) : 0;
    // The fallback of 1 avoids a division by zero. At half the top speed the clip runs at 0.5 +
    // 0.3 = 0.8; a standing agent gives 0.3, raised to 0.6, and from 0.7 of the top speed upwards
    // the result is capped at 1.
    const float topSpeed = nav && nav->speed > 0 ? nav->speed : 1;
    runAnimVelo = std::clamp(navVelo / topSpeed + 0.3f, 0.6f, 1.0f);
    if (animator) {
        animator->SetFloat("RunSpeed", runAnimVelo);
        animator->SetFloat("NavVelo", navVelo);
        // Only a wander is carried by the run clip; otherwise the agent moves the body.
        animator->applyRootMotion = action == Action::run;
    }

    // Die sets the dead action and switches the agent off, so the balance check below is skipped
    // and the switch returns without running a step.
    if (pelvis && pelvis->position().y < kFallOutHeight) {
        energy = 0;
        Die();
    }

    if (NavEnabled()) {
        distNav = math::Distance(NavPosition(), PelvisPosition());
        const bool balanced =
            !behaviourPuppet || behaviourPuppet->balance() == EnemyPuppet::Balance::balanced;
        // Both conditions are needed: a wide gap with the puppet balanced changes nothing, and
        // getting up still counts as off balance. Unlike LoseBalance, this path costs no energy.
        if (distNav > kLostBalanceGap && !balanced) {
            action = Action::loseBalance;
            StartSequence(DisableNav());
        }
        if (!balanced) {
            if (dead()) {
                return;
            }
            if (action != Action::loseBalance) {
                Log("<IA> off balance, distNav: ", distNav, " ", gameObject()->name());
            }
        }
    }

    switch (action) {
        case Action::idle:
            if (lookPlayer && player) {
                Face(player->position(), step);
            }
            ThrowCheck();
            break;
        case Action::run:
            if (character) {
                character->Rotate({0, curveRun * step, 0});
            }
            break;
        case Action::path:
        case Action::pickBall:
            break;
        case Action::target:
            WalkToTarget(step);
            break;
        case Action::dead:
            return;
        case Action::loseBalance:
            // DisableNav waits for a tick before it acts. Until then this calls the agent back to
            // the character, so it does not walk on towards its old target.
            if (NavEnabled() && character) {
                nav->SetDestination(character->position());
            }
            break;
        case Action::won:
            // Keeps the agent with the body during the celebration. The return below also skips
            // the idle and run countdown, so no timer ends this action.
            if (NavEnabled() && nav->speed > 1) {
                nav->SetDestination(PelvisPosition());
            }
            return;
        case Action::withBall:
            if (player) {
                Face(player->position(), rotationVelo * step);
            }
            // Running out ends only the turning phase. hasBall stays set, so the ThrowCheck in the
            // idle case goes on looking for a clear line.
            if (extraTimer <= 0) {
                SetIdle();
            }
            ThrowCheck();
            break;
        case Action::shoting:
            if (player) {
                Face(player->position(), rotationVelo * step);
            }
            // ThrowCheck is left out of this case, so a second throw cannot begin during the
            // first. If the ball is still held after these two seconds, idle starts over.
            if (extraTimer <= 0) {
                SetIdle();
            }
            break;
    }

    // This also runs in actions where IdleRunTimer does nothing, such as target, so timeRun can
    // sink far below zero there. SetIdle refills it on the way back to idle.
    timeRun -= step;
    if (timeRun <= 0) {
        IdleRunTimer();
    }
}

void RaraveduIA::IdleRunTimer() {
    if (action == Action::run) {
        timeRun = static_cast<float>(Random::Range(1, 3));
        // The draw covers 0 to 199, so 0 to 99 is an even chance. When it fails, the action stays
        // and the new countdown of 1 or 2 seconds leads to another draw.
        if (Random::Range(0, 200) <= 99) {
            Trigger("Stop");
            action = Action::idle;
        }
    } else if (action == Action::idle) {
        timeRun = static_cast<float>(Random::Range(1, 5));
        if (Random::Range(0, 200) <= 99 && !justStay) {
            Trigger("Run");
            action = Action::run;
            curveRun = static_cast<float>(Random::Range(-20, 20));
        }
        // The search starts whether or not a run was just drawn. The enemy stands or wanders until
        // GoTargetTime finds a point and sets the target action.
        if (useTarget) {
            GoTarget();
        }
    }
}

void RaraveduIA::ThrowCheck() {
    // The timer limits the visibility test and line cast to about four a second; without it they
    // would run on every tick while a ball is held.
    if (hasBall && shotTimer <= 0) {
        shotTimer = kThrowCheck;
        CanShoot();
    }
}

void RaraveduIA::WalkToTarget(float step) {
    // The status is read before the new request is made, so the test below judges the path the
    // agent already had.
    myPathStatus = nav ? nav->pathStatus() : NavMeshPathStatus::PathInvalid;
    if (NavEnabled() && target) {
        nav->SetDestination(target->position());
    }
    if (nav && nav->isPathStale()) {
        Log("<IA> stale path: ", gameObject()->name());
    }
    if (myPathStatus != NavMeshPathStatus::PathComplete) {
        GoTarget();
    }
    if (!nav || !nav->hasPath()) {
        GoTarget();
    }
    timeInPath += step;
    if (timeInPath > kProgressCheck) {
        const Vec3 here = NavPosition();
        // Progress means at least 0.5 units in 0.6 s, about 0.83 units per second. After a failure
        // timeInPath keeps its value while lastPos moves on, so later comparisons cover a single
        // tick, until GoTargetTime resets both.
        if (math::Distance(here, lastPos) < kStuckDistance) {
            GoTarget();  // stuck; checked again every tick until a search lands
        } else {
            if (!WalkingOrRunning()) {
                Trigger("Run");
            }
            timeInPath = 0;
        }
        lastPos = here;
    }
    if (!target) {
        SetIdle();  // the target point is gone
        return;
    }
    targetDistance = character ? math::Distance(character->position(), target->position()) : 0;
    if (targetDistance <= distanceOk) {
        SetIdle();
    }
}

// ---- target search ---------------------------------------------------------------

void RaraveduIA::GoTarget() {
    StartSequence(GoTargetTime());
}

Sequence RaraveduIA::GoTargetTime() {
    // Each search keeps its own point, so the last one to finish decides where
    // the enemy goes, and that point is always one that passed the checks.
    TransformRef chosen;
    bool found = false;
    // Waiting first means that the search changes neither the agent nor the action during the tick
    // that asked for it.
    co_await NextPhysicsTick();
    while (!found) {
        if (targets.empty()) {
            co_return;
        }
        const Ref<GameObject>& point = targets[Random::Range(0, static_cast<int>(targets.size()))];
        chosen = point ? point->transform() : nullptr;
        // A point 8 units from the player is rejected, while one at 10 goes on to the path check.
        const bool far = chosen && player &&
                         math::Distance(chosen->position(), player->position()) > kFarFromPlayer;
        if (far && nav) {
            // This is also where the agent comes back on after a fall, since RegainBalance leaves
            // it switched off.
            nav->SetEnabled(true);
            NavMeshPath path;
            nav->CalculatePath(chosen->position(), path);
            if (path.status == NavMeshPathStatus::PathComplete) {
                found = true;
            } else {
                Log("CHOOSE ANOTHER :: PATH IS NOT OK!");
            }
        } else {
            co_await NextPhysicsTick();
        }
        if (action == Action::dead || action == Action::loseBalance) {
            co_return;
        }
        // Each round gives up at least one tick: one after a path check, two after a point that
        // was rejected earlier. Without the waits, a map where no point passes would hold the loop
        // inside a single tick.
        co_await NextPhysicsTick();
    }
    // The checks are repeated because the enemy may have died or fallen, or the point may have
    // gone, during the last wait.
    if (action == Action::dead || action == Action::loseBalance || !chosen || !nav) {
        co_return;
    }
    target = chosen;
    nav->SetEnabled(true);
    nav->SetDestination(target->position());
    // Progress is measured afresh for the new target; otherwise time and position from the
    // previous walk could mark the enemy as stuck at once.
    timeInPath = 0;
    lastPos = NavPosition();
    if (animator) {
        // A Stop still pending from SetIdle could otherwise cut short the run that begins here.
        animator->ResetTrigger("Stop");
    }
    if (!WalkingOrRunning()) {
        Trigger("Run");
    }
    action = Action::target;
}

void RaraveduIA::SetIdle() {
    if (dead()) {
        return;
    }
    timeRun = static_cast<float>(Random::Range(2, 5));
    Trigger("Stop");
    action = Action::idle;
    // Sending the agent to where it already stands halts it while leaving it enabled.
    NavDestination(NavPosition());
}

// ---- balls -----------------------------------------------------------------------

void RaraveduIA::EvaluateUseBall(Transform* obj) {
    if (hasBall || !obj) {
        return;
    }
    // Only a standing enemy or one on its way to a target takes a ball; one that is throwing,
    // falling, celebrating or wandering ignores it.
    if (action != Action::idle && action != Action::target) {
        return;
    }
    if (!player) {
        return;
    }
    // The gap to the player is measured from the enemy's own pelvis, not from the ball.
    const float d = math::Distance(PelvisPosition(), player->position());
    // The lookups go up through the parents, so a child object of the ball will do. A ball without
    // a body counts as resting, with speed 0.
    RaraveduBall* ball = obj->gameObject()->GetComponentInParent<RaraveduBall>();
    Rigidbody* body = obj->gameObject()->GetComponentInParent<Rigidbody>();
    const float speed = body ? math::Length(body->velocity()) : 0;
    if (ball && d > kPickUpPlayerGap && speed <= kPickUpMaxSpeed && !ball->ballOut &&
        ball->isAvailable) {
        PickUpBall(ball);
    }
}

void RaraveduIA::PickUpBall(RaraveduBall* ball) {
    if (!ball) {
        return;
    }
    hasBall = true;
    // Once this is cleared, EvaluateUseBall refuses the ball for other enemies, so two of them do
    // not hold it at once.
    ball->isAvailable = false;
    currentBall = ball->transform();
    currentBallScript = ball;
    ball->PickedByIA();
    if (ballPos) {
        const Vec3 hand = ballPos->position();
        if (Rigidbody* rb = ball->GetComponent<Rigidbody>()) {
            // A kinematic body is not moved by gravity or contacts, so the ball stays in the hand.
            // ShootReal reverses both settings when it lets go.
            rb->SetCollisionDetectionMode(CollisionDetectionMode::Discrete);
            rb->SetIsKinematic(true);
            rb->SetPosition(hand);
        }
        ball->transform()->SetPosition(hand);
        ball->transform()->SetParent(ballPos, true);
        // Parenting with the world position kept can leave an offset; zeroing the local position
        // puts the ball exactly on the socket.
        ball->transform()->SetLocalPosition(Vec3(0));
    }
    NavDestination(PelvisPosition());
    Trigger("Ball");
    extraTimer = kFacingSeconds;
    action = Action::withBall;
}

void RaraveduIA::CanShoot() {
    if (!control || control->mode != Raravedu::Mode::play) {
        return;
    }
    faceVisible = skinFace && skinFace->isVisible();
    if (player) {
        // To the chest, not the feet: a line to the feet passes under the
        // player's capsule (it floats on its skin) and meets only the floor.
        RaycastHit hit;
        // The first thing hit decides, so a wall in front of the player blocks the throw.
        // visionMask must include the player's layer as well as the obstacles, because only a hit
        // on the player's tag sets lineClear to true here.
        if (Physics::Linecast(PelvisPosition(), player->position() + kPlayerChest, hit,
                              visionMask)) {
            lineClear = hit.collider && hit.collider->gameObject()->CompareTag(tags::kPlayer);
            lineObstacle = hit.transform;
        }
    }
    if (lineClear && faceVisible) {
        ShootBall();
    }
}

// Begins the throw without releasing the ball: hasBall and the parenting stay as they are until
// ShootReal runs. The thrower is recorded on the ball beforehand.
void RaraveduIA::ShootBall() {
    Trigger("Shot");
    extraTimer = kFacingSeconds;
    action = Action::shoting;
    if (currentBallScript) {
        currentBallScript->shotBy = this;
    }
}

void RaraveduIA::ShootReal() {
    // The last ball held, even if it was dropped since the throw began.
    if (!currentBall || !currentBallScript) {
        return;
    }
    hasBall = false;
    // Leaving the hand with the world position kept makes the ball start its flight from where it
    // was held.
    currentBall->SetParent(nullptr, true);
    Rigidbody* rb = currentBallScript->GetComponent<Rigidbody>();
    Vec3 from = currentBall->position();
    if (rb) {
        rb->SetIsKinematic(false);
        rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
        from = rb->position();
    }
    // Not normalised: a farther player gets a faster ball.
    const Vec3 aim = player ? player->position() + kPlayerChest : from;
    // A player 10 units away gives a vector twice as long as one at 5. Without a player, aim
    // equals from and the vector is zero.
    currentBallScript->ShootByIA(aim - from, ballForce);
}

void RaraveduIA::DropBall() {
    // The ball references are kept, so a throw already under way can still find its ball in
    // ShootReal.
    hasBall = false;
    if (currentBallScript) {
        currentBallScript->DropByIA();
    }
}

// ---- the end of the match and the player's touch ----------------------------------

void RaraveduIA::PlayerLose() {
    if (dead()) {
        return;
    }
    NavDestination(NavPosition());
    if (animator) {
        animator->SetTrigger("Dance");
        animator->SetBool("Won", true);
    }
    action = Action::won;
}

void RaraveduIA::PlayerRevived() {
    if (dead()) {
        return;
    }
    if (animator) {
        animator->SetBool("Won", false);
        animator->SetTrigger("Reset");
    }
    // Set directly, not through SetIdle: the countdown stood still during the celebration and goes
    // on from where it was.
    action = Action::idle;
}

void RaraveduIA::NearPlayer() {
    // A fallen enemy passes this test, but GoTargetTime sees the loseBalance action and ends its
    // search without moving it.
    if (action != Action::dead && action != Action::won) {
        GoTarget();
    }
}

// ---- damage ----------------------------------------------------------------------

void RaraveduIA::HurtEffect(const Vec3& at) {
    if (effects) {
        PoolingCentral::Play(female ? effects->FxHitOuchFem : effects->FxHitOuch, at, Vec3(0));
    }
}

void RaraveduIA::AnyBallHit(const Vec3& point, float force, float hitPower, float velocity) {
    // The ball must be fast and forceful enough, and hitTime makes contacts within 0.2 s of an
    // accepted hit count as one. The effect has its own cooldown of 0.5 s, so a second hit after
    // 0.3 s costs energy but plays no effect.
    if (velocity < 2 || force < 3 || hitTime > 0) {
        return;
    }
    if (ouchTime <= 0) {
        ouchTime = kOuchCooldown;
        HurtEffect(point);
    }
    EnergyLoss(hitPower);
    hitTime = hitMinTime;
}

void RaraveduIA::BallImpact(const Vec3& point, float /*force*/, const std::string& /*partName*/) {
    // Which side was struck is measured; nothing reacts to it.
    if (front && back) {
        [[maybe_unused]] const float toFront = math::Distance(point, front->position());
        [[maybe_unused]] const float toBack = math::Distance(point, back->position());
    }
}

void RaraveduIA::HeadShoot() {
    if (control) {
        control->HeadShot();
    }
    // The bar is not redrawn for a knock-out like this, since Die hides the whole energy group.
    energy = 0;
    Die();
}

void RaraveduIA::EnergyLoss(float amount) {
    energy -= amount;
    Flash();
    UpdateEnergyBar();
    // UpdateEnergyBar has already raised a negative energy to 0, so this must accept 0 as well as
    // less.
    if (energy <= 0) {
        Die();
    }
}

void RaraveduIA::Flash() {
    StartSequence(EnergyLossAnim());
}

Sequence RaraveduIA::EnergyLossAnim() {
    if (energyBarBack) {
        energyBarBack->color = colorBackHit;
    }
    co_await Wait(0.5f);
    // Tested again because the bar may have gone during the half second of waiting.
    if (energyBarBack) {
        energyBarBack->color = colorBackNormal;
    }
}

void RaraveduIA::UpdateEnergyBar() {
    if (energy < 0) {
        energy = 0;
    }
    if (!energyBar) {
        return;
    }
    // With no maximum the bar is empty, which avoids a division by zero.
    const float fraction = energyMax > 0 ? energy / energyMax : 0;
    energyBar->SetLocalScale({fraction, 0.12f, 1});
    if (auto* sprite = energyBar->gameObject()->GetComponent<SpriteRenderer>()) {
        // With a maximum of 4, an energy of 1 or less turns the bar red and 2 or less turns it
        // yellow; above that the sprite keeps its colour.
        if (energy <= 0.25f * energyMax) {
            sprite->color = kBarRed;
        } else if (energy <= 0.5f * energyMax) {
            sprite->color = kBarYellow;
        }
    }
}

void RaraveduIA::LoseBalance() {
    if (dead()) {
        return;
    }
    if (hasBall) {
        DropBall();
    }
    if (animator) {
        // Triggers still pending from before the fall would otherwise be free to start their clips
        // during it.
        animator->ResetTrigger("Dodge");
        animator->ResetTrigger("Run");
        animator->ResetTrigger("Stop");
    }
    action = Action::loseBalance;
    StartSequence(DisableNav());
    // Every fall costs one point, so an enemy at 3 drops to 2 and one at 1 is knocked out here,
    // with dead replacing the loseBalance action.
    energy -= 1;
    Flash();
    UpdateEnergyBar();
    if (energy <= 0) {
        Die();
    }
}

void RaraveduIA::RegainBalance() {
    // Only the action, the countdown and the animation return to idle here. The agent stays off
    // until the next target search enables it.
    SetIdle();
}

Sequence RaraveduIA::DisableNav() {
    co_await NextPhysicsTick();
    if (nav) {
        nav->SetEnabled(false);
    }
}

void RaraveduIA::ExplosionHit() {
    if (ouchTime <= 0) {
        ouchTime = kOuchCooldown;
        HurtEffect(PelvisPosition());
    }
    // The puppet goes into its dead state while the enemy itself may live on; AfterExplosion
    // brings it back.
    SetPuppetState(true);
    // Further blasts before AfterExplosion has finished cost no more energy and start no second
    // recovery.
    if (!explosionEffect) {
        explosionEffect = true;
        EnergyLoss(1);
        StartSequence(AfterExplosion());
    }
}

Sequence RaraveduIA::AfterExplosion() {
    // The wait comes to between 2 and 3 seconds. An enemy knocked out by then keeps its puppet in
    // the dead state.
    co_await Wait(Random::Range(0.5f, 1.5f) + 1.5f);
    if (!dead()) {
        SetPuppetState(false);
    }
    explosionEffect = false;
}

void RaraveduIA::Pushed(const Vec3& point) {
    if (!dead()) {
        HurtEffect(point);
    }
}

bool RaraveduIA::PelvisMuscleHit(float unpin, const Vec3& force, const Vec3& position) {
    return puppet && puppet->MuscleHit(unpin, force, position);
}

void RaraveduIA::DieWater() {
    if (effects) {
        PoolingCentral::Play(effects->FxWater, PelvisPosition(), {90, 0, 0});
    }
    energy = 0;
    Die();
}

void RaraveduIA::DieOut() {
    energy = 0;
    Die();
}

void RaraveduIA::Die() {
    if (dead()) {
        return;
    }
    if (effects) {
        PoolingCentral::Play(effects->FxKnockOut, PelvisPosition() + Vec3(0, 1.3f, 0), Vec3(0));
    }
    // Set before the match controller is told and before the ball is dropped, so a call that leads
    // back here returns at the guard and the knock-out is reported once.
    action = Action::dead;
    if (control) {
        control->DeadEnemy(gameObject());
    }
    if (nav) {
        nav->SetEnabled(false);
    }
    if (energyGroup) {
        energyGroup->SetActive(false);
    }
    if (animator) {
        animator->SetBool("Dead", true);
    }
    SetPuppetState(true);
    for (Outline* o : gameObject()->GetComponentsInChildren<Outline>(true)) {
        o->SetEnabled(false);
    }
    if (hasBall) {
        DropBall();
    }
}

void RaraveduIA::BallPassedNear() {
    if (action == Action::idle && navVelo <= 1) {
        // Pushes the next idle decision a second away, so the timer does not start a run or a
        // search on top of the dodge.
        timeRun = 1;
        Trigger("Dodge");
    }
}

Sequence RaraveduIA::ChestImpactAnim(bool frontImpact) {
    // FallBlend is read only after the frame and two physics ticks have passed, so it reflects how
    // the body took the hit. Any value other than 0 skips the stagger, and with it the energy that
    // LoseBalance takes.
    co_await EndOfFrame();
    co_await NextPhysicsTick();
    co_await NextPhysicsTick();
    if (animator && animator->GetFloat("FallBlend") == 0) {
        Trigger(frontImpact ? "FrontChest" : "BackChest");
        LoseBalance();
    }
}

}  // namespace rv
