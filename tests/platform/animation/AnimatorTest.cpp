/*
 * Drives an Animator with chosen time steps and checks the poses, events and state changes that
 * come out. A typical test builds a controller of states and transitions, gives it to the
 * animator, sets parameters and then calls Evaluate; some run the frame loop instead, where the
 * time scale and the enabled flag count. Many clips hold the spine at one angle, so its x rotation
 * tells which state is playing and how far a blend has gone. Evaluate with 0 seconds takes a
 * transition without moving time, which gives a fade an exact start.
 */
#include "platform/animation/Animator.h"

#include "platform/core/Log.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rv {
namespace {

using ClipPtr = std::shared_ptr<AnimationClip>;

// A clip that holds one bone at one rotation (x degrees about the bone's x).
ClipPtr Holding(const char* name, float length, bool loop, float spineX) {
    auto c = std::make_shared<AnimationClip>(name, length, loop);
    // A single key holds for the whole clip, so a blend of two such clips reads as a plain mix of
    // their angles.
    c->KeyBone(Bone::Spine, 0, {spineX, 0, 0});
    return c;
}

// Receives clip events on the animator's own object. Only names given to Listen are recorded, and
// they share one list, so a test can check which of two events came first.
class EventCounter : public Component {
public:
    std::vector<std::string> received;
    void Listen(const std::string& name) {
        // The name is captured by copy because the handler is called long after Listen has
        // returned.
        AddMessage(name, [this, name] { received.push_back(name); });
    }
    [[nodiscard]] int Count(const std::string& name) const {
        return static_cast<int>(std::count(received.begin(), received.end(), name));
    }
};

struct Counts {
    int enter = 0;
    int exit = 0;
    int update = 0;
};

class CountingBehaviour : public StateBehaviour<CountingBehaviour> {
public:
    // Held by pointer so that a copy of the behaviour shares it: the animator runs a copy, and
    // tests can read the same counts through the prototype in the controller.
    std::shared_ptr<Counts> counts = std::make_shared<Counts>();
    void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { ++counts->enter; }
    void OnStateExit(Animator&, const AnimatorStateInfo&, int) override { ++counts->exit; }
    void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { ++counts->update; }
};

class SwitchOffBehaviour : public StateBehaviour<SwitchOffBehaviour> {
public:
    // Switches the animator off from inside its own evaluation, as soon as the state is entered.
    void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override { a.SetEnabled(false); }
};

float SpineX(Animator* a) {
    Transform* spine = a->GetBoneTransform(Bone::Spine);
    // Without the signed difference a turn of -40 could come out as 320.
    return math::DeltaAngle(0, math::EulerAngles(spine->localRotation()).x);  // signed
}

class AnimatorTest : public ::testing::Test {
protected:
    Scene scene;
    // Needs scene, so scene must stay declared before it, as it must before character.
    FrameLoop loop{scene};
    GameObject* character = scene.CreateObject("Character");
    Animator* animator = nullptr;
    EventCounter* events = nullptr;

    void SetUp() override {
        // The bones are made before the animator, which looks them up by name among the objects
        // below it.
        Skeleton::CreateBoneObjects(character->transform());
        animator = character->AddComponent<Animator>();
        events = character->AddComponent<EventCounter>();
    }
    // The time scale is global and would leak into the next test.
    void TearDown() override { Time::SetTimeScale(1); }

    // A controller with one state playing `clip`.
    void PlayOnly(std::shared_ptr<const AnimationClip> clip) {
        auto c = std::make_shared<AnimatorController>("Single");
        c->AddState("Only", std::move(clip));
        animator->SetController(c);
    }
};

// ---- events ---------------------------------------------------------------------

struct EventCase {
    bool loop;
    float eventTime;
    std::vector<float> steps;  // seconds per Evaluate
    int expected;
};

class AnimatorEventTest : public AnimatorTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnimatorEventTest, FiresOncePerPassThroughItsTime) {
    const EventCase& c = GetParam();
    auto clip = Holding("Clip", 1.0f, c.loop, 0);
    clip->AddEvent(c.eventTime, "Ping");
    PlayOnly(clip);
    events->Listen("Ping");
    for (float s : c.steps) {
        animator->Evaluate(s);
    }
    EXPECT_EQ(events->Count("Ping"), c.expected);
}

