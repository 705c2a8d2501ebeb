/*
 * Exercises the coroutine sequences and delayed calls of components, and the frame loop that
 * drives them. A Stepper's sequences append to marks whenever they resume, while delayed calls
 * raise called. The tests start them, advance a TestWorld by frames or seconds, and compare the
 * records with the global Time counters or the scene's count of running sequences.
 */
#include "platform/testing/TestWorld.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <vector>

namespace rv {
namespace {

class Stepper : public Component {
public:
    // Only WaitTwice stores times here. Frames and EndOfFrames store frame counts and Ticks stores
    // tick counts, so a test must know which sequence filled it.
    std::vector<double> marks;  // scaled time at each step
    int called = 0;

    Sequence WaitTwice(float seconds) {
        marks.push_back(Time::Now());
        co_await Wait(seconds);
        marks.push_back(Time::Now());
        co_await Wait(seconds);
        marks.push_back(Time::Now());
    }
    Sequence Frames() {
        for (;;) {
            marks.push_back(static_cast<double>(Time::FrameCount()));
            co_await NextFrame();
        }
    }
    // Waits before its first mark, so starting it records nothing until a tick runs. Frames marks
    // first and so records at once.
    Sequence Ticks() {
        for (;;) {
            co_await NextPhysicsTick();
            marks.push_back(static_cast<double>(Time::FixedTickCount()));
        }
    }
    Sequence EndOfFrames() {
        for (int i = 0; i < 3; ++i) {
            co_await EndOfFrame();
            marks.push_back(static_cast<double>(Time::FrameCount()));
        }
    }
    void Bump() { ++called; }
};

class Sequences : public ::testing::Test {
protected:
    // Must stay declared before s, whose initializer uses it.
    TestWorld world;
    Stepper* s = world.Create("s")->AddComponent<Stepper>();
};

TEST_F(Sequences, WaitResumesAfterScaledSeconds) {
    s->StartSequence(s->WaitTwice(0.2f));
    ASSERT_EQ(s->marks.size(), 1u);  // ran to its first wait at once
    // In frames of 1/60 s the 0.2 s wait ends around frame 12. This stops short of it and the next
    // step goes past it. The wait can only end on a frame, hence the tolerance of one frame below.
    world.StepSeconds(0.18f);
    EXPECT_EQ(s->marks.size(), 1u);
    world.StepSeconds(0.04f);
    ASSERT_EQ(s->marks.size(), 2u);
    EXPECT_NEAR(s->marks[1] - s->marks[0], 0.2, 1.0 / 60 + 1e-6);
}

TEST_F(Sequences, TimeScaleZeroHoldsWaitsTicksAndDelayedCalls) {
    s->StartSequence(s->WaitTwice(0.1f));
    s->StartSequence(s->Ticks());
    s->Invoke("Bump", 0.1f, &Stepper::Bump);
    world.SetTimeScale(0);
    // WaitTwice has already left its first mark, so the test looks for no further marks, not for
    // none.
    const size_t marks = s->marks.size();
    world.StepSeconds(2);
    EXPECT_EQ(s->marks.size(), marks);
    EXPECT_EQ(s->called, 0);
    EXPECT_EQ(Time::FixedTickCount(), 0);
    world.SetTimeScale(1);
    // Enough for the 0.1 s call and for about 12 ticks of 0.02 s.
    world.StepSeconds(0.25f);
    EXPECT_EQ(s->called, 1);
    EXPECT_GT(Time::FixedTickCount(), 10);
}

TEST_F(Sequences, TimeScaleSlowsWaitsAndDelayedCalls) {
    world.SetTimeScale(0.8f);
    s->Invoke("Bump", 1.0f, &Stepper::Bump);
    world.StepSeconds(1.2f);  // 0.96 scaled seconds
    EXPECT_EQ(s->called, 0);
    world.StepSeconds(0.1f);  // 1.04
    EXPECT_EQ(s->called, 1);
    // Physics ticks slow too: 0.8 s of scaled time is 40 ticks.
    const int64_t before = Time::FixedTickCount();
    world.StepSeconds(1.0f);
    EXPECT_NEAR(static_cast<double>(Time::FixedTickCount() - before), 40, 1);
}

TEST_F(Sequences, DisablingTheObjectStopsItsSequencesButNotOthers) {
    Stepper* other = world.Create("other")->AddComponent<Stepper>();
    s->StartSequence(s->Frames());
    other->StartSequence(other->Frames());
    world.Step(2);
    const size_t seen = s->marks.size();
    s->gameObject()->SetActive(false);
    world.Step(3);
    EXPECT_EQ(s->marks.size(), seen);
    // Both objects began together and have equal counts at this point, so the one left active must
    // be exactly three frames ahead.
    EXPECT_EQ(other->marks.size(), seen + 3);
    s->gameObject()->SetActive(true);  // stopped, not paused
    world.Step(2);
    EXPECT_EQ(s->marks.size(), seen);
    EXPECT_EQ(s->StartSequence(s->Frames()) != 0, true);
    s->gameObject()->SetActive(false);
    // StartSequence returns 0 when it refuses, and a nonzero id otherwise.
    EXPECT_EQ(s->StartSequence(s->Frames()), 0u);  // refused on an inactive object
}

TEST_F(Sequences, DestroyingTheObjectStopsItsSequences) {
    s->StartSequence(s->Frames());
    world.scene().Destroy(s->gameObject());
    world.Step(3);
    EXPECT_EQ(world.scene().sequences().RunningCount(), 0u);
}

TEST_F(Sequences, EachWaitResumesInItsOwnPhase) {
    s->StartSequence(s->Ticks());
    world.Step(10);  // 10 frames of 1/60 s: 8 ticks of 0.02 s
    ASSERT_FALSE(s->marks.empty());
    // The tick counter has already been raised when the sequence resumes, so the first mark is 1
    // and not 0.
    EXPECT_EQ(s->marks.front(), 1);
    EXPECT_EQ(s->marks.size(), static_cast<size_t>(Time::FixedTickCount()));

    Stepper* e = world.Create("e")->AddComponent<Stepper>();
    e->StartSequence(e->EndOfFrames());
    world.Step(3);
    // Ten frames have passed already, so the three waits end in frames 11 to 13, each within the
    // frame that was current.
    EXPECT_EQ(e->marks, (std::vector<double>{11, 12, 13}));
}

TEST_F(Sequences, StoppingByHandleAndAll) {
    SequenceId id = s->StartSequence(s->Frames());
    s->StartSequence(s->Ticks());
    s->StopSequence(id);
    EXPECT_FALSE(world.scene().sequences().IsRunning(id));
    EXPECT_EQ(world.scene().sequences().RunningCount(), 1u);
    s->StopAllSequences();
    EXPECT_EQ(world.scene().sequences().RunningCount(), 0u);
}

TEST_F(Sequences, DelayedCallsCanBeCancelledByName) {
    s->Invoke("Bump", 0.1f, &Stepper::Bump);
    // Adds 10 where Bump adds 1, so the total tells which of the two calls ran.
    s->Invoke("Other", 0.1f, [this] { s->called += 10; });
    EXPECT_TRUE(s->IsInvoking("Bump"));
    s->CancelInvoke("Bump");
    EXPECT_FALSE(s->IsInvoking("Bump"));
    world.StepSeconds(0.2f);
    EXPECT_EQ(s->called, 10);
    s->Invoke("Bump", 0.0f, &Stepper::Bump);
    EXPECT_EQ(s->called, 10);  // never in the frame it was asked
    world.Step();
    EXPECT_EQ(s->called, 11);
}

TEST(FrameLoop, FixedTicksFollowTheAccumulatorAndCapLongFrames) {
    TestWorld world(1, 0.05f);
    world.Step();  // 0.05 s: two ticks, 0.01 left over
    EXPECT_EQ(Time::FixedTickCount(), 2);
    world.Step();  // 0.06 s left: three
    EXPECT_EQ(Time::FixedTickCount(), 5);
    world.SetFrameTime(5.0f);  // a stall is cut to a third of a second
    world.Step();
    // A third of a second holds 16.7 ticks of 0.02 s, so at most 17 can run. Uncut, the 5 s frame
    // would run 250.
    EXPECT_LE(Time::FixedTickCount(), 5 + 17);
}

}  // namespace
}  // namespace rv
