/*
 * Assembles the state graphs that pick and cross-fade the stock clips for an enemy, the player's
 * body and the first-person hands. Each builder declares parameters, then states, then the
 * transitions that refer to both by string, so a rename must be carried through every use.
 * Any-state transitions start the actions, and most actions fall back to a resting state near the
 * end of their clip. Nothing is kept between calls.
 */
#include "platform/animation/HumanoidControllers.h"

#include "platform/animation/HumanoidClips.h"

namespace rv::controllers {

std::shared_ptr<AnimatorController> Enemy() {
    auto c = std::make_shared<AnimatorController>("Enemy");
    for (const char* t :
         {"Run", "Stop", "Ball", "Shot", "Dance", "Reset", "Dodge", "FrontChest", "BackChest"}) {
        c->AddTrigger(t);
    }
    c->AddBool("Won");
    c->AddBool("Dead");
    c->AddFloat("RunSpeed", 1);
    c->AddFloat("NavVelo", 0);
    c->AddFloat("FallBlend", 0);

    c->AddState("Idle", clips::Idle());
    c->AddState("Walk", clips::Walk());
    AnimatorState& run = c->AddState("Run", clips::Run());
    // The parameter scales playback so the feet can match the ground speed: the run clip is made
    // for 3.6 m/s, so a body moving at 1.8 m/s wants 0.5.
    run.speedParameter = "RunSpeed";
    c->AddState("PickUp", clips::PickUp());
    c->AddState("Throw", clips::Throw());
    c->AddState("Dodge", clips::Dodge());
    c->AddState("FrontChest", clips::FrontChestHit());
    c->AddState("BackChest", clips::BackChestHit());
    c->AddState("Dance", clips::Dance());
    // Dead plays the fall once and holds its last frame, lying. (A separate
    // lying state would be left for the fall again, since "Dead" stays true.)
    c->AddState("Dead", clips::Fall());

    // Knock-out and celebration win over everything else.
    c->AddAnyStateTransition("Dead").If("Dead").Duration(0.15f);
    // The IfNot("Dead") here and on the action triggers below stops a late trigger from pulling a
    // knocked-out character out of its fall.
    c->AddAnyStateTransition("Dance").If("Dance").IfNot("Dead").Duration(0.3f);
    c->AddAnyStateTransition("Throw").If("Shot").IfNot("Dead").Duration(0.1f);
    c->AddAnyStateTransition("PickUp").If("Ball").IfNot("Dead").Duration(0.15f);
    c->AddAnyStateTransition("FrontChest").If("FrontChest").IfNot("Dead").Duration(0.05f);
    c->AddAnyStateTransition("BackChest").If("BackChest").IfNot("Dead").Duration(0.05f);

    c->AddTransition("Idle", "Run").If("Run").Duration(0.2f);
    c->AddTransition("Idle", "Dodge").If("Dodge").Duration(0.08f);
    // Walking starts above 0.2 but ends below 0.1, so a speed hovering around one threshold does
    // not flip the state: at 0.15 an idle character stays idle and a walking one keeps walking.
    c->AddTransition("Idle", "Walk").Greater("NavVelo", 0.2f).Duration(0.25f);
    c->AddTransition("Walk", "Run").If("Run").Duration(0.2f);
    c->AddTransition("Walk", "Idle").If("Stop").Duration(0.25f);
    c->AddTransition("Walk", "Idle").Less("NavVelo", 0.1f).Duration(0.3f);
    // The walk clip is made for 1.4 m/s, so a faster agent changes to the run even without the
    // trigger.
    c->AddTransition("Walk", "Run").Greater("NavVelo", 1.5f).Duration(0.25f);
    c->AddTransition("Run", "Idle").If("Stop").Duration(0.25f);
    c->AddTransition("PickUp", "Idle").ExitTime(0.95f).Duration(0.2f);
    c->AddTransition("Throw", "Idle").ExitTime(0.95f).Duration(0.2f);
    c->AddTransition("Dodge", "Idle").ExitTime(0.95f).Duration(0.15f);
    c->AddTransition("FrontChest", "Idle").ExitTime(0.95f).Duration(0.2f);
    c->AddTransition("BackChest", "Idle").ExitTime(0.95f).Duration(0.2f);
    // Dance loops and has no exit time; Reset is its ordinary way back to Idle.
    c->AddTransition("Dance", "Idle").If("Reset").Duration(0.3f);
    return c;
}

// Die is a trigger rather than a bool that stays true, so Fall can hand over to a separate lying
// state, which holds until Revive. Fall ends in the pose GetUp starts from.
std::shared_ptr<AnimatorController> PlayerBody() {
    auto c = std::make_shared<AnimatorController>("PlayerBody");
    c->AddTrigger("Die");
    c->AddTrigger("Revive");
    c->AddState("Idle", clips::Idle());
    c->AddState("Fall", clips::Fall());
    c->AddState("Dead", clips::Dead());
    c->AddState("GetUp", clips::GetUp());
    c->AddAnyStateTransition("Fall").If("Die").Duration(0.1f);
    c->AddAnyStateTransition("GetUp").If("Revive").Duration(0.2f);
    c->AddTransition("Fall", "Dead").ExitTime(1.0f).Duration(0.1f);
    c->AddTransition("GetUp", "Idle").ExitTime(1.0f).Duration(0.2f);
    return c;
}

std::shared_ptr<AnimatorController> Hands() {
    auto c = std::make_shared<AnimatorController>("Hands");
    c->AddFloat("Velocity", 0);
    c->AddTrigger("Shoot");
    c->AddTrigger("Push");
    c->AddBlendState("Move", "Velocity", {{clips::HandsIdle(), 0}, {clips::HandsWalk(), 3}});
    c->AddState("Shoot", clips::HandsShoot());
    c->AddState("Push", clips::HandsPush());
    c->AddAnyStateTransition("Shoot").If("Shoot").Duration(0.05f);
    c->AddAnyStateTransition("Push").If("Push").Duration(0.05f);
    c->AddTransition("Shoot", "Move").ExitTime(0.95f).Duration(0.15f);
    c->AddTransition("Push", "Move").ExitTime(0.95f).Duration(0.15f);
    return c;
}

}  // namespace rv::controllers