// With the event at 0.25 in a 1 s loop, 3.6 s of time pass it at 0.25, 1.25, 2.25 and 3.25, hence
// 4. An event at 0 over 1.5 s fires on entry and at 1.0, hence 2. On a clip that stops, steps
// after the end add nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorEventTest,
    ::testing::Values(
        // Looping: once per loop, whether stepped finely or in one big jump.
        EventCase{true, 0.25f, std::vector<float>(36, 0.1f), 4}, EventCase{true, 0.25f, {3.6f}, 4},
        EventCase{true, 0.25f, {0.25f, 0.0f, 0.0f}, 1},  // landing exactly on it, then standing
        // An event at the start fires on entry and at every wrap.
        EventCase{true, 0.0f, {0.5f, 0.5f, 0.5f}, 2},
        // Not looping: once, even when one step runs far past the end.
        EventCase{false, 0.5f, {10.0f, 10.0f}, 1},
        EventCase{false, 0.5f, std::vector<float>(30, 0.1f), 1},
        EventCase{false, 1.0f, {0.5f, 0.6f, 1.0f}, 1},  // at the very end
        EventCase{false, 0.0f, {0.3f, 0.3f}, 1}));

TEST_F(AnimatorTest, EventsDuringACrossFadeComeFromBothStates) {
    auto a = Holding("A", 1.0f, true, 0);
    a->AddEvent(0.5f, "FromA");
    auto b = Holding("B", 1.0f, true, 10);
    b->AddEvent(0.2f, "FromB");
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("Go");
    c->AddState("A", a);
    c->AddState("B", b);
    // Longer than the two steps below together, 0.56 s, so the fade is still running when both
    // events are passed.
    c->AddTransition("A", "B").If("Go").Duration(0.6f);
    animator->SetController(c);
    events->Listen("FromA");
    events->Listen("FromB");
    animator->SetTrigger("Go");
    animator->Evaluate(0.01f);  // the fade starts
    animator->Evaluate(0.55f);  // A passes 0.5, B passes 0.2, both inside the fade
    EXPECT_EQ(events->Count("FromA"), 1);
    EXPECT_EQ(events->Count("FromB"), 1);
    // Within one step the state being left sends its events first, although B reaches 0.2 before A
    // reaches 0.5.
    EXPECT_EQ(events->received.front(), "FromA");
}

TEST_F(AnimatorTest, EventWithoutReceiverWarnsOnce) {
    auto clip = Holding("Clip", 0.5f, true, 0);
    clip->AddEvent(0.1f, "Nobody");
    PlayOnly(clip);
    int warnings = 0;
    const int id = log::AddListener([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warn && line.find("Nobody") != std::string_view::npos) {
            ++warnings;
        }
    });
    for (int i = 0; i < 10; ++i) {
        // Ten steps make 2.5 s, five passes of the 0.5 s loop, so the event goes unheard five
        // times.
        animator->Evaluate(0.25f);
    }
    // The listener refers to a local counter, so it has to go before the test returns.
    log::RemoveListener(id);
    EXPECT_EQ(warnings, 1);
}

// ---- state behaviours -------------------------------------------------------------

