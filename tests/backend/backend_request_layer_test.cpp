// The request layer: failure classes, the queue's gate and the policies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/backend_manager.h"
#include "backend/playfab_bridge.h"
#include "platform/engine/game_object.h"
#include "platform/io/log.h"
#include "tests/support/backend_fixture.h"
#include "tests/support/engine_fixture.h"

namespace hearts {
namespace {

using testing_support::EngineTest;
using Status = PlayFabBridge::APIActionStatus;

// Builds the failure that the tests hand to the bridge. The code is what selects the failure
// class: 1110 becomes RemoteError and 1059 InsufficientFunds.
PlayFabError Error(int code) {
    PlayFabError error;
    error.Error = code;
    error.ErrorMessage = "failed";
    return error;
}

// Lets a test play both the caller and the service. Issue() queues a request whose action merely
// notes that it ran, so the request stays in flight until the test calls OnRequestAttemptSuccess
// or OnRequestAttemptFailure on it. Queued requests also need an engine().Step() to start, because
// the queue is worked off in the update.
class RequestLayerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        backend_ = &platform::GameObject::Create("BackendManager").AddComponent<BackendManager>();
        // Registered without logging in: these tests answer every call themselves.
        backend_->Singleton<BackendManager>::Initialize();
    }

    PlayFabBridge& Bridge() { return backend_->PlayFab(); }

    // A request whose attempts the test answers; `log` records what ran.
    PlayFabBridge::APIActionPtr Issue(const std::string& name, bool queued,
                                      APIActionFailureHandlingType policy,
                                      ApiActionSpinnerType spinner = ApiActionSpinnerType::Never,
                                      std::optional<APIActionData::Overrides> overrides = {}) {
        // The returned pointer lets a test answer this particular request later, even after others
        // have started. The action callback completes nothing itself, which keeps the queue's gate
        // shut for as long as a test needs.
        return Bridge().QueueAction(
            APIActionData(name, queued, spinner, policy, std::move(overrides)),
            [this, name](PlayFabBridge::APIAction& action) {
                runs_.push_back(name);
                inFlight_ = &action;
            },
            [this, name]() { results_.push_back(name + ":ok"); },
            [this, name]() { results_.push_back(name + ":failed"); });
    }

    // Not owned here: the component was added to the "BackendManager" game object in SetUp.
    BackendManager* backend_ = nullptr;
    // Records what the request layer sends to the popup, and Answer() plays the player's choice on
    // a failure popup.
    test_support::PopupRecorder popups_;
    std::vector<std::string> runs_;
    // One entry per outcome reported to the caller, "name:ok" or "name:failed", so its size also
    // shows that nobody was told twice.
    std::vector<std::string> results_;
    // The request that started last, overwritten at each start. With "first" and then "direct" in
    // flight it points at "direct", so a test that needs the earlier one must keep the pointer
    // from Issue().
    PlayFabBridge::APIAction* inFlight_ = nullptr;
};

TEST_F(RequestLayerTest, ErrorCodesMapToTheirFailureClasses) {
    const std::pair<int, APIActionFailureType> cases[] = {
        {2, APIActionFailureType::ConnectionFailure},
        {1123, APIActionFailureType::ConnectionFailure},
        {1127, APIActionFailureType::ConnectionFailure},
        {1131, APIActionFailureType::ConnectionFailure},
        {1133, APIActionFailureType::ConnectionFailure},
        {1199, APIActionFailureType::ConnectionFailure},
        {1214, APIActionFailureType::ConnectionFailure},
        {1287, APIActionFailureType::ConnectionFailure},
        {1342, APIActionFailureType::ConnectionFailure},
        {1000, APIActionFailureType::RemoteError},
        {1110, APIActionFailureType::RemoteError},
        {1059, APIActionFailureType::InsufficientFunds},
        {1001, APIActionFailureType::Unknown},
        {0, APIActionFailureType::Unknown},
    };
    for (const auto& [code, expected] : cases) {
        // A fresh capture for each code, so a line logged for an earlier code cannot satisfy this
        // one.
        platform::LogCapture log;
        EXPECT_EQ(PlayFabBridge::GetFailureTypeFromPlayFabError(Error(code)), expected) << code;
        // Checked in both directions: an unknown code must leave the log line, and a known code
        // must not.
        EXPECT_EQ(log.ContainsText("Unknown PlayFab Error : "),
                  expected == APIActionFailureType::Unknown)
            << code;
    }
}

