// The built-in player. An engine service that, once per frame after the
// game's Update, looks at the match the way a player does (BotView), decides,
// and moves two fingers on the screen (BotFingers): it drags the stick to
// walk and turn, taps the world to throw and taps the buttons of the match
// screens (BotScreens). It never calls the game's operations directly.
//
// In play it walks (along the navigation mesh, as someone who knows the
// arena would) to the nearest free ball it has seen, turns toward an enemy
// in sight, lines the throw up and taps where the ball will fly, leading a
// moving target; it steps out of the line of an incoming throw; in the
// tutorial it walks the pads first, then knocks the dummies over.
// Besides the picture it reads what the screen or a little practice tells a
// player: the panels and their buttons, the ball in the hand, whether this
// is the tutorial, how fast a thrown ball flies.
// Like a person it is not perfect: it reacts after a short delay, its aim
// scatters, now and then it throws sloppily or misses a throw coming at it.
// Every draw comes from its own generator, seeded from the game's Random,
// so a seed replays the same bot. Times: seconds (game time in play, real
// time on the screens, which still answer while the game is paused).
#pragma once

#include "bot/BotFingers.h"
#include "bot/BotRandom.h"
#include "bot/BotShopper.h"
#include "bot/BotView.h"
#include "platform/core/Math.h"
#include "platform/navigation/NavMeshPath.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Object.h"
#include "platform/scene/Scene.h"

#include <cstdint>
#include <vector>

namespace rv {

class Camera;
class Joystick;
class PlayerRaravedu;
class Raravedu;
class RaraveduBall;
class RaraveduMenu;

struct AutoPlayerSkill {
    float reactionMin = 0.18f;  // from first sight to acting on it
    float reactionMax = 0.40f;
    float aimSpreadDegrees = 0.9f;  // usual scatter of a throw
    float sloppyChance = 0.1f;      // a hurried throw...
    float sloppySpreadDegrees = 5.0f;
    float headChance = 0.7f;       // aims at the head rather than the chest
    float dodgeChance = 0.8f;      // notices an incoming throw in time
    float reviveChance = 0.8f;     // takes a revive on the first loss of a map
    float skipChance = 0.35f;      // skips a map lost twice or more, when offered
    float videoChance = 0.5f;      // watches a video for the bonus or a gift's speed-up
    float videoWait = 3;           // seconds, after the ad card closes, for a video to pay
    float screenDelayMin = 0.35f;  // from a button showing to pressing it
    float screenDelayMax = 1.1f;
    ShopperHabits shopping;  // the errands between maps
};

class AutoPlayer : public EngineService, public SceneListener {
public:
    explicit AutoPlayer(uint64_t seed, AutoPlayerSkill skill = {});
    ~AutoPlayer() override;
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    // Adds itself to the loop and as a listener of the scene; undone on destruction.
    void Install(FrameLoop& loop, Scene& scene);

    void AfterUpdate() override;
    void SceneUnloading(Scene& scene) override;
    void SceneLoaded(Scene& scene) override;

    // Leave the map through the pause panel's restart (a run that goes
    // nowhere). Dropped when the screen has no pause button.
    void RequestRestart() { restartAsked_ = true; }
    [[nodiscard]] bool restartPending() const { return restartAsked_; }

    [[nodiscard]] int revivesTaken() const { return revives_; }
    [[nodiscard]] int videosAsked() const { return videos_; }
    [[nodiscard]] int skipsTaken() const { return skips_; }
    [[nodiscard]] int adsClosed() const { return adsClosed_; }
    [[nodiscard]] int retriesPressed() const { return retries_; }
    [[nodiscard]] int throwsTapped() const { return throws_; }
    [[nodiscard]] int dodges() const { return dodges_; }
    // What it did between maps.
    [[nodiscard]] const BotShopper& shopper() const { return shopper_; }

private:
    enum class Goal { None, Pad, Ball, Aim, Explore, Dodge };

