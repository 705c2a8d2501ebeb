// The enemy a map's enemy spawn becomes: a dressed humanoid whose ragdoll
// puppet follows its animation, with everything RaraveduIA looks for.
//
// Layout:  root "<name>"  RaraveduIA, at the spawn point (never moves)
//            "Character"  Animator (enemy controller), NavMeshAgent,
//                         AudioSource, StepSound; the bone objects dressed
//                         with renderers; "NearSensor"; "EnergyGroup" above
//                         the head; "BallPos" in the right hand; "Front" and
//                         "Back" on the chest
//            "Puppet"     PuppetMaster and RagdollPuppetLink; the parts on the
//                         enemy layer (9), tagged "Enemy"; "BodyTrigger"
//                         (RaraveduChar) rides on the pelvis part
//            "Behaviours" BehaviourPuppet (lose and regain balance)
// Units: metres, degrees, seconds.
#pragma once

#include "match/SceneNames.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <string>

namespace rv {

class GameObject;
class Scene;
class Transform;

// What the enemy sees when it checks its throw: the scenery on layer 0 and
// the player's layer.
inline constexpr uint32_t kEnemyVisionDefault =
    layers::Mask(layers::kScenery) | layers::Mask(layers::kPlayer);

// Per-enemy values a spawn may carry; the defaults are the game's.
struct EnemyTemplateDef {
    std::string name = "Enemy";
    int look = 0;  // picks the shirt colour
    bool female = false;
    bool lookPlayer = true;
    bool justStay = true;
    bool useTarget = true;
    float energy = 0;  // 0: start full
    float energyMax = 4;
    float hitMinTime = 0.2f;
    float ballForce = 2;
    float distanceOk = 2.5f;
    float rotationVelo = 5;
    uint32_t visionMask = kEnemyVisionDefault;
    float walkSpeed = 3.5f;  // the agent's top speed
    // The ragdoll's balance: how hard a knock must be to stagger the enemy.
    // A 15 kg ball at 25 m/s gives a part 12 m/s or more on about a third
    // of its hits (square hits on the lighter parts); a soft touch never.
    float collisionResistance = 12;  // m/s of velocity change on a part
    float knockOutDistance = 0.7f;   // m the pelvis may stray from its pose
    float getUpDelay = 1.6f;         // s lying before getting up
    // Share of a push's unpin that reaches the pelvis (see RagdollPuppetLink).
    float pushUnpinMin = 0.093f;
    float pushUnpinMax = 0.12f;
};

// Builds an enemy standing at `position` turned by `yaw` degrees (0 faces +Z),
// under `parent` when given.
GameObject* BuildEnemyAt(Scene& scene, const EnemyTemplateDef& def, const Vec3& position, float yaw,
                         Transform* parent = nullptr);

}  // namespace rv