TEST_F(RequestLayerTest, QueuedRequestsRunOneAtATimeAndAtMostOneStartsPerFrame) {
    Issue("first", true, APIActionFailureHandlingType::None);
    Issue("second", true, APIActionFailureHandlingType::None);
    EXPECT_TRUE(runs_.empty()) << "queued requests wait for the update";
    engine().Step();
    // Both requests were waiting, yet one update started just one of them.
    EXPECT_EQ(runs_, std::vector<std::string>{"first"});
    engine().Step();
    EXPECT_EQ(runs_.size(), 1u) << "the gate is shut while the first is in flight";

    Issue("direct", false, APIActionFailureHandlingType::None);
    EXPECT_EQ(runs_.back(), "direct") << "an unqueued request starts at once";
    Bridge().OnRequestAttemptSuccess(*inFlight_, {}, {});  // the direct one
    EXPECT_FALSE(Bridge().GateOpen()) << "an unqueued request never opens the gate";

    // Joins the queue behind "second". The step below starts neither, because "first" is still
    // unanswered, so the count stays at two: "first" and "direct".
    Issue("third", true, APIActionFailureHandlingType::None);
    engine().Step();
    EXPECT_EQ(runs_.size(), 2u);
}

TEST_F(RequestLayerTest, GateOpensAfterSuccessAndTheNextStartsOnTheFollowingUpdate) {
    auto first = Issue("first", true, APIActionFailureHandlingType::None);
    Issue("second", true, APIActionFailureHandlingType::None);
    Issue("third", true, APIActionFailureHandlingType::None);
    engine().Step();
    Bridge().OnRequestAttemptSuccess(*first, {}, {});
    EXPECT_EQ(results_, std::vector<std::string>{"first:ok"});
    EXPECT_EQ(first->Status(), Status::CompleteSuccess);
    // The success opens the gate but does not start the next request itself; that is left to the
    // following update.
    EXPECT_EQ(runs_.size(), 1u);
    engine().Step();
    EXPECT_EQ(runs_, (std::vector<std::string>{"first", "second"}));
    // Counted from here, so popup messages from the steps before do not matter.
    const std::size_t before = popups_.Shown().size();
    // The last step started "second", so that is the request in flight. With policy None its
    // failure is final, which opens the gate for "third".
    Bridge().OnRequestAttemptFailure(*inFlight_, Error(1000));
    EXPECT_EQ(results_.back(), "second:failed") << "policy None reports to the caller";
    EXPECT_EQ(popups_.Shown().size(), before) << "policy None sends nothing to the popup";
    engine().Step();
    EXPECT_EQ(runs_.back(), "third");
}

TEST_F(RequestLayerTest, AutoRetryRunsAgainEveryOneAndAHalfSecondsBehindTheRetryingPopup) {
    auto upload = Issue("U:Key:Change", true, APIActionFailureHandlingType::AutoRetry);
    engine().Step();
    // Issued once the upload is in flight, so it can start only if a retry wait wrongly let the
    // gate open.
    Issue("PRC:Item", true, APIActionFailureHandlingType::None);
    for (int failure = 0; failure < 3; ++failure) {
        Bridge().OnRequestAttemptFailure(*upload, Error(2));
        // 0.1 s steps: 14 frames are not yet 1.5 s, the 15th is.
        engine().RunFrames(14);
        EXPECT_EQ(upload->AttemptCount(), failure + 1) << "not before 1.5 s";
        // Makes 16 frames, or 1.6 s, since the failure: one frame past the 15th. In the first pass
        // the attempt count goes from 1 to 2, in the last from 3 to 4.
        engine().RunFrames(2);
        EXPECT_EQ(upload->AttemptCount(), failure + 2);
        EXPECT_EQ(std::count(runs_.begin(), runs_.end(), "PRC:Item"), 0)
            << "the queued purchase waits behind the retries";
    }
    // One showing for each of the three failures.
    EXPECT_EQ(popups_.Count(true, ConnectionPopupType::Retrying), 3);
    Bridge().OnRequestAttemptSuccess(*upload, {}, {});
    EXPECT_EQ(upload->AttemptCount(), 4);
    EXPECT_FALSE(popups_.Visible()) << "the success hides the retrying popup";
    EXPECT_EQ(results_, std::vector<std::string>{"U:Key:Change:ok"});
    engine().Step();
    EXPECT_EQ(runs_.back(), "PRC:Item");
}

