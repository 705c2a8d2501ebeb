/*
 * Covers the tutorial: its instruction steps, the floor pads that advance them, the training
 * dummies and the timed ending. A pad or a direct TutorialNextStep call moves tutorStep on, the
 * third step shows the dummy counter and lowers the wall, and TutorDummyHit counts up to the
 * finish. Walls, pads and dummies are built by each test that needs them, in a tutorial loaded by
 * LoadTutorial. Two separate tests check the layout of the tutorial map file and the growing
 * animation used on texts.
 */
#include "MatchFixture.h"

#include "content/MapFile.h"
#include "match/Dummy.h"
#include "match/TutorTrigger.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ragdoll/PuppetMaster.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "presentation/ScaleAnim.h"

#include <string>

namespace rv::match_test {
namespace {

class TutorTest : public MatchTest {
protected:
    // Load is enough here, without Play, because the tutorial has no intro and is in play at once.
    // There are no enemies and two balls.
    void LoadTutorial() { Load(Scenario(0, 2), Raravedu::kTutorialIndex); }
    [[nodiscard]] const std::string& Instruction() const { return menu->textTutorial->text; }
    // Reads whether the counter's object is active, not its text, since the text can be set while
    // the counter is hidden.
    [[nodiscard]] bool CounterShown() const {
        return menu->textTutorialDummies->gameObject()->activeSelf();
    }
};

TEST_F(TutorTest, StepsShowTheirTextsExactly) {
    LoadTutorial();
    GameObject* wall = BuildTutorWall(world.scene(), {0, 1.5f, 3}, {6, 3, 0.5f}, "wall");
    // The wall is made by the test, so it is handed to the control by hand; the third step enables
    // its animator.
    control->tutorWall1 = wall;
    auto* wallAnimator = wall->GetComponent<Animator>();
    world.Step(8);  // the panel opens 0.1 s in
    EXPECT_TRUE(menu->menuTutorial->activeSelf());
    EXPECT_FALSE(CounterShown());
    EXPECT_FALSE(wallAnimator->enabled());

    struct Step {
        const char* text;
        bool counter;
    };
    const Step steps[] = {{"WALK NEAR THE BALL TO PICK IT UP", false},
                          {"HOLDING A BALL TAP THE SCREEN TO THROW IT", false},
                          {"TRY TO KNOCK OUT ALL DUMMIES", true},
                          {"VERY GOOD! ", false},
                          {"You ARE READY TO PLAY! ", false}};
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(s);
        control->TutorialNextStep();
        EXPECT_EQ(control->tutorStep, s + 1);
        EXPECT_EQ(Instruction(), steps[s].text);
        // Each step sets the text's scale to zero at once, before any frame runs, and the
        // animation then brings it back.
        EXPECT_EQ(menu->textTutorial->transform()->localScale(), Vec3(0));
        EXPECT_EQ(CounterShown(), steps[s].counter);
        // s is 2 on the third call, the step that both resets the counter to 0 of 3 and starts the
        // wall moving.
        if (s == 2) {
            EXPECT_EQ(menu->textTutorialDummies->text, "Knocked out 0 of 3");
            EXPECT_TRUE(wallAnimator->enabled());
        }
        world.Step(30);  // the text grows back
        EXPECT_GT(menu->textTutorial->transform()->localScale().x, 0.3f);
    }
    // The sixth call still raises tutorStep, but the text keeps its words and its size. The scale
    // is read without a frame in between, so a reset to zero would show.
    control->TutorialNextStep();  // from step 5 on nothing changes
    EXPECT_EQ(control->tutorStep, 6);
    EXPECT_EQ(Instruction(), "You ARE READY TO PLAY! ");
    EXPECT_GT(menu->textTutorial->transform()->localScale().x, 0.3f);

