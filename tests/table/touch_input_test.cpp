// The touch dispatcher and the swipe handler, driven by scripted touches
// through platform::Input and the engine's frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/input/input.h"
#include "platform/io/application.h"
#include "platform/render/camera.h"
#include "table/swipe_input_handler.h"
#include "table/table_registration.h"
#include "table/touch_input_manager.h"
#include "table/touch_input_object.h"
#include "tests/support/engine_fixture.h"

namespace {

using hearts::SwipeInputHandler;
using hearts::TouchInputManager;
using hearts::TouchInputObject;
using platform::Input;

// A camera at the origin looking along +z, a dispatcher and one touchable
// box 10 units in front of it, covering the middle of an 800 x 600 screen.
constexpr const char* kTable = R"({
  "name": "Root",
  "children": [
    {"name": "Camera", "components": [{"type": "Camera", "id": "camera"}]},
    {"name": "Dispatcher", "components": [
      {"type": "TouchInputManager", "id": "dispatcher",
       "fields": {"raycastCamera": {"$ref": "camera"}, "layerMask": -1}}]},
    {"name": "Target", "position": [0, 0, 10], "components": [
      {"type": "BoxCollider", "id": "collider", "fields": {"size": [2, 2, 0.2]}},
      {"type": "TouchInputObject", "id": "touch",
       "fields": {"inputCollider": {"$ref": "collider"}, "holdDistanceFromCamera": 15}}]}
  ]
})";

// The exact middle of the 800 x 600 screen, so its ray runs straight along +z through the centre
// of the box.
const glm::vec2 kOnTarget{400.0f, 300.0f};
const glm::vec2 kOffTarget{20.0f, 20.0f};

// Builds the tree from kTable and records the target's five touch events and the dispatcher's dead
// tap by name, in the order they are raised. A test drives it with Down, Move, Up and Frame, each
// of which runs one engine step, and then compares calls_ with what that single step should have
// reported.
class TouchDispatchTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetScreenSize(800, 600);
        hearts::RegisterTableComponents();
        // The template names its components by type, so registration has to come before this.
        auto tmpl = platform::ObjectTemplate::LoadAsset(platform::json::Parse(kTable), "test");
        ASSERT_NE(tmpl, nullptr);
        root_ = platform::Instantiate(*tmpl);
        ASSERT_NE(root_, nullptr);
        // Looks at direct children only, which is enough because the three components sit one
        // level below the root.
        for (platform::Transform* child : root_->GetTransform().Children()) {
            if (auto* d = child->GetGameObject().GetComponent<TouchInputManager>()) {
                dispatcher_ = d;
            }
            if (auto* t = child->GetGameObject().GetComponent<TouchInputObject>()) {
                target_ = t;
            }
            if (auto* c = child->GetGameObject().GetComponent<platform::Camera>()) {
                camera_ = c;
            }
        }
        // Stops here if a component was not found, before Record dereferences the pointers; gtest
        // then skips the test body.
        ASSERT_TRUE(dispatcher_ && target_ && camera_);
        Record("enter", target_->OnEnter());
        Record("stay", target_->OnStay());
        Record("exit", target_->OnExit());
        Record("down", target_->OnDown());
        Record("up", target_->OnUp());
        Record("deadTap", dispatcher_->OnDeadTap());
    }

    void Record(const std::string& name, TouchInputObject::TouchEvent& event) {
        // The name is captured by value, because the string made from the literal is gone once
        // Record returns.
        subs_ += event.Add([this, name](const glm::vec3& p) {
            calls_.push_back(name);
            points_.push_back(p);
        });
    }

    // One frame with the given pointer calls before it.
    void Frame() {
        // Cleared before the step and not after it, so the lists hold the events of the latest
        // frame when a test reads them.
        calls_.clear();
        points_.clear();
        engine().Step();
    }
    void Down(glm::vec2 p) {
        Input::PointerDown(p);
        Frame();
    }
    void Move(glm::vec2 p) {
        Input::PointerMove(p);
        Frame();
    }
    void Up(glm::vec2 p) {
        Input::PointerUp(p);
        Frame();
    }

    // The same pixel gives a different world point for each depth: the screen centre at depth 15
    // is (0, 0, 15).
    glm::vec3 AtDepth(glm::vec2 p, float depth) const {
        return camera_->ScreenToWorldPoint({p.x, p.y, depth});
    }

    platform::GameObject* root_ = nullptr;
    TouchInputManager* dispatcher_ = nullptr;
    TouchInputObject* target_ = nullptr;
    platform::Camera* camera_ = nullptr;
    platform::SubscriptionSet subs_;
    // Filled together with points_, so points_.back() belongs to the last name in this list.
    std::vector<std::string> calls_;
    std::vector<glm::vec3> points_;
};