TEST_F(AnimatorTest, BehaviourEnterAndExitRunOncePerEntry) {
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("Go");
    c->AddState("Idle", Holding("Idle", 1, true, 0));
    AnimatorState& act = c->AddState("Act", Holding("Act", 0.5f, false, 30));
    act.AddBehaviour<CountingBehaviour>();
    c->AddTransition("Idle", "Act").If("Go").Duration(0.1f);
    c->AddTransition("Act", "Idle").ExitTime(1).Duration(0.1f);
    animator->SetController(c);

    // One round lasts 1 s. Act leaves after its 0.5 s clip and fades back in 0.1 s, so it is over
    // before the next trigger is set.
    for (int round = 0; round < 3; ++round) {
        animator->SetTrigger("Go");
        for (int i = 0; i < 60; ++i) {
            animator->Evaluate(1 / 60.0f);
        }
    }
    // The animator plays its own copy of the behaviour.
    auto* copy = animator->GetBehaviour<CountingBehaviour>();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, act.behaviours.front().get());
    EXPECT_EQ(copy->counts->enter, 3);
    EXPECT_EQ(copy->counts->exit, 3);
    EXPECT_GT(copy->counts->update, 3);
    EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, BehaviourMaySwitchTheAnimatorOffAndThePoseHolds) {
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Grow", Holding("Grow", 0.3f, false, 25));
    AnimatorState& end = c->AddState("End", Holding("End", 1, true, 50));
    end.AddBehaviour<SwitchOffBehaviour>();
    // With no fade the new state is reached at once, so the behaviour fires in the middle of a
    // frame whose pose is still to be applied.
    c->AddTransition("Grow", "End").ExitTime(1).Duration(0);
    animator->SetController(c);
    for (int i = 0; i < 30; ++i) {
        loop.RunFrame(1 / 60.0f);
    }
    EXPECT_FALSE(animator->enabled());
    EXPECT_NEAR(SpineX(animator), 50, 0.01f);  // the frame it entered was applied
    // Puts the bone elsewhere by hand, so a write from the disabled animator would bring back 50
    // and be seen.
    animator->GetBoneTransform(Bone::Spine)->SetLocalRotation(math::Identity());
    loop.RunFrame(1 / 60.0f);
    EXPECT_NEAR(SpineX(animator), 0, 0.01f);  // nothing writes any more
}

// ---- transitions ------------------------------------------------------------------

struct TransitionCase {
    const char* name;
    // Plain function pointers, so the lambdas in the table cannot capture anything and get what
    // they work on as an argument.
    void (*build)(AnimatorTransition&);
    void (*set)(Animator&);
    bool fires;
};

class AnimatorTransitionTest : public AnimatorTest,
                               public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(AnimatorTransitionTest, ConditionDecides) {
    const TransitionCase& tc = GetParam();
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("Go");
    c->AddBool("Flag");
    c->AddFloat("Speed", 0);
    c->AddInt("Mode", 0);
    c->AddState("A", Holding("A", 1, true, 0));
    c->AddState("B", Holding("B", 1, true, 10));
    // The duration is given first and build adds only conditions or an exit time; without a fade
    // the new state shows after a single Evaluate.
    tc.build(c->AddTransition("A", "B").Duration(0));
    animator->SetController(c);
    tc.set(*animator);
    animator->Evaluate(0.02f);
    EXPECT_EQ(animator->IsInState("B"), tc.fires) << tc.name;
}