    void Think(Scene& scene);
    void FindParts(Scene& scene);
    void Screens();
    // Closes a full-screen ad once its close button shows; true while one is up.
    bool AdCard(Scene& scene);
    void Restart();
    void Play(Scene& scene, Camera& camera);
    bool Dodge(const Camera& camera);
    bool WalkPads();
    void Fetch(const Camera& camera);
    void Attack(const Camera& camera);
    void Explore();
    void Throw(const Camera& camera, const SeenTarget& target, const Vec3& aimFrom,
               const Vec3& aimAt);

    // Steering with tank controls: turn toward a point, walk when facing it.
    void SteerTo(const Vec3& point, float slowWithin);
    void WalkTo(const Vec3& goal, float slowWithin);
    void Turn(float yawError, float walk);
    [[nodiscard]] float Avert(float yawError) const;
    [[nodiscard]] bool LedgeAhead(float walk) const;
    [[nodiscard]] bool Unstick();
    [[nodiscard]] float YawErrorTo(const Vec3& point) const;
    [[nodiscard]] float Reaction();
    void Trace();  // one debug line a second while playing

    AutoPlayerSkill skill_;
    BotRandom rng_;
    BotRandom offersRng_;  // the video offers' choices
    BotShopper shopper_;
    BotFingers fingers_;
    BotView view_;
    FrameLoop* loop_ = nullptr;
    Scene* scene_ = nullptr;

    Ref<Raravedu> control_;
    Ref<RaraveduMenu> menu_;
    Ref<PlayerRaravedu> player_;
    Ref<Joystick> joystick_;

    float gameNow_ = 0;  // seconds of game time in this scene
    float realNow_ = 0;  // seconds of real time in this scene

    // Screens.
    const void* pendingButton_ = nullptr;
    float pressAt_ = 0;
    bool restartAsked_ = false;
    bool wantRevive_ = true;
    bool wantVideo_ = false;
    bool openGifts_ = true;
    const void* videoButton_ = nullptr;  // a reward asked for by this button...
    float videoAskedAt_ = -100;          // ...at this moment
    bool wantSkip_ = false;
    bool lossSeen_ = false;  // this scene's lose panel has been counted
    int lossesMap_ = -1;     // the map the losses below were on
    int losses_ = 0;
    const void* adButton_ = nullptr;
    float adPressAt_ = 0;

    // Movement.
    Goal goal_ = Goal::None;
    NavMeshPath path_;
    size_t pathNext_ = 0;  // the first corner not yet reached
    Vec3 pathGoal_{0};
    float pathAt_ = -10;
    Vec3 lastProgressPos_{0};
    float lastProgressAt_ = 0;
    float unstickUntil_ = -1;
    float unstickTurn_ = 1;
    Vec3 exploreGoal_{0};
    float exploreUntil_ = -1;
    float scanTurned_ = 0;
    float turnSign_ = 0;

    // Fetching.
    Ref<RaraveduBall> fetchBall_;
    float fetchSince_ = 0;
    float fetchClosest_ = 0;     // nearest it has come to the chosen ball
    float fetchProgressAt_ = 0;  // when it last came nearer
    // Balls given up on (wedged behind something, or too long a chase), left
    // alone for a while.
    struct Shunned {
        Ref<RaraveduBall> ball;
        float until = 0;
    };
    std::vector<Shunned> shunned_;
    [[nodiscard]] bool IsShunned(const RaraveduBall* ball) const;

    // Aiming and throwing.
    float aimReadyAt_ = -1;
    const void* aimTarget_ = nullptr;
    bool aimHead_ = false;
    float holdStillUntil_ = -1;

    // Dodging.
    const void* threat_ = nullptr;
    const void* dodged_ = nullptr;
    float threatSeenAt_ = -1;
    float threatReaction_ = 0;
    bool threatNoticed_ = false;
    float dodgeUntil_ = -1;
    Vec3 dodgeAway_{0};

    float nextTraceAt_ = 0;
    int revives_ = 0;
    int videos_ = 0;
    int skips_ = 0;
    int adsClosed_ = 0;
    int retries_ = 0;
    int throws_ = 0;
    int dodges_ = 0;
};

}  // namespace rv