using TouchCalls = std::vector<std::string>;

void ExpectNearTouch(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST_F(TouchDispatchTest, ATapOnAnObjectGoesDownAndUpOnItWithoutADeadTap) {
    Down(kOnTarget);
    EXPECT_EQ(calls_, (TouchCalls{"enter", "down"}));
    // The ray meets the near face of the box: centre at z 10, thickness 0.2, so 10 - 0.1 = 9.9.
    // Later points of a held touch use the hold depth of 15 instead.
    ExpectNearTouch(points_.back(), {0.0f, 0.0f, 9.9f});
    EXPECT_EQ(dispatcher_->LastHeldTouchObject(), target_);
    Frame();  // held still: the stay point lies at the object's hold depth
    EXPECT_EQ(calls_, (TouchCalls{"stay"}));
    ExpectNearTouch(points_.back(), AtDepth(kOnTarget, 15.0f));
    Up(kOnTarget);
    EXPECT_EQ(calls_, (TouchCalls{"up"}));
    EXPECT_EQ(dispatcher_->LastHeldTouchObject(), nullptr);
    EXPECT_EQ(dispatcher_->LastTouchObject(), target_) << "the hovered object stays";
}

TEST_F(TouchDispatchTest, DraggingOffEveryColliderKeepsTheHeldObjectAndEndsWithoutADeadTap) {
    Down(kOnTarget);
    Move(kOffTarget);
    // Hovering and holding are tracked apart: the object is no longer under the finger, hence the
    // exit, yet it is still held, hence the stay.
    EXPECT_EQ(calls_, (TouchCalls{"exit", "stay"}));
    ExpectNearTouch(points_.back(), AtDepth(kOffTarget, 15.0f));
    Frame();
    EXPECT_EQ(calls_, (TouchCalls{"exit", "stay"})) << "the exit is reported on every such frame";
    Up(kOffTarget);
    // The up goes to the held object wherever the finger is, and takes the place of both the stay
    // and a dead tap.
    EXPECT_EQ(calls_, (TouchCalls{"exit", "up"}));
    ExpectNearTouch(points_.back(), AtDepth(kOffTarget, 15.0f));
    EXPECT_EQ(dispatcher_->LastTouchObject(), nullptr);
    EXPECT_EQ(dispatcher_->LastHeldTouchObject(), nullptr);
}

TEST_F(TouchDispatchTest, ATapOverNothingIsADeadTapAtTheCamera) {
    Down(kOffTarget);
    EXPECT_TRUE(calls_.empty());
    Up(kOffTarget);
    EXPECT_EQ(calls_, (TouchCalls{"deadTap"}));
    // No object was hovered during this touch, so there is no hold depth to use and the point is
    // taken at depth 0.
    ExpectNearTouch(points_.back(), AtDepth(kOffTarget, 0.0f));
}

TEST_F(TouchDispatchTest, ATouchThatBeginsOverTheUiHoldsNothing) {
    // Everything right of x = 300 counts as UI, so kOnTarget at 400 is covered and kOffTarget at
    // 20 is not.
    auto overUi = Input::SetPointerOverUiTest([](glm::vec2 p) { return p.x > 300.0f; });
    // Ends over empty table: a dead tap, at the hovered object's depth.
    Down(kOnTarget);
    EXPECT_EQ(calls_, (TouchCalls{"enter"})) << "no down under a button";
    EXPECT_EQ(dispatcher_->LastHeldTouchObject(), nullptr);
    Move(kOffTarget);
    // With nothing held there is no stay, only the exit.
    EXPECT_EQ(calls_, (TouchCalls{"exit"}));
    Up(kOffTarget);
    EXPECT_EQ(calls_, (TouchCalls{"exit", "deadTap"}));
    ExpectNearTouch(points_.back(), AtDepth(kOffTarget, 15.0f));
    // A frame without a pointer call separates the two touches. The enter below shows that the
    // first touch left no hovered object behind.
    Frame();

    // Ends over the object: neither an up (nothing was held) nor a dead tap.
    Down(kOnTarget);
    EXPECT_EQ(calls_, (TouchCalls{"enter"}));
    Up(kOnTarget);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(TouchDispatchTest, InputSwitchedOffFreezesTheTouchUntilItReturns) {
    Down(kOnTarget);
    dispatcher_->SetInputEnabled(false);
    Move(kOffTarget);
    Frame();
    EXPECT_TRUE(calls_.empty());
    // Switching input off does not drop the held object; it is kept so that its up can still be
    // delivered.
    EXPECT_EQ(dispatcher_->LastHeldTouchObject(), target_);
    dispatcher_->SetInputEnabled(true);
    Up(kOffTarget);
    // The finger left the object while input was off, so the exit comes only now, in the release
    // frame and ahead of the up.
    EXPECT_EQ(calls_, (TouchCalls{"exit", "up"})) << "the held object still gets its up";
}

TEST_F(TouchDispatchTest, BetweenTouchesTheRayFollowsTheLastTouchPosition) {
    // This touch serves only to set the last position that later frames cast their ray through.
    Down(kOffTarget);
    Up(kOffTarget);
    Frame();
    // The object moves under where the finger last was: it is entered with no
    // finger on the screen, and left again when it moves away.
    const glm::vec3 under = AtDepth(kOffTarget, 10.0f);
    // The box is now centred on the ray of that pixel, at the same depth of 10 as before.
    target_->GetTransform().SetPosition(under);
    Frame();
    EXPECT_EQ(calls_, (TouchCalls{"enter"}));
    target_->GetTransform().SetPosition({0.0f, 0.0f, 10.0f});
    Frame();
    EXPECT_EQ(calls_, (TouchCalls{"exit"}));
}

TEST_F(TouchDispatchTest, ASwitchedOffColliderIsNotTouched) {
    target_->EnableTouch(false);
    Down(kOnTarget);
    Up(kOnTarget);
    // With its collider off, the target is not found even under the finger, so the release counts
    // as a tap over nothing.
    EXPECT_EQ(calls_, (TouchCalls{"deadTap"}));
}

// ---------------------------------------------------------------------------

class SwipeTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A tall screen: both axes are measured in its 400 px width.
        platform::Application::SetScreenSize(400, 1000);
        // The handler sits alone on its object: it needs no camera or collider, only the pointer
        // and the screen size.
        swipe_ = &platform::GameObject::Create("Swipe").AddComponent<SwipeInputHandler>();
        sub_ = swipe_->OnSwipe().Add([this](const glm::vec2& d) { swipes_.push_back(d); });
        // Runs one frame with no touch before the first pointer call of a test.
        engine().Step();
    }

    SwipeInputHandler* swipe_ = nullptr;
    platform::Subscription sub_;
    std::vector<glm::vec2> swipes_;
};

