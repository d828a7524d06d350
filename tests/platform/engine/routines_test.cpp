/*
 * Checks on which frame each kind of routine wait resumes, and what ends a routine early. A
 * component records a named mark with the current frame count whenever a step runs, and the tests
 * advance the engine by a known number of frames and compare the marks. Timing rests on the
 * fixture's fixed step of 0.1 s, so seconds convert directly to frame numbers. Flags and
 * operations are changed between frames, which makes the following frame the first that can notice
 * them.
 */
#include <gtest/gtest.h>

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "tests/support/engine_fixture.h"

using platform::Component;
using platform::GameObject;
using platform::Routine;
using platform::Time;
using testing_support::EngineTest;

namespace {

// Notes the frame on which each step of a routine resumes.
class Stepper : public Component {
public:
    std::vector<std::pair<std::string, std::int64_t>> marks;
    bool flag = false;
    bool nestedDone = false;

    void Mark(const std::string& what) { marks.emplace_back(what, Time::FrameCount()); }

    Routine Nested() {
        Mark("nested.begin");
        co_await platform::NextFrame{};
        Mark("nested.end");
    }

    // Passes through a timed wait, a condition and a nested routine in turn, so each mark proves
    // that the wait before it has ended. It stays at the condition until a test sets the flag.
    Routine Main() {
        Mark("begin");
        co_await platform::WaitForSeconds(1.5f);
        Mark("seconds");
        // The condition reads the flag through this, so the component must outlive the wait.
        co_await platform::WaitUntil([this] { return flag; });
        Mark("condition");
        co_await Nested();
        Mark("after-nested");
    }

