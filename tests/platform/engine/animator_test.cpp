/*
 * Follows an animator through a trigger, a timed clip and its cues, on frames of 0.1 seconds. Cues
 * reach a receiver on the same object, which records them in the order they fire. A template
 * naming a cue without a listener does not load.
 */
#include <gtest/gtest.h>

#include "platform/engine/animator.h"
#include "platform/engine/object_template.h"
#include "tests/support/engine_fixture.h"

using platform::Animator;
using platform::GameObject;
using testing_support::EngineTest;
using testing_support::TestCueReceiver;

namespace {

using AnimatorStrings = std::vector<std::string>;

TEST_F(EngineTest, ClipCuesFireAtTheirTimesAndCallRegisteredMethodsInOrder) {
    GameObject* g = platform::Instantiate("templates/Blinker");
    ASSERT_NE(g, nullptr);
    auto* animator = g->GetComponent<Animator>();
    auto* cues = g->GetComponent<TestCueReceiver>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->IsInState("Idle"));
    EXPECT_EQ(animator->GetCurrentStateLength(), 0.0f);

    // Setting a trigger that is already set adds nothing, so a single transition uses it up.
    animator->SetTrigger("go");
    animator->SetTrigger("go");
    EXPECT_EQ(animator->PendingTriggerCount(), 1);
    engine().Step();  // the trigger moves Idle to Blink
    EXPECT_TRUE(animator->IsInState("Blink"));
    EXPECT_FALSE(animator->IsTriggerSet("go")) << "a transition consumes its trigger";
    EXPECT_FLOAT_EQ(animator->GetCurrentStateLength(), 1.0f);

    // The step that made the transition left Blink at time 0, so these two bring it to 0.2, still
    // short of the first cue.
    engine().RunFrames(2);  // 0.1, 0.2
    EXPECT_TRUE(cues->calls.empty());
    engine().Step();  // 0.3
    EXPECT_EQ(cues->calls, (AnimatorStrings{"OnNamed(quarter)"}));
    engine().RunFrames(3);  // 0.6
    EXPECT_EQ(cues->calls, (AnimatorStrings{"OnNamed(quarter)", "OnValue(1.5)"}));
    // Zero tangents ease in and out: 2 * (3t^2 - 2t^3) at t = 0.6.
    EXPECT_NEAR(g->GetTransform().Find("Lamp")->LocalPosition().y, 1.296f, 1e-4f);

    engine().RunFrames(4);  // 1.0: the end cue, then the exit-time transition
    EXPECT_EQ(cues->calls.back(), "OnEnd");
    EXPECT_TRUE(animator->IsInState("Done"));
    engine().Step();
    EXPECT_EQ(cues->calls.back(), "OnDone") << "a cue at time 0 fires on the state's first step";
}

TEST_F(EngineTest, ATemplateWhoseClipNamesAMissingCueIsRefusedAtLoad) {
    // The capture has to exist before Load, as the message is logged during that call.
    platform::LogCapture log;
    EXPECT_EQ(platform::ObjectTemplate::Load("templates/BadCue"), nullptr);
    EXPECT_TRUE(log.ContainsText("Animation cue \"NobodyListens\""));
}

}  // namespace
