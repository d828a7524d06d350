/*
 * Checks how pointer events become the touch phases that a frame sees. Each test feeds events to
 * Input, then calls engine().Step(), and only after that step do the expectations read the new
 * phase. Phase() turns "no touch" into an empty optional, so a missing touch fails a phase
 * comparison instead of being dereferenced.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include "tests/support/engine_fixture.h"

namespace {

using platform::Input;
using platform::TouchPhase;

class InputTest : public testing_support::EngineTest {};

std::optional<TouchPhase> Phase() {
    auto touch = Input::GetTouch();
    return touch ? std::optional(touch->phase) : std::nullopt;
}

TEST_F(InputTest, PhasesFollowThePointerFrameByFrame) {
    Input::PointerDown({10, 20});
    engine().Step();
    EXPECT_EQ(Phase(), TouchPhase::Began);
    engine().Step();
    EXPECT_EQ(Phase(), TouchPhase::Stationary);
    Input::PointerMove({15, 20});
    engine().Step();
    EXPECT_EQ(Phase(), TouchPhase::Moved);
    // The delta covers one frame: (15, 20) less the (10, 20) of the press.
    EXPECT_EQ(Input::GetTouch()->deltaPosition, glm::vec2(5, 0));
    Input::PointerUp({16, 21});
    engine().Step();
    EXPECT_EQ(Phase(), TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch()->position, glm::vec2(16, 21));
    engine().Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(16, 21));
}

TEST_F(InputTest, ATapBetweenTwoFramesStillBeginsAndEnds) {
    Input::PointerDown({1, 1});
    Input::PointerUp({1, 1});
    // Both events came before this step, yet each phase gets a frame of its own.
    engine().Step();
    EXPECT_EQ(Phase(), TouchPhase::Began);
    engine().Step();
    EXPECT_EQ(Phase(), TouchPhase::Ended);
    engine().Step();
    EXPECT_FALSE(Phase());
}

TEST_F(InputTest, CancelEndsTheTouchAndTheUiTestIsScoped) {
    Input::PointerDown({1, 1});
    engine().Step();
    Input::PointerCancel();
    engine().Step();
    EXPECT_EQ(Phase(), TouchPhase::Canceled);

    EXPECT_FALSE(Input::IsPointerOverUI({5, 5}));
    {
        // The returned value keeps the test installed, so it needs a name that lives to the end of
        // the block.
        auto test = Input::SetPointerOverUiTest([](glm::vec2 p) { return p.x < 10; });
        EXPECT_TRUE(Input::IsPointerOverUI({5, 5}));
        EXPECT_FALSE(Input::IsPointerOverUI({50, 5}));
    }
    EXPECT_FALSE(Input::IsPointerOverUI({5, 5}));
}

}  // namespace
