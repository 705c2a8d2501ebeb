// Builders for the puppets the game uses: a humanoid whose puppet follows
// its animation (enemies) and a training dummy that just stands.
//
// Layout:  root "<name>"            (at `position`, turned by `yaw` degrees)
//            "Character"            the bone objects (add the Animator, the
//                                   navigation agent and renderers here)
//            "Puppet"               PuppetMaster; its parts on `layer`, tagged `tag`
//            "Behaviours"           BehaviourPuppet, when `balance` is set
// The puppet is built at once, so components created with it find its
// bodies in their Awake.
#pragma once

#include "platform/core/Math.h"

#include <string>

namespace rv {

class Scene;
class GameObject;
class Transform;
class PuppetMaster;
class BehaviourPuppet;

struct PuppetSetup {
    int layer = 0;
    std::string tag = "Untagged";
    float totalMass = 70;  // kg
    bool balance = true;   // add the balance behaviour
};

struct HumanoidPuppet {
    GameObject* root = nullptr;
    GameObject* character = nullptr;
    PuppetMaster* puppet = nullptr;
    BehaviourPuppet* behaviour = nullptr;  // null without balance
};

// The character gets its bone objects; add its Animator afterwards (the
// animator finds the bones by name whenever it binds).
HumanoidPuppet BuildHumanoidPuppet(Scene& scene, const std::string& name, const Vec3& position,
                                   float yaw, const PuppetSetup& setup,
                                   Transform* parent = nullptr);

// A standing humanoid with no animation and no balance behaviour: it stands
// pinned in its rest pose until Kill() collapses it.
HumanoidPuppet BuildDummy(Scene& scene, const std::string& name, const Vec3& position, float yaw,
                          int layer, const std::string& tag, Transform* parent = nullptr);

}  // namespace rv