    // The wall has sunk out of the way.
    world.StepSeconds(2);
    // The wall is 3 m high and started with its centre at 1.5. With the centre below -1.4 its top
    // is at most about 0.1 m above the ground.
    EXPECT_LT(wall->transform()->position().y, -1.4f);
}

TEST_F(TutorTest, APadFiresOnceAndOnlyForThePlayerLayer) {
    LoadTutorial();
    GameObject* pad = BuildTutorPad(world.scene(), {5, 0, 5}, 2, true, true, {0, 1, 0, 1});
    world.Step();
    auto* trigger = pad->GetComponent<TutorTrigger>();
    auto* look = pad->GetComponentInChildren<MeshRenderer>();
    // Keeps the material the pad had before firing, to show later that only a copy was coloured.
    // Colouring this one would change every object that uses it.
    const MaterialPtr shared = look->material();

    GameObject* other = world.scene().CreateObject("Crate");
    // Layer 11 is not the player's, layer 10 is. The crate must neither advance the tutorial nor
    // use up the pad.
    other->SetLayer(11);
    auto* otherCollider = other->AddComponent<SphereCollider>();
    GameObject* feet = world.scene().CreateObject("Feet");
    feet->SetLayer(10);
    auto* feetCollider = feet->AddComponent<SphereCollider>();

    trigger->OnTriggerEnter(otherCollider);
    EXPECT_EQ(control->tutorStep, 0);
    EXPECT_TRUE(pad->GetComponent<Collider>()->enabled());  // still armed

    trigger->OnTriggerEnter(feetCollider);
    // No frame runs between the two calls, so the pad has to block the second one itself, before
    // the physics reacts to the disabled collider.
    trigger->OnTriggerEnter(feetCollider);  // a second player collider in the same step
    EXPECT_EQ(control->tutorStep, 1);
    EXPECT_EQ(Instruction(), "WALK NEAR THE BALL TO PICK IT UP");
    EXPECT_FALSE(pad->GetComponent<Collider>()->enabled());
    EXPECT_EQ(look->material()->color, Color(0, 1, 0, 1));
    EXPECT_NE(shared->color, Color(0, 1, 0, 1));  // its own copy was coloured

    world.Step();
    player->transform()->SetPosition({5, 0, 5});  // the real capsule walks on: nothing more
    world.Step(10);
    EXPECT_EQ(control->tutorStep, 1);
}

TEST_F(TutorTest, TheWalkingPlayerFiresAPad) {
    LoadTutorial();
    BuildTutorPad(world.scene(), {0, 0, 3}, 2, true, true, {0, 1, 0, 1});
    world.Step(2);
    EXPECT_EQ(control->tutorStep, 0);
    // Here the physics must report the overlap: the player is placed on the pad and the following
    // frames deliver the trigger.
    player->transform()->SetPosition({0, 0, 3});
    world.Step(10);
    EXPECT_EQ(control->tutorStep, 1);
}

TEST_F(TutorTest, ADummyIsCountedOnceAndCollapses) {
    LoadTutorial();
    GameObject* d = BuildTrainingDummy(world.scene(), {0, 0, 6}, 180, 0);
    // One frame lets the dummy's components start, so that its puppet exists for the checks below.
    world.Step();
    auto* dummy = d->GetComponent<Dummy>();
    ASSERT_TRUE(dummy->puppet);
    EXPECT_EQ(dummy->puppet->state(), PuppetState::Alive);

    for (int i = 0; i < 2; ++i) {
        RaraveduBall* ball = balls[static_cast<size_t>(i)];
        // The ball starts 2.5 m in front of the dummy. At 12 m/s it needs about 0.2 s, well within
        // the 0.6 s given, and without gravity it stays at chest height.
        ball->transform()->SetPosition({0, 1.25f, 3.5f});
        Rigidbody* body = Body(ball);
        body->SetUseGravity(false);
        body->SetVelocity({0, 0, 12});
        world.StepSeconds(0.6f);
    }
    EXPECT_TRUE(dummy->hit);
    // Two balls were sent at the dummy but it counts as one, because hit stays set after the
    // first.
    EXPECT_EQ(control->tutorDummies, 1);
    EXPECT_EQ(dummy->puppet->state(), PuppetState::Dead);
}

TEST_F(TutorTest, CounterReadsEachDummyAndTheThirdEndsTheMapAboutEightSecondsLater) {
    LoadTutorial();
    for (int i = 0; i < 3; ++i) {
        // Three steps bring tutorStep to 3, where the counter is on screen and dummies are
        // expected.
        control->TutorialNextStep();  // the three pads
    }
    control->TutorDummyHit();
    EXPECT_EQ(menu->textTutorialDummies->text, "Knocked out 1 of 3");
    control->TutorDummyHit();
    EXPECT_EQ(menu->textTutorialDummies->text, "Knocked out 2 of 3");
    control->TutorDummyHit();
    EXPECT_EQ(menu->textTutorialDummies->text, "Knocked out 3 of 3");
    EXPECT_EQ(Instruction(), "VERY GOOD! ");
    EXPECT_FALSE(CounterShown());

    // The waits add up to 3.9, 4.2, 7.95 and 8.15 s after the last dummy. They enclose the two
    // changes, at about 4 s for the text and about 8 s for the end of the map.
    Seconds(3.9f);
    EXPECT_EQ(Instruction(), "VERY GOOD! ");
    Seconds(0.3f);
    EXPECT_EQ(Instruction(), "You ARE READY TO PLAY! ");
    Seconds(3.75f);  // 7.95 s
    EXPECT_EQ(control->mode, Raravedu::Mode::play);
    Seconds(0.2f);  // 8.15 s
    EXPECT_EQ(control->mode, Raravedu::Mode::finished);
    EXPECT_EQ(control->tutorStep, 5);
    // The finish panel opens 1.5 s after the match is finished, so 1.6 s is just enough.
    Seconds(1.6f);
    EXPECT_TRUE(menu->menuFinished->activeSelf());
    EXPECT_FALSE(menu->menuTutorial->activeSelf());
}

TEST_F(TutorTest, TutorialHasNoIntroAndNoClock) {
    LoadTutorial();
    EXPECT_TRUE(control->tutorial);
    EXPECT_FALSE(menu->menuIntro->activeSelf());
    const std::string clock = menu->textTime->text;
    Seconds(3);
    EXPECT_EQ(menu->textTime->text, clock);
    EXPECT_FALSE(menu->menuAdsCount->activeSelf());
}

TEST(TutorialMap, LeadsOverThreeAdvancingPadsToThreeDummiesBehindAWall) {
    MapDefinition map;
    std::string error;
    ASSERT_TRUE(MapFile::Load("maps/tutorial.json", map, error)) << error;
    int advancing = 0;
    // Only pads with nextStep count, so the map may hold other pads without upsetting the steps.
    for (const MapPad& pad : map.pads) {
        advancing += pad.nextStep ? 1 : 0;
    }
    EXPECT_EQ(advancing, 3);
    EXPECT_EQ(map.dummies.size(), 3u);
    ASSERT_TRUE(map.wall.has_value());
    // At least one ball for each dummy.
    EXPECT_GE(map.balls.size(), 3u);
    for (const MapDummy& d : map.dummies) {
        // z grows away from the player, so the order along it must be pads, wall, dummies.
        // Otherwise a dummy could be reached before the wall sinks.
        EXPECT_GT(d.position.z, map.wall->center.z);  // behind the wall
    }
    for (const MapPad& pad : map.pads) {
        EXPECT_LT(pad.position.z, map.wall->center.z);  // on the player's side
    }
}

TEST(ScaleAnim, GrowsBackFromZeroAndSwitchesPhaseAfterScaleTime) {
    // A coarse tick of 0.25 s makes the values easy to work out by hand, and its sums are exact in
    // floating point.
    TestWorld world(1, 0.25f);
    ScaleAnim* anim = nullptr;
    world.Build([&](Scene& scene) {
        GameObject* o = scene.CreateObject("Text");
        o->transform()->SetLocalScale(Vec3(0));
        anim = o->AddComponent<ScaleAnim>();
    });
    world.Step();  // Start, then the first tick: 0.25 of the way to 1.3
    // A quarter of the way from 0 to 1.3 is 0.325.
    EXPECT_NEAR(anim->transform()->localScale().x, 0.325f, 1e-4f);
    world.Step(3);  // 1.0 s in: not yet past scaleTime
    // Four ticks make exactly 1.0 s, which is not yet more than scaleTime. The fifth, at 1.25 s,
    // changes the phase and sets the elapsed time back to 0.
    EXPECT_EQ(anim->sentido, 0);
    world.Step();  // 1.25 s: past it, shrinking now
    EXPECT_EQ(anim->sentido, 1);
    EXPECT_EQ(anim->tempoAtual, 0);
}

}  // namespace
}  // namespace rv::match_test