// Greater is strict: a Speed of exactly 0.5 does not pass Greater 0.5, while 0.6 does. Conditions
// chained on one transition must all hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorTransitionTest,
    ::testing::Values(
        TransitionCase{"trigger set", [](AnimatorTransition& t) { t.If("Go"); },
                       [](Animator& a) { a.SetTrigger("Go"); }, true},
        TransitionCase{"trigger reset again", [](AnimatorTransition& t) { t.If("Go"); },
                       [](Animator& a) {
                           a.SetTrigger("Go");
                           a.ResetTrigger("Go");
                       },
                       false},
        TransitionCase{"bool true", [](AnimatorTransition& t) { t.If("Flag"); },
                       [](Animator& a) { a.SetBool("Flag", true); }, true},
        TransitionCase{"bool false", [](AnimatorTransition& t) { t.If("Flag"); }, [](Animator&) {},
                       false},
        TransitionCase{"ifnot on false", [](AnimatorTransition& t) { t.IfNot("Flag"); },
                       [](Animator&) {}, true},
        TransitionCase{"float above", [](AnimatorTransition& t) { t.Greater("Speed", 0.5f); },
                       [](Animator& a) { a.SetFloat("Speed", 0.6f); }, true},
        TransitionCase{"float at threshold",
                       [](AnimatorTransition& t) { t.Greater("Speed", 0.5f); },
                       [](Animator& a) { a.SetFloat("Speed", 0.5f); }, false},
        TransitionCase{"float below", [](AnimatorTransition& t) { t.Less("Speed", 0.5f); },
                       [](Animator& a) { a.SetFloat("Speed", 0.4f); }, true},
        TransitionCase{"int equals", [](AnimatorTransition& t) { t.Equals("Mode", 2); },
                       [](Animator& a) { a.SetInteger("Mode", 2); }, true},
        TransitionCase{"int differs", [](AnimatorTransition& t) { t.Equals("Mode", 2); },
                       [](Animator& a) { a.SetInteger("Mode", 3); }, false},
        TransitionCase{"all conditions needed",
                       [](AnimatorTransition& t) { t.If("Go").If("Flag"); },
                       [](Animator& a) { a.SetTrigger("Go"); }, false},
        TransitionCase{"unknown parameter never fires",
                       [](AnimatorTransition& t) { t.If("Missing"); }, [](Animator&) {}, false},
        TransitionCase{"exit time not reached", [](AnimatorTransition& t) { t.ExitTime(0.5f); },
                       [](Animator&) {}, false}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "float at
        // threshold" becomes float_at_threshold; two cases must not end up with the same name.
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires) {
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("Go");
    c->AddState("A", Holding("A", 1, true, 0));
    c->AddState("B", Holding("B", 1, true, 10));
    c->AddTransition("A", "B").If("Go").Duration(0);
    // The way back listens to the same trigger, so one left set would show as a bounce to A.
    c->AddTransition("B", "A").If("Go").Duration(0);
    animator->SetController(c);
    animator->SetTrigger("Go");
    EXPECT_TRUE(animator->GetBool("Go"));
    animator->Evaluate(0.02f);
    EXPECT_TRUE(animator->IsInState("B"));
    EXPECT_FALSE(animator->GetBool("Go"));
    animator->Evaluate(0.02f);
    EXPECT_TRUE(animator->IsInState("B")) << "a consumed trigger must not fire B -> A";
}

TEST_F(AnimatorTest, TriggerWaitsUntilAStateUsesIt) {
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("Stop");
    c->AddTrigger("Run");
    c->AddState("Idle", Holding("Idle", 1, true, 0));
    c->AddState("Run", Holding("Run", 1, true, 10));
    c->AddTransition("Idle", "Run").If("Run").Duration(0);
    c->AddTransition("Run", "Idle").If("Stop").Duration(0);
    animator->SetController(c);
    animator->SetTrigger("Stop");  // nothing in Idle listens
    animator->Evaluate(0.1f);
    EXPECT_TRUE(animator->GetBool("Stop"));
    animator->SetTrigger("Run");
    animator->Evaluate(0.1f);
    // Stop has been waiting all along, but this step ends in Run: one Evaluate took one
    // transition.
    EXPECT_TRUE(animator->IsInState("Run"));
    animator->Evaluate(0.1f);
    EXPECT_TRUE(animator->IsInState("Idle")) << "the held Stop fires as soon as Run listens";
}