    // Gives the frame of the first mark with that name, even if the name was marked again later. A
    // step that has not run gives -1, which no real frame count here equals.
    std::int64_t FrameOf(const std::string& what) const {
        for (const auto& [w, f] : marks) {
            if (w == what) {
                return f;
            }
        }
        return -1;
    }
};

TEST_F(EngineTest, RoutineStepsResumeOnTheRightFrames) {
    auto& s = GameObject::Create("s").AddComponent<Stepper>();
    engine().Step();  // frame 1
    s.StartRoutine(s.Main());
    EXPECT_EQ(s.FrameOf("begin"), 1) << "a routine runs to its first wait at once";

    // 0.1 s per frame: 1.5 s from frame 1 (t = 0.1) is due at t = 1.6, frame 16.
    engine().RunFrames(15);
    EXPECT_EQ(s.FrameOf("seconds"), 16);
    // Frames 17 to 19 pass with the flag still false, which shows that the condition holds the
    // routine back rather than merely delaying it by a frame.
    engine().RunFrames(3);
    EXPECT_EQ(s.FrameOf("condition"), -1);
    s.flag = true;  // set between frames 19 and 20
    engine().Step();
    EXPECT_EQ(s.FrameOf("condition"), 20);
    EXPECT_EQ(s.FrameOf("nested.begin"), 20) << "a nested routine starts in its caller's frame";
    engine().Step();
    EXPECT_EQ(s.FrameOf("nested.end"), 21);
    EXPECT_EQ(s.FrameOf("after-nested"), 21) << "its end hands control straight back";
    EXPECT_EQ(s.RunningRoutineCount(), 0u);
}

TEST_F(EngineTest, EveryWaitTakesAtLeastOneFrame) {
    auto& s = GameObject::Create("s").AddComponent<Stepper>();
    s.flag = true;
    struct Local {
        // A coroutine keeps its parameters in its own frame, here a reference, so the Stepper must
        // stay alive while the routine can still resume. Captures of a temporary lambda would be
        // gone by the first resumption.
        static Routine Run(Stepper& st) {
            co_await platform::WaitUntil([&st] { return st.flag; });
            st.Mark("a");
            co_await platform::WaitForSeconds(0.0f);
            st.Mark("b");
        }
    };
    engine().Step();
    s.StartRoutine(Local::Run(s));
    // The flag was true before the routine started, yet the wait still suspends it: the condition
    // is first acted on in frame 2, and the zero-second wait then costs one more frame.
    EXPECT_EQ(s.FrameOf("a"), -1);
    engine().Step();
    EXPECT_EQ(s.FrameOf("a"), 2);
    engine().Step();
    EXPECT_EQ(s.FrameOf("b"), 3);
}

TEST_F(EngineTest, TimeScaleZeroStopsGameTimeWaitsOnly) {
    auto& s = GameObject::Create("s").AddComponent<Stepper>();
    struct Local {
        static Routine Game(Stepper& st) {
            co_await platform::WaitForSeconds(0.5f);
            st.Mark("game");
        }
        static Routine Real(Stepper& st) {
            co_await platform::WaitForSecondsRealtime(0.5f);
            st.Mark("real");
        }
        static Routine Unscaled(Stepper& st) {
            co_await platform::WaitForSecondsUnscaled(0.5f);
            st.Mark("unscaled");
        }
    };
    Time::SetTimeScale(0.0f);
    s.StartRoutine(Local::Game(s));
    s.StartRoutine(Local::Real(s));
    s.StartRoutine(Local::Unscaled(s));
    engine().RunFrames(10);
    EXPECT_EQ(s.FrameOf("game"), -1);
    EXPECT_EQ(s.FrameOf("real"), 5);
    EXPECT_EQ(s.FrameOf("unscaled"), 5);
    Time::SetTimeScale(1.0f);
    // The ten frames at scale zero added nothing to game time, so the full 0.5 s is still owed:
    // five frames after frame 10 gives frame 15.
    engine().RunFrames(5);
    EXPECT_EQ(s.FrameOf("game"), 15);
}

TEST_F(EngineTest, WaitAnyAndAllAndAsyncOperations) {
    auto& s = GameObject::Create("s").AddComponent<Stepper>();
    // Shared between the test and the routine's wait, so the test can complete it from outside.
    auto op = std::make_shared<platform::AsyncOperation>();
    struct Local {
        static Routine Any(Stepper& st) {
            // Ten seconds would take 100 frames, so within this test only the flag can end the
            // wait.
            co_await platform::WaitAny(platform::WaitForSeconds(10.0f),
                                       platform::WaitUntil([&st] { return st.flag; }));
            st.Mark("any");
        }
        static Routine All(Stepper& st, std::shared_ptr<platform::AsyncOperation> o) {
            // The 0.2 s part is over by frame 2, which leaves the operation as the only thing
            // holding the routine at frame 3.
            co_await platform::WaitAll(platform::WaitForSeconds(0.2f), o);
            st.Mark("all");
        }
    };
    s.StartRoutine(Local::Any(s));
    s.StartRoutine(Local::All(s, op));
    engine().RunFrames(3);
    EXPECT_EQ(s.FrameOf("any"), -1);
    EXPECT_EQ(s.FrameOf("all"), -1) << "the operation has not completed";
    s.flag = true;
    op->Complete();
    engine().Step();
    EXPECT_EQ(s.FrameOf("any"), 4);
    EXPECT_EQ(s.FrameOf("all"), 4);
}

TEST_F(EngineTest, RoutinesEndWithTheirOwnerAndCanBeStopped) {
    auto& s = GameObject::Create("s").AddComponent<Stepper>();
    struct Local {
        static Routine Forever(Stepper& st) {
            for (;;) {
                st.Mark("tick");
                co_await platform::NextFrame{};
            }
        }
    };
    auto a = s.StartRoutine(Local::Forever(s));
    s.StartRoutine(s.Main());
    EXPECT_EQ(s.RunningRoutineCount(), 2u);
    // Stopping by handle ends that one routine and leaves Main waiting. The count drops at once,
    // with no frame needed in between.
    s.StopRoutine(a);
    EXPECT_EQ(s.RunningRoutineCount(), 1u);

    auto& other = GameObject::Create("o").AddComponent<Stepper>();
    other.StartRoutine(Local::Forever(other));
    other.GetGameObject().SetActive(false);
    EXPECT_EQ(other.RunningRoutineCount(), 0u) << "deactivating the object ends its routines";

    s.StartRoutine(Local::Forever(s));
    // Main and a new endless routine are both still running on this object. The count is taken
    // after a step, and engine-wide, so a routine left behind by either owner would show up.
    GameObject::Destroy(&s.GetGameObject());
    engine().Step();
    EXPECT_EQ(engine().Routines().Count(), 0u) << "destroying the owner ends every routine";
}

TEST_F(EngineTest, ARoutineMayStopItselfAndAFailingRoutineIsLogged) {
    auto& s = GameObject::Create("s").AddComponent<Stepper>();
    struct Local {
        static Routine SelfStop(Stepper& st) {
            co_await platform::NextFrame{};
            // Called from inside the routine being stopped, which is still executing and so cannot
            // be torn down on the spot. It runs on to its next wait and is not resumed from there.
            st.StopAllRoutines();
            st.Mark("after-stop");
            co_await platform::NextFrame{};
            st.Mark("never");
        }
        static Routine Throws() {
            // Waiting first makes the exception arise while the engine is resuming the routine,
            // not in StartRoutine. RunFrames must therefore return normally, with the error only
            // in the log.
            co_await platform::NextFrame{};
            throw std::runtime_error("boom");
        }
    };
    platform::LogCapture log;
    s.StartRoutine(Local::SelfStop(s));
    auto& t = GameObject::Create("t").AddComponent<Stepper>();
    t.StartRoutine(Local::Throws());
    engine().RunFrames(3);
    EXPECT_NE(s.FrameOf("after-stop"), -1) << "stopping takes effect at the next wait";
    EXPECT_EQ(s.FrameOf("never"), -1);
    EXPECT_TRUE(log.ContainsText("boom"));
    EXPECT_EQ(s.RunningRoutineCount(), 0u);
}

}  // namespace