TEST_F(RequestLayerTest, UnqueuedRetriesHoldUpNothingAndEachRetriesOnItsOwn) {
    auto a = Issue("LoginGetPlayerProgress", false, APIActionFailureHandlingType::AutoRetry);
    auto b = Issue("LoginGetItemStore", false, APIActionFailureHandlingType::AutoRetry);
    Bridge().OnRequestAttemptFailure(*a, Error(1123));
    Bridge().OnRequestAttemptFailure(*b, Error(1123));
    Issue("queued", true, APIActionFailureHandlingType::None);
    engine().Step();
    EXPECT_EQ(runs_.back(), "queued") << "unqueued retries never shut the gate";
    // With the step above this makes about 2.1 s, enough for one 1.5 s wait. The second attempts
    // are left unanswered, so no further retry is due and both counts stop at 2.
    engine().RunFrames(20);
    EXPECT_EQ(a->AttemptCount(), 2);
    EXPECT_EQ(b->AttemptCount(), 2);
}

TEST_F(RequestLayerTest, ManualRetryAsksThePlayerAndRetriesOrGivesUp) {
    // Both answers run against the same bridge, so each pass must end with the queue empty and the
    // gate open.
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "give up");
        runs_.clear();
        results_.clear();
        auto use =
            Issue("UseItem:Consumable.Undo", true, APIActionFailureHandlingType::ManualRetry);
        Issue("next", true, APIActionFailureHandlingType::None);
        engine().Step();
        Bridge().OnRequestAttemptFailure(*use, Error(1110));
        // An assertion that ends the test, because the lines below read and answer this popup.
        ASSERT_TRUE(popups_.HasAnswer());
        EXPECT_EQ(popups_.Last().type, ConnectionPopupType::Failure);
        EXPECT_EQ(popups_.Last().title, "UseItem:Consumable.Undo");
        EXPECT_EQ(popups_.Last().message, "");
        engine().Step();
        EXPECT_EQ(runs_.size(), 1u) << "the gate stays shut while the player decides";
        popups_.Answer(retry);
        if (retry) {
            // The spinner takes the place of the question while the retry runs, although the
            // request was issued with spinner type Never.
            EXPECT_EQ(popups_.Last().type, ConnectionPopupType::Spinner);
            EXPECT_EQ(use->AttemptCount(), 2) << "run again at once";
            Bridge().OnRequestAttemptSuccess(*use, {}, {});
            EXPECT_EQ(results_, std::vector<std::string>{"UseItem:Consumable.Undo:ok"});
        } else {
            EXPECT_EQ(results_, std::vector<std::string>{"UseItem:Consumable.Undo:failed"});
            // A second answer to the same popup must be ignored; otherwise the caller would hear
            // of the failure twice.
            popups_.Answer(false);
            EXPECT_EQ(results_.size(), 1u) << "one answer per popup";
        }
        engine().Step();
        EXPECT_EQ(runs_.back(), "next");
        // Completes "next", which reopens the gate for the second pass.
        Bridge().OnRequestAttemptSuccess(*inFlight_, {}, {});
    }
}

TEST_F(RequestLayerTest, ASuccessLeavesAFailurePopupThatWaitsForItsAnswerOpen) {
    // Neither request is queued, so both are in flight at once without a step, and one can succeed
    // while the other waits for the player.
    auto use = Issue("UseItem:Consumable.Undo", false, APIActionFailureHandlingType::ManualRetry);
    auto other = Issue("GainLocXP:Paris", false, APIActionFailureHandlingType::None);
    Bridge().OnRequestAttemptFailure(*use, Error(1110));
    ASSERT_TRUE(popups_.Visible());
    Bridge().OnRequestAttemptSuccess(*other, {}, {});
    EXPECT_TRUE(popups_.Visible()) << "the player's question must not vanish";
    // Answering replaces the question with the retry's own popup, which the success of the same
    // request may then hide.
    popups_.Answer(true);
    Bridge().OnRequestAttemptSuccess(*use, {}, {});
    EXPECT_FALSE(popups_.Visible());
}

