// A panel title's arrival: one of three short flourishes picked at random
// when the panel first opens, after which the animator switches itself off,
// so a panel left open costs nothing per frame and a title shown again
// simply stands there.
#include "content/Templates.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/scene/GameObject.h"
#include "presentation/DisableAnimator.h"
#include "presentation/FillRandom.h"

#include <memory>

namespace rv {
namespace {

using P = AnimatedProperty;

// Long enough for a map's fade from black to be mostly over.
std::shared_ptr<AnimationClip> Hidden() {
    auto clip = std::make_shared<AnimationClip>("Hidden", 0.45f, false);
    clip->KeyProperty("", P::ScaleUniform, 0, 0);
    clip->KeyProperty("", P::ScaleUniform, 0.45f, 0);
    return clip;
}

// Every flourish reaches the rest pose (scale 1, no turn) a little before its
// end and holds it, so the pose left behind is the rest pose whichever frame
// the animator last sampled.
std::shared_ptr<AnimationClip> Stamp() {
    auto clip = std::make_shared<AnimationClip>("Stamp", 0.55f, false);
    clip->KeyProperty("", P::ScaleUniform, 0, 1.9f);
    clip->KeyProperty("", P::ScaleUniform, 0.2f, 0.9f);
    clip->KeyProperty("", P::ScaleUniform, 0.45f, 1);
    clip->KeyProperty("", P::ScaleUniform, 0.55f, 1);
    return clip;
}

std::shared_ptr<AnimationClip> Swing() {
    auto clip = std::make_shared<AnimationClip>("Swing", 0.7f, false);
    clip->KeyProperty("", P::ScaleUniform, 0, 0.2f);
    clip->KeyProperty("", P::ScaleUniform, 0.2f, 1.05f);
    clip->KeyProperty("", P::ScaleUniform, 0.6f, 1);
    clip->KeyProperty("", P::ScaleUniform, 0.7f, 1);
    clip->KeyProperty("", P::RotationZ, 0, -25);
    clip->KeyProperty("", P::RotationZ, 0.25f, 10);
    clip->KeyProperty("", P::RotationZ, 0.45f, -4);
    clip->KeyProperty("", P::RotationZ, 0.6f, 0);
    clip->KeyProperty("", P::RotationZ, 0.7f, 0);
    return clip;
}

std::shared_ptr<AnimationClip> Stretch() {
    auto clip = std::make_shared<AnimationClip>("Stretch", 0.6f, false);
    clip->KeyProperty("", P::ScaleX, 0, 0);
    clip->KeyProperty("", P::ScaleX, 0.25f, 1.15f);
    clip->KeyProperty("", P::ScaleX, 0.5f, 1);
    clip->KeyProperty("", P::ScaleX, 0.6f, 1);
    clip->KeyProperty("", P::ScaleY, 0, 1.4f);
    clip->KeyProperty("", P::ScaleY, 0.25f, 0.9f);
    clip->KeyProperty("", P::ScaleY, 0.5f, 1);
    clip->KeyProperty("", P::ScaleY, 0.6f, 1);
    clip->KeyProperty("", P::ScaleZ, 0, 1);
    clip->KeyProperty("", P::ScaleZ, 0.6f, 1);
    return clip;
}

}  // namespace

const std::shared_ptr<AnimatorController>& TitleArrivalController() {
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>("TitleArrival");
        c->AddInt("Random");
        // Hidden until the flourish, so the title never shows at rest first.
        c->AddState("Pick", Hidden()).AddBehaviour<FillRandom>().randomMax = 3;
        const char* flourishes[] = {"Stamp", "Swing", "Stretch"};
        c->AddState("Stamp", Stamp());
        c->AddState("Swing", Swing());
        c->AddState("Stretch", Stretch());
        c->AddState("Done", nullptr).AddBehaviour<DisableAnimator>();
        for (int i = 0; i < 3; ++i) {
            // The exit time lets FillRandom draw before the branch is read.
            c->AddTransition("Pick", flourishes[i])
                .Equals("Random", static_cast<float>(i))
                .ExitTime(1)
                .Duration(0);
            c->AddTransition(flourishes[i], "Done").ExitTime(1).Duration(0);
        }
        c->SetDefaultState("Pick");
        return c;
    }();
    return controller;
}

void AddTitleArrival(GameObject* title) {
    if (title) {
        title->AddComponent<Animator>()->SetController(TitleArrivalController());
    }
}

}  // namespace rv
