// What the bot knows of the match, gathered the way a player's eyes gather
// it: things are seen when they fall inside the main camera's picture and
// nothing of the scenery stands between the eye and them; what was seen is
// remembered where it was last seen. Motion is judged from where a thing
// was seen frame to frame. HUD-level facts (the ball in the hand, a dummy
// lying down, an enemy knocked out, a pad that changed colour) are read
// directly. Positions in metres, times in seconds of scaled game time.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

#include <vector>

namespace rv {

class Camera;
class Dummy;
class RaraveduBall;
class RaraveduIA;
class Scene;
class TutorTrigger;

struct SeenBall {
    Ref<RaraveduBall> ball;
    Vec3 position{0};
    Vec3 velocity{0};
    float seenAt = -1;       // last time it was in sight
    float sightSince = -1;   // when this spell in sight began
    float firstSeenAt = -1;  // when it was first noticed
    bool visible = false;
    bool inEnemyHand = false;
    bool gone = false;  // out of play: flew out, sank or blew up
};

struct SeenTarget {
    Ref<RaraveduIA> enemy;  // or a training dummy
    Ref<Dummy> dummy;
    Vec3 body{0};  // chest height
    Vec3 head{0};
    Vec3 velocity{0};
    float seenAt = -1;
    float sightSince = -1;
    bool visible = false;
    bool down = false;  // knocked out or knocked over
    bool holdsBall = false;
};

struct SeenPad {
    Ref<TutorTrigger> pad;
    Vec3 position{0};
    float size = 1;
    bool done = false;
};

class BotView {
public:
    // Looks once through `camera` from its position.
    void Look(Scene& scene, const Camera& camera, float now);
    void Forget();

    // A point is in sight: inside the picture, in front, and no scenery in the
    // way. `self` is an object whose own colliders do not count as in the way.
    [[nodiscard]] static bool InSight(const Camera& camera, const Vec3& point,
                                      const GameObject* self);

    [[nodiscard]] const std::vector<SeenBall>& balls() const { return balls_; }
    [[nodiscard]] const std::vector<SeenTarget>& targets() const { return targets_; }
    [[nodiscard]] const std::vector<SeenPad>& pads() const { return pads_; }
    // A remembered ball turned out not to be where it was seen.
    void ForgetBall(const RaraveduBall* ball);

private:
    void LookAtBalls(Scene& scene, const Camera& camera, float now);
    void LookAtTargets(Scene& scene, const Camera& camera, float now);
    void LookAtPads(Scene& scene);

    std::vector<SeenBall> balls_;
    std::vector<SeenTarget> targets_;
    std::vector<SeenPad> pads_;
};

}  // namespace rv