TEST_F(RequestLayerTest, InsufficientFundsIsReportedAtOnceAndHidesTheSpinner) {
    // The override wins over the general policy for its failure class: code 1059 maps to
    // InsufficientFunds, so it is handled as None and the player is not asked, while other
    // failures would still use ManualRetry.
    auto purchase = Issue("PRC:Souvenir.Paris.1.C", true, APIActionFailureHandlingType::ManualRetry,
                          ApiActionSpinnerType::Always,
                          APIActionData::Overrides{{APIActionFailureType::InsufficientFunds,
                                                    APIActionFailureHandlingType::None}});
    // The spinner is already up when the request is queued, before any step has started it, and
    // its message carries the policy's name.
    EXPECT_EQ(popups_.Last().type, ConnectionPopupType::Spinner);
    EXPECT_EQ(popups_.Last().message, "ManualRetry");
    engine().Step();
    Bridge().OnRequestAttemptFailure(*purchase, Error(1059));
    EXPECT_EQ(results_, std::vector<std::string>{"PRC:Souvenir.Paris.1.C:failed"});
    EXPECT_EQ(popups_.Count(true, ConnectionPopupType::Failure), 0);
    EXPECT_FALSE(popups_.Visible()) << "the spinner must not stay up after a refusal";
    EXPECT_TRUE(Bridge().GateOpen());
}

TEST_F(RequestLayerTest, TheSpinnerStaysWhileAnotherSpinnerRequestWaitsInTheQueue) {
    auto first = Issue("GainPlayXP", true, APIActionFailureHandlingType::AutoRetry,
                       ApiActionSpinnerType::Always);
    auto second = Issue("PRC:Pack", true, APIActionFailureHandlingType::ManualRetry,
                        ApiActionSpinnerType::Always);
    engine().Step();
    Bridge().OnRequestAttemptSuccess(*first, {}, {});
    // "second" has not started yet, but it asked for a spinner too, so the success of "first" must
    // not hide it. Only when the last such request is done does the popup go.
    EXPECT_TRUE(popups_.Visible());
    engine().Step();
    Bridge().OnRequestAttemptSuccess(*second, {}, {});
    EXPECT_FALSE(popups_.Visible());
}

TEST_F(RequestLayerTest, TheGateNeverStaysShut) {
    // A caller whose success callback throws.
    Bridge().QueueAction(
        APIActionData("throws", true, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::None),
        [this](PlayFabBridge::APIAction& action) { inFlight_ = &action; },
        []() { throw std::runtime_error("caller bug"); }, nullptr);
    engine().Step();
    {
        platform::LogCapture log;
        // The callback's exception must be caught and logged inside the bridge. If it escaped,
        // this call would throw, and a gate left shut would block the requests queued behind it.
        Bridge().OnRequestAttemptSuccess(*inFlight_, {}, {});
        EXPECT_TRUE(log.ContainsText("caller bug"));
    }
    EXPECT_TRUE(Bridge().GateOpen());

    // A manual retry that nobody can be asked about gives up.
    popups_.Stop();
    auto use = Issue("UseItem:Consumable.Undo", true, APIActionFailureHandlingType::ManualRetry);
    engine().Step();
    // With the recorder stopped there is no one to answer, so the failure is reported within this
    // call instead of leaving the request, and the gate with it, waiting.
    Bridge().OnRequestAttemptFailure(*use, Error(1110));
    EXPECT_EQ(results_.back(), "UseItem:Consumable.Undo:failed");
    EXPECT_TRUE(Bridge().GateOpen());
}

TEST_F(RequestLayerTest, LogLinesNameTheStepAndTheRequest) {
    platform::LogCapture log;
    Issue("U:UserFlags:FirstTimeSet", true, APIActionFailureHandlingType::AutoRetry);
    // The line is written at queueing time and gives name, spinner type and policy in that order.
    EXPECT_TRUE(
        log.ContainsText("[PLAYFAB BRIDGE] - QueueAction : U:UserFlags:FirstTimeSet, Never, "
                         "AutoRetry"));
    // A queued request runs in the update, so its RunAction line is looked for after a step.
    engine().Step();
    EXPECT_TRUE(log.ContainsText("[PLAYFAB BRIDGE] - RunAction : U:UserFlags:FirstTimeSet"));
}

}  // namespace
}  // namespace hearts