TEST_F(AnimatorTest, ExitTimeLeavesAfterOnePass) {
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Once", Holding("Once", 0.5f, false, 30));
    c->AddState("After", Holding("After", 1, true, 0));
    // Exit time is counted in passes of the clip, not seconds: 1 is the end of the 0.5 s clip, so
    // 0.45 s is 0.9 and 0.55 s is past it.
    c->AddTransition("Once", "After").ExitTime(1).Duration(0);
    animator->SetController(c);
    animator->Evaluate(0.45f);
    EXPECT_TRUE(animator->IsInState("Once"));
    EXPECT_NEAR(animator->GetNormalizedTime(), 0.9f, 1e-4f);
    animator->Evaluate(0.1f);
    EXPECT_TRUE(animator->IsInState("After"));
}

TEST_F(AnimatorTest, ExitTimeBelowOneOnALoopWaitsForThatPointOfTheLoop) {
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Leave");
    c->AddState("Loop", Holding("Loop", 1, true, 0));
    c->AddState("Out", Holding("Out", 1, true, 0));
    // Below 1 the exit time is compared with the place in the current loop: 0.9 is past 0.5, while
    // 1.2 counts as 0.2 and has to wait.
    c->AddTransition("Loop", "Out").If("Leave").ExitTime(0.5f).Duration(0);
    animator->SetController(c);
    animator->Evaluate(0.7f);  // past the point, but not allowed yet
    animator->SetBool("Leave", true);
    animator->Evaluate(0.2f);  // 0.9 of the first loop: the point was passed, so it may go
    EXPECT_TRUE(animator->IsInState("Out"));

    // Starts the loop from 0 again; the bool is cleared so the state holds while time runs on.
    animator->Play("Loop");
    animator->SetBool("Leave", false);
    animator->Evaluate(1.1f);  // 0.1 into the second loop
    animator->SetBool("Leave", true);
    animator->Evaluate(0.1f);  // 0.2: before this loop's point
    EXPECT_TRUE(animator->IsInState("Loop"));
    animator->Evaluate(0.35f);  // 0.55
    EXPECT_TRUE(animator->IsInState("Out"));
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsOwnState) {
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Dead");
    c->AddState("Idle", Holding("Idle", 1, true, 0));
    AnimatorState& dead = c->AddState("Dead", Holding("Dead", 1, true, 80));
    dead.AddBehaviour<CountingBehaviour>();
    c->AddAnyStateTransition("Dead").If("Dead").Duration(0.2f);
    animator->SetController(c);
    // A bool stays set, unlike a trigger, so the condition holds on all 100 steps and would enter
    // the state again each time if nothing held it back.
    animator->SetBool("Dead", true);
    for (int i = 0; i < 100; ++i) {
        animator->Evaluate(1 / 60.0f);
    }
    const auto& proto = static_cast<const CountingBehaviour&>(*dead.behaviours.front());
    EXPECT_EQ(proto.counts->enter, 1);
    EXPECT_TRUE(animator->IsInState("Dead"));
    EXPECT_NEAR(SpineX(animator), 80, 0.01f);
}

TEST_F(AnimatorTest, SpeedParameterMultipliesTheState) {
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat("RunSpeed", 1);
    AnimatorState& s = c->AddState("Run", Holding("Run", 2, true, 0));
    s.speed = 2;
    s.speedParameter = "RunSpeed";
    animator->SetController(c);
    animator->SetFloat("RunSpeed", 0.25f);
    animator->speed = 2;
    animator->Evaluate(1.0f);  // 1 s x animator 2 x state 2 x 0.25 = 1 clip second
    // One clip second out of a 2 s clip is half a pass.
    EXPECT_NEAR(animator->GetNormalizedTime(), 0.5f, 1e-5f);
}

// ---- cross-fades ------------------------------------------------------------------