TEST_F(SwipeTest, AFlickCountsByItsLengthInScreenWidthsAndItsTime) {
    struct Case {
        const char* what;
        glm::vec2 travel;  // pixels
        int framesHeld;    // 0.1 s each
        bool swipe;
    };
    // The limits are bracketed by the rows: 40 / 400 = 0.1 widths counts but 39 / 400 = 0.0975
    // does not, and 0.3 s counts but 0.4 s does not, even over half a width. Measured against the
    // height, the second row would be only 40 / 1000 = 0.04.
    const Case cases[] = {
        {"right, 0.1 widths in 0.1 s", {40, 0}, 1, true},
        {"up, 0.1 widths of a tall screen", {0, 40}, 1, true},
        {"diagonal down-left in 0.3 s", {-60, -60}, 3, true},
        {"too short", {39, 0}, 1, false},
        {"too slow", {200, 0}, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one handler, so swipes of the previous row must go first.
        swipes_.clear();
        const glm::vec2 start{200, 500};
        Input::PointerDown(start);
        engine().Step();
        EXPECT_TRUE(swipe_->IsTouchInProgress());
        // The step after the down is the first held frame, so this loop adds the rest: two more
        // for framesHeld = 3, none for 1.
        for (int i = 1; i < c.framesHeld; ++i) {
            // Moves in between are not looked at.
            Input::PointerMove(start + glm::vec2(-300, 300));
            engine().Step();
        }
        // Travel is the difference between down and up. In the diagonal row the finger passes a
        // point up and to the left, yet the swipe must point down-left.
        Input::PointerUp(start + c.travel);
        engine().Step();
        EXPECT_FALSE(swipe_->IsTouchInProgress());
        // One more frame before counting, so that a second report of the same flick would show up
        // too.
        engine().Step();
        ASSERT_EQ(swipes_.size(), c.swipe ? 1u : 0u);
        if (c.swipe) {
            // Only the direction is reported, as a unit vector: a travel of (-60, -60) arrives as
            // about (-0.707, -0.707).
            EXPECT_NEAR(glm::length(swipes_[0]), 1.0f, 1e-5f);
            const glm::vec2 expected = glm::normalize(c.travel);
            EXPECT_NEAR(swipes_[0].x, expected.x, 1e-5f);
            EXPECT_NEAR(swipes_[0].y, expected.y, 1e-5f);
        }
    }
}

}  // namespace
