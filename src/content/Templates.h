// The pieces a map scene is made of, built in code from definition structs
// whose defaults are the game's tuning: the player, an enemy body, a ball,
// the effect pools, the heads-up display, zones, hearts and props.
#pragma once

#include "platform/core/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class GameObject;
class Transform;
class PoolingCentral;
class RaraveduMenu;
class Scene;
class Template;

struct PlayerDef {
    float height = 1.8f;
    float radius = 0.5f;  // outside the pick-up and throw cycle
    float stepOffset = 0.35f;
    float eyeHeight = 1.62f;
    float pickupRadius = 0.9f;  // the ball trigger, a sphere around the waist
    Vec3 pushTriggerSize{1.0f, 1.6f, 0.9f};
    float pushTriggerForward = 0.75f;  // centre of the push trigger ahead of the player
    float fieldOfView = 62;
};

struct EnemyDef {
    Vec3 position{0};
    float yaw = 180;  // degrees; 0 faces +Z
    int look = 0;
    bool female = false;
    float energy = 0;  // 0: start full
    float energyMax = 4;
    bool lookPlayer = true;
    float hitMinTime = 0.2f;
    float ballForce = 2;
    float distanceOk = 2.5f;
    bool justStay = true;   // never starts running on its own
    bool useTarget = true;  // walks to target points when idle
    bool seesThroughGlass = false;
    float walkSpeed = 3.5f;
};

struct BallDef {
    float radius = 0.22f;
    float obstacleRadius = 0.3f;
    float friction = 0.5f;
    float bounciness = 0.55f;
};

GameObject* BuildPlayer(Scene& scene, const PlayerDef& def, const Vec3& position, float yaw);
GameObject* BuildEnemy(Scene& scene, const EnemyDef& def, int index);
// A ball of the chosen kind (specialBall 0) or of a fixed kind.
GameObject* BuildBall(Scene& scene, const Vec3& position, int specialBall, const BallDef& def = {});
// The look of a ball kind alone (no body, no collider), `radius` metres.
GameObject* BuildBallModel(Scene& scene, Transform* parent, int kind, float radius);
// The same ball as a template (the shoot button's spawned balls).
[[nodiscard]] Template BallTemplate(const BallDef& def = {});

// The effect pools with their nine slots filled.
PoolingCentral* BuildPools(Scene& scene);
// Starts making the pools' sounds on worker threads: the pools fill at the
// first frame and each effect asks for its sound then (the cheer alone
// takes ~20 ms to make). Call it before building the rest of the scene.
void PreparePoolSounds();
// The canvas, the heads-up display and the panels, with the screen controller.
RaraveduMenu* BuildHud(Scene& scene);
// The scene's music and where the screens call it: the menu mix on the intro,
// finished and lose panels, the play mix and the next track when play
// starts, the victory song on the last map's panel. `mapIndex` picks which
// play track the map starts with, so neighbouring maps differ.
void BuildMusic(Scene& scene, RaraveduMenu& menu, int mapIndex);
// The dark rim every interface text gets, so white text reads over bright
// walls as well as over the sky (canvas units).
inline const Color kTextRim{0.03f, 0.04f, 0.1f, 0.92f};
inline constexpr float kTextRimWidth = 3;
class Text;
void GiveRim(Text& text);
// A title that arrives with one of a few flourishes, picked at random, when
// its panel first opens; its animator then switches itself off.
class AnimatorController;
[[nodiscard]] const std::shared_ptr<AnimatorController>& TitleArrivalController();
void AddTitleArrival(GameObject* title);

enum class ZoneKind { Out, Water };
GameObject* BuildZone(Scene& scene, ZoneKind kind, const Vec3& centre, const Vec3& size);
GameObject* BuildHeart(Scene& scene, const Vec3& position);

// The tutorial's pieces. A pad: a square trigger on the floor (layer-10
// entries fire it once) that takes colorDone. A training dummy: a pinned
// ragdoll on the enemy layer tagged "Dummy". The wall: a box that sinks into
// the floor once its animator is switched on.
GameObject* BuildTutorPad(Scene& scene, const Vec3& position, float size, bool nextStep,
                          bool playSound, const Color& colorDone);
GameObject* BuildTrainingDummy(Scene& scene, const Vec3& position, float yaw, int index);
GameObject* BuildTutorWall(Scene& scene, const Vec3& center, const Vec3& size,
                           std::string_view surface);

// Props that react. An explosive barrel (radius kExplosiveRadius, tagged
// "Explosive") standing at `position`; a loose box of edge `size` resting on
// `position`, tagged "Move"; a glass pane `width` by `height` in a frame of
// the surface `frame` (posts, sill, beam), its bottom at `position`, facing
// along +Z turned by `yaw`, that carves the navigation mesh until it breaks.
inline constexpr float kExplosiveRadius = 0.42f;
GameObject* BuildExplosive(Scene& scene, const Vec3& position, float yaw, float force,
                           float radius);
GameObject* BuildLooseBox(Scene& scene, const Vec3& position, float yaw, float size);
GameObject* BuildGlassWall(Scene& scene, const Vec3& position, float yaw, float width, float height,
                           std::string_view frame);

// Props by name; false for an unknown one.
[[nodiscard]] bool IsPropName(std::string_view name);
[[nodiscard]] std::vector<std::string> PropNames();
GameObject* BuildProp(Scene& scene, std::string_view name, const Vec3& position, float yaw,
                      float scale);

}  // namespace rv