TEST_F(AnimatorTest, CrossFadeBlendsByElapsedShareOfTheDuration) {
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("Go");
    c->AddState("A", Holding("A", 1, true, 0));
    c->AddState("B", Holding("B", 1, true, 40));
    c->AddTransition("A", "B").If("Go").Duration(0.5f);
    animator->SetController(c);
    animator->Evaluate(0.1f);
    animator->SetTrigger("Go");
    animator->Evaluate(0.0f);  // starts the fade
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_EQ(animator->GetCurrentStateName(), "A");
    EXPECT_EQ(animator->GetNextStateName(), "B");
    for (float expected : {0.25f, 0.5f, 0.75f}) {
        // A quarter of the 0.5 s duration, so the weight grows by 0.25 a step and the angle by 10
        // degrees.
        animator->Evaluate(0.125f);
        EXPECT_NEAR(animator->GetTransitionWeight(), expected, 1e-4f);
        // Normalised lerp of two x turns stays within a few hundredths of a degree of linear.
        EXPECT_NEAR(SpineX(animator), 40 * expected, 0.6f);
    }
    // The fade has run 0.375 s; 0.2 more takes it past 0.5 and leaves B alone.
    animator->Evaluate(0.2f);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_TRUE(animator->IsInState("B"));
    EXPECT_NEAR(SpineX(animator), 40, 0.01f);
}

TEST_F(AnimatorTest, AnyStateInterruptsAFadeAndFadesOnFromWhatShowed) {
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("Go");
    c->AddTrigger("Hit");
    c->AddState("A", Holding("A", 1, true, 0));
    c->AddState("B", Holding("B", 1, true, 40));
    c->AddState("Hit", Holding("Hit", 1, true, -40));
    c->AddTransition("A", "B").If("Go").Duration(0.4f);
    c->AddAnyStateTransition("Hit").If("Hit").Duration(0.4f);
    animator->SetController(c);
    animator->SetTrigger("Go");
    animator->Evaluate(0.0f);
    animator->Evaluate(0.2f);  // halfway A -> B: 20 degrees
    // The angle as measured, since the interruption has to go on from exactly what was shown,
    // without a jump.
    const float shown = SpineX(animator);
    EXPECT_NEAR(shown, 20, 0.6f);
    animator->SetTrigger("Hit");
    animator->Evaluate(0.0f);  // the interruption starts from the frozen 20
    EXPECT_NEAR(SpineX(animator), shown, 0.01f);
    animator->Evaluate(0.2f);  // halfway from 20 to -40: -10
    EXPECT_NEAR(SpineX(animator), -10, 0.8f);
    animator->Evaluate(0.3f);
    EXPECT_TRUE(animator->IsInState("Hit"));
    EXPECT_FALSE(animator->IsInTransition());
}

// ---- enable, time, layers -------------------------------------------------------

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsPoseAndTime) {
    auto c = std::make_shared<AnimatorController>();
    auto swing = std::make_shared<AnimationClip>("Swing", 1.0f, true);
    swing->KeyBone(Bone::Spine, 0, {0, 0, 0});
    swing->KeyBone(Bone::Spine, 0.5f, {30, 0, 0});
    c->AddState("Swing", swing);
    animator->SetController(c);
    for (int i = 0; i < 10; ++i) {
        loop.RunFrame(1 / 60.0f);
    }
    const float held = SpineX(animator);
    const float time = animator->GetNormalizedTime();
    // Makes sure the swing has left its rest angle; otherwise holding still would prove nothing.
    EXPECT_GT(held, 1.0f);
    animator->SetEnabled(false);
    for (int i = 0; i < 10; ++i) {
        loop.RunFrame(1 / 60.0f);
    }
    EXPECT_FLOAT_EQ(SpineX(animator), held);
    EXPECT_FLOAT_EQ(animator->GetNormalizedTime(), time);
}

