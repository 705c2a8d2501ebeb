/*
 * Assembles a puppet's object tree from the top down: root, character with bones, puppet, then the
 * optional balance behaviour. The order matters, because the puppet is given the character as its
 * target and the behaviour is given the puppet. BuildDummy takes the same path with balance
 * switched off.
 */
#include "platform/ragdoll/HumanoidPuppet.h"

#include "platform/animation/Skeleton.h"
#include "platform/ragdoll/BehaviourPuppet.h"
#include "platform/ragdoll/PuppetMaster.h"
#include "platform/scene/Scene.h"

namespace rv {

HumanoidPuppet BuildHumanoidPuppet(Scene& scene, const std::string& name, const Vec3& position,
                                   float yaw, const PuppetSetup& setup, Transform* parent) {
    HumanoidPuppet out;
    out.root = scene.CreateObject(name, parent);
    out.root->transform()->SetPositionAndRotation(position, math::Euler(0, yaw, 0));
    out.character = scene.CreateObject("Character", out.root->transform());
    Skeleton::CreateBoneObjects(out.character->transform());

    GameObject* puppetObject = scene.CreateObject("Puppet", out.root->transform());
    puppetObject->SetLayer(setup.layer);
    puppetObject->SetTag(setup.tag);
    out.puppet = puppetObject->AddComponent<PuppetMaster>();
    // Mass and target are set before Build so that the parts are made from them.
    out.puppet->totalMass = setup.totalMass;
    out.puppet->targetRoot = out.character->transform();
    out.puppet->Build();

    if (setup.balance) {
        GameObject* behaviours = scene.CreateObject("Behaviours", out.root->transform());
        out.behaviour = behaviours->AddComponent<BehaviourPuppet>();
        // With the reference set, FindPuppet returns it without searching the hierarchy.
        out.behaviour->puppet = out.puppet;
    }
    return out;
}

HumanoidPuppet BuildDummy(Scene& scene, const std::string& name, const Vec3& position, float yaw,
                          int layer, const std::string& tag, Transform* parent) {
    PuppetSetup setup;
    setup.layer = layer;
    setup.tag = tag;
    // Leaves behaviour null in the result; the total mass stays at the default 70 kg.
    setup.balance = false;
    return BuildHumanoidPuppet(scene, name, position, yaw, setup, parent);
}

}  // namespace rv