TEST_F(AnimatorTest, EnablingAgainStartsOverUnlessTheStateIsKept) {
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("Go");
    c->AddFloat("F", 0);
    c->AddState("A", Holding("A", 1, true, 0));
    c->AddState("B", Holding("B", 1, true, 10));
    c->AddTransition("A", "B").If("Go").Duration(0);
    animator->SetController(c);
    for (bool keep : {false, true}) {
        animator->keepStateOnDisable = keep;
        // Back to A for each round, so that arriving in B comes from the trigger of this round.
        animator->Play("A");
        animator->SetTrigger("Go");
        animator->Evaluate(0.1f);
        animator->SetFloat("F", 5);
        // Off and on with no frame between: unless the state is kept, the animator is back in its
        // first state and F at its default of 0.
        animator->SetEnabled(false);
        animator->SetEnabled(true);
        EXPECT_EQ(animator->IsInState("B"), keep);
        EXPECT_EQ(animator->GetFloat("F"), keep ? 5.0f : 0.0f);
    }
}

TEST_F(AnimatorTest, RunsOnScaledTime) {
    PlayOnly(Holding("Clip", 1, true, 0));
    // Goes through the frame loop, where the time scale counts: at 0 the clip stands, and at 0.5 a
    // frame of 0.1 s moves it by 0.05.
    Time::SetTimeScale(0);
    loop.RunFrame(0.1f);
    EXPECT_FLOAT_EQ(animator->GetNormalizedTime(), 0);
    Time::SetTimeScale(0.5f);
    loop.RunFrame(0.1f);
    EXPECT_NEAR(animator->GetNormalizedTime(), 0.05f, 1e-5f);
}

TEST_F(AnimatorTest, MaskedLayerOverridesOnlyItsBones) {
    auto c = std::make_shared<AnimatorController>();
    auto base = std::make_shared<AnimationClip>("Base", 1.0f, true);
    // Both clips key both bones, so the mask alone decides which the upper layer may touch.
    base->KeyBone(Bone::Spine, 0, {10, 0, 0});
    base->KeyBone(Bone::RightUpperArm, 0, {10, 0, 0});
    auto arms = std::make_shared<AnimationClip>("Arms", 1.0f, true);
    arms->KeyBone(Bone::Spine, 0, {70, 0, 0});
    arms->KeyBone(Bone::RightUpperArm, 0, {-60, 0, 0});
    c->AddState("Base", base);
    AnimatorLayer& upper = c->AddLayer("Arms", 0.5f);
    // Half weight on the arm gives 10 + 0.5 * (-60 - 10) = -25; the spine is outside the mask and
    // stays at 10 instead of moving towards 70.
    upper.mask = {Bone::RightUpperArm};
    c->AddState("Arms", arms, 1);
    animator->SetController(c);
    animator->Evaluate(0.1f);
    EXPECT_NEAR(SpineX(animator), 10, 0.01f);
    const Vec3 arm = math::EulerAngles(animator->pose()[Bone::RightUpperArm]);
    EXPECT_NEAR(math::DeltaAngle(0, arm.x), -25, 0.5f);
}

TEST_F(AnimatorTest, BlendStateMixesNeighbouringClipsByItsParameter) {
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat("Velocity", 0);
    c->AddBlendState("Move", "Velocity",
                     {{Holding("Slow", 1, true, 0), 0}, {Holding("Fast", 1, true, 40), 4}});
    animator->SetController(c);
    // Velocity 1 lies a quarter of the way from 0 to 4, so it gives 10 of 40 degrees; 9 is beyond
    // the last clip and stays at 40.
    for (auto [v, expected] :
         {std::pair{0.0f, 0.0f}, {1.0f, 10.0f}, {4.0f, 40.0f}, {9.0f, 40.0f}}) {
        animator->SetFloat("Velocity", v);
        animator->Evaluate(0.02f);
        EXPECT_NEAR(SpineX(animator), expected, 0.5f) << "velocity " << v;
    }
}

TEST_F(AnimatorTest, PropertyTracksDriveTransformsAndBoundFloats) {
    GameObject* label = scene.CreateObject("Label", character->transform());
    auto pop = std::make_shared<AnimationClip>("Pop", 1.0f, false);
    pop->KeyProperty("Label", AnimatedProperty::ScaleUniform, 0, 0);
    pop->KeyProperty("Label", AnimatedProperty::ScaleUniform, 1, 2);
    pop->KeyProperty("", AnimatedProperty::PositionY, 0, 0);
    pop->KeyProperty("", AnimatedProperty::PositionY, 1, 3);
    pop->KeyFloat("Alpha", 0, 1);
    pop->KeyFloat("Alpha", 1, 0);
    // Starts outside the 0 to 1 that the clip gives, so a callback that never ran cannot pass for
    // a value.
    float alpha = -1;
    animator->BindFloat("Alpha", [&](float a) { alpha = a; });
    PlayOnly(pop);
    // Halfway through, each track is halfway between its keys: scale 1 of 2, height 1.5 of 3, and
    // Alpha down from 1 to 0.5.
    animator->Evaluate(0.5f);
    EXPECT_NEAR(label->transform()->localScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(label->transform()->localScale().z, 1.0f, 1e-4f);
    EXPECT_NEAR(character->transform()->localPosition().y, 1.5f, 1e-4f);
    EXPECT_NEAR(alpha, 0.5f, 1e-4f);
    // Runs to 5.5 s on a 1 s clip that does not loop, so the last keys hold.
    animator->Evaluate(5.0f);
    EXPECT_NEAR(label->transform()->localScale().y, 2.0f, 1e-4f);
    EXPECT_NEAR(alpha, 0.0f, 1e-4f);
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectAtTheClipsSpeed) {
    auto walk = Holding("Walk", 1, true, 0);
    walk->SetRootVelocity({0, 0, 1.5f});
    PlayOnly(walk);
    // The root velocity is in the object's own space, so 1.5 along its z becomes 1.5 along world
    // x.
    character->transform()->SetEulerAngles({0, 90, 0});  // facing +x
    animator->Evaluate(1.0f);
    // The movement is reported even while it is not applied.
    EXPECT_NEAR(animator->deltaPosition().x, 1.5f, 1e-4f);
    EXPECT_NEAR(character->transform()->position().x, 0.0f, 1e-5f) << "root motion is off";
    animator->applyRootMotion = true;
    animator->Evaluate(2.0f);
    // 2 s at 1.5 is 3, counted from 0 because the first second moved nothing.
    EXPECT_NEAR(character->transform()->position().x, 3.0f, 1e-4f);
}

TEST_F(AnimatorTest, UnknownNamesWarnOnceAndReadAsZero) {
    PlayOnly(Holding("Clip", 1, true, 0));
    int warnings = 0;
    const int id = log::AddListener([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warn && line.find("Missing") != std::string_view::npos) {
            ++warnings;
        }
    });
    for (int i = 0; i < 5; ++i) {
        animator->SetFloat("Missing", 3);
        animator->SetTrigger("Missing");
        // The earlier write is dropped and creates no parameter, so the read gives 0 rather than
        // 3.
        EXPECT_EQ(animator->GetFloat("Missing"), 0);
        animator->Play("Missing");
    }
    log::RemoveListener(id);
    EXPECT_EQ(warnings, 2);  // one for the parameter, one for the state
    // Playing an unknown state leaves the current one going.
    EXPECT_TRUE(animator->IsInState("Only"));
}

TEST_F(AnimatorTest, NestedAnimatorKeepsItsOwnBones) {
    GameObject* hands = scene.CreateObject("Hands", character->transform());
    auto* handsAnimator = hands->AddComponent<Animator>();
    // Its parent is Hands, which has an animator of its own, so although it also lies below the
    // character, the outer animator must not take it for its spine.
    GameObject* handSpine = scene.CreateObject("Spine", hands->transform());
    PlayOnly(Holding("Body", 1, true, 20));
    animator->Evaluate(0.1f);
    EXPECT_NE(animator->GetBoneTransform(Bone::Spine), handSpine->transform());
    EXPECT_EQ(handsAnimator->GetBoneTransform(Bone::Spine), handSpine->transform());
}

}  // namespace
}  // namespace rv
