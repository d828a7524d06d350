// The trick-points fly-out on a running game: its flights and curves, when
// it holds the game, the moon-shot sequence, fast mode, a pool that runs
// out, and a shut-down in mid-flight.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/io/log.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"
#include "table/alpha_interpolator.h"
#include "table/transform_interpolator.h"
#include "table/trick_points_animation.h"
#include "table/trick_points_text.h"
#include "tests/support/game_scenario_fixture.h"

namespace hearts::flyout_tests {

using platform::AnimationCurve;
using platform::GameObject;
using platform::LogLevel;

// One event heard from the fly-out under test. The defaults describe an event with no seat or
// points, so Call{"moon done"} equals what the finished handler records.
struct Call {
    std::string kind;  // "set", "add" or "moon done"
    int seat = -1;
    int amount = 0;
    int total = 0;
    int frame = 0;
    // The frame is left out on purpose: expected lists name seats, amounts and totals, while
    // timing is compared separately through the frame field. Adding it here would make those lists
    // fail.
    bool operator==(const Call& o) const {
        return kind == o.kind && seat == o.seat && amount == o.amount && total == o.total;
    }
};

// Lets a failed comparison print readable calls. The frame appears here although equality ignores
// it, so two calls that print differently can still be equal.
std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << c.kind << "(" << c.seat << ", " << c.amount << ", " << c.total << ")@" << c.frame;
}

// A HUD of our own on a game played with its transitions: a canvas with the
// fly-out, four score boards, a start and a turning point per kind of
// flight, and a pool of texts.
class FlyOutTest : public scenario::GameScenarioTest {
protected:
    // At 0.1 s a frame, a flight to a panel takes 20 frames, each moon-shot flight 10, and the end
    // texts start 5 frames apart. The step counts and expected positions in the tests follow from
    // these values.
    static constexpr float Duration = 2.0f;
    static constexpr float MoonDuration = 1.0f;
    static constexpr float Delay = 0.5f;

    // The transitions are turned on before Start, because a game that skips them makes the fly-out
    // count points at once and nothing would ever be in the air. The HUD comes last since its
    // fly-out works on the running game.
    void SetUp() override {
        GameScenarioTest::SetUp();
        platform::RegisterUiComponents();
        skipTransitions_ = false;
        ASSERT_TRUE(Start(Setup("Normal")));
        BuildHud(3);
    }

    void TearDown() override {
        calls_.clear();
        GameScenarioTest::TearDown();
    }

    GameObject& Point(const std::string& name, glm::vec3 at) {
        GameObject& g = GameObject::Create(name, &hud_->GetTransform());
        platform::RectTransform::Of(g);
        g.GetTransform().SetPosition(at);
        return g;
    }

    // Straight lines from 0 to 1 on each axis make the position proportional to the time spent in
    // a leg, so expected places can be worked out by hand. A fifth of the way from y 100 to y 500
    // is y 180.
    static TransitionCurves Linear() {
        TransitionCurves c;
        c.xOffsetCurve = AnimationCurve::Linear(0, 0, 1, 1);
        c.yOffsetCurve = AnimationCurve::Linear(0, 0, 1, 1);
        c.zOffsetCurve = AnimationCurve::Linear(0, 0, 1, 1);
        return c;
    }

    // Builds the HUD in a fixed order: boards, flight settings, pool, subscriptions, then
    // Initialize, so the fly-out is fully wired before it starts. It overwrites hud_ and flyOut_;
    // an earlier HUD has to be taken down first, as Rebuild does.
    void BuildHud(int poolSize) {
        hud_ = &GameObject::Create("Hud");
        hud_->AddComponent<platform::Canvas>();
        flyOut_ = &hud_->AddComponent<TrickTakingPointsAnimation>();
        std::vector<platform::Transform*> boards;
        const std::vector<glm::vec3> boardAt = {
            {300, 0, 0}, {0, 300, 0}, {300, 500, 0}, {600, 300, 0}};
        for (int seat = 0; seat < 4; ++seat) {
            boards.push_back(&Point("Board" + std::to_string(seat), boardAt[seat]).GetTransform());
        }
        // The list is indexed by seat, so the order of boardAt decides where each seat's points
        // land: seat 2 gets {300, 500, 0}.
        flyOut_->SetScoreBoards(boards);

        auto& avoid = flyOut_->AvoidPointsSettings();
        avoid.pointsTextStart = &Point("TableCentre", {100, 100, 0}).GetTransform();
        // The last stop is left null because the end of this flight depends on who scored: the
        // board of the target seat takes its place. The turning point before it is the same for
        // all seats.
        avoid.pointsTextStops = {&Point("Turn", {300, 100, 0}).GetTransform(), nullptr};
        avoid.pointsTextTotalDuration = Duration;
        // One share of the total duration per stop: half of 2 s gives each leg 1 s, so the text
        // turns at frame 10.
        avoid.pointsTextDurationsPercs = {0.5f, 0.5f};
        avoid.pointsTextPositionCurves = Linear();
        // The fade spans the whole flight and does not restart at the turning point. After 1.5 s
        // of 2 s the alpha is 1 - 0.75 = 0.25.
        avoid.pointsTextOpacityCurve = AnimationCurve::Linear(0, 1, 1, 0);

        // The moon's first text leaves the shooter's panel (no start of its
        // own) for a point above the table.
        auto& moonStart = flyOut_->ShootTheMoonStartSettings();
        moonStart.pointsTextStart = nullptr;
        moonStart.pointsTextStops = {&Point("MoonHigh", {300, 700, 0}).GetTransform()};
        moonStart.pointsTextTotalDuration = MoonDuration;
        moonStart.pointsTextDurationsPercs = {1.0f};
        moonStart.pointsTextPositionCurves = Linear();
        auto& moonEnd = flyOut_->ShootTheMoonEndSettings();
        // The second flight begins at the point where the first one ended, so the points seem to
        // split up from there. Its single null stop is again filled with the target seat's board.
        moonEnd.pointsTextStart = moonStart.pointsTextStops[0];
        moonEnd.pointsTextStops = {nullptr};
        moonEnd.pointsTextTotalDuration = MoonDuration;
        moonEnd.pointsTextDurationsPercs = {1.0f};
        moonEnd.pointsTextPositionCurves = Linear();
        flyOut_->SetTextAnimationDelay(Delay);

        std::vector<TrickTakingPointsText*> pool;
        for (int i = 0; i < poolSize; ++i) {
            GameObject& g = Point("PointsText" + std::to_string(i), {0, 0, 0});
            // An idle text is an inactive object, and ActiveTexts counts by that flag. Switching
            // the object off before its components are added also keeps it idle while it is put
            // together.
            g.SetActive(false);
            auto& label = g.AddComponent<platform::Text>();
            auto& tween = g.AddComponent<TransformInterpolator>();
            auto& fade = g.AddComponent<AlphaInterpolator>();
            auto& text = g.AddComponent<TrickTakingPointsText>();
            text.SetParts(&label, &tween, &fade);
            pool.push_back(&text);
        }
        // The order of the pool matters to the tests: the first flight after a build takes text 0
        // and an overlapping one takes text 1, which is how PoolText finds them.
        flyOut_->SetPointsTexts(pool);

        // The three handlers write to one list, so calls_ keeps the order across kinds of event.
        // They are added before Initialize, and subs_ holds the subscriptions until Rebuild clears
        // them.
        subs_ += flyOut_->SetPlayerRoundScore.Add([this](int s, int a, int t) {
            calls_.push_back({"set", s, a, t, Frame()});
        });
        subs_ += flyOut_->IncrementPlayerRoundScore.Add([this](int s, int a, int t) {
            calls_.push_back({"add", s, a, t, Frame()});
        });
        subs_ += flyOut_->OnShootTheMoonAnimationFinished.Add([this]() {
            calls_.push_back({"moon done", -1, 0, 0, Frame()});
        });
        flyOut_->Initialize();
    }

    // Replaces the HUD to get another pool size. The fly-out is shut down and the handlers dropped
    // while the old objects still exist, then one engine step runs before the new HUD is made.
    // That step is not counted in frame_, and calls_ keeps its old entries, so a test that needs
    // an empty list clears it. References to old texts are no longer valid afterwards.
    void Rebuild(int poolSize) {
        flyOut_->Uninitialize();
        subs_.Clear();
        GameObject::Destroy(hud_);
        engine().Step();
        BuildHud(poolSize);
    }

    void ShutDownInMidFlight(const std::function<void()>& shutDown);

    // Counts only frames stepped through Step or added by hand. RunUntil drives the engine
    // directly, so the conditions passed to it raise frame_ themselves where frame numbers are
    // read later.
    int Frame() const { return frame_; }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ++frame_;
            engine().Step();
        }
    }

    // Stands in for a trick being scored. The stored score is raised before the event goes out, so
    // the event carries the new total: Score(1, 1) followed by Score(1, 25) sends totals 1 and 26.
    void Score(int seat, int amount) {
        PlayerInfo& info = *Game()->GetPlayerInfoByID(seat);
        info.SetCurrentRoundScore(info.CurrentRoundScore() + amount);
        manager_->GetGameEvents().OnPlayerRoundScoreUpdated.Invoke(seat, amount,
                                                                   info.CurrentRoundScore());
    }

    TrickTakingPointsText& PoolText(int i) const { return *flyOut_->PointsTexts()[i]; }
    // Looks at each text's own flag and not at its parents, so a text left switched on under an
    // inactive HUD would still be counted.
    int ActiveTexts() const {
        return static_cast<int>(std::count_if(
            flyOut_->PointsTexts().begin(), flyOut_->PointsTexts().end(),
            [](const TrickTakingPointsText* t) { return t->GetGameObject().ActiveSelf(); }));
    }
    // Asks the game and not the fly-out, so a hold that was started but never released shows up
    // here.
    bool Held() const { return Game()->IsPlayingAnimation(); }
    // Picks out the landings in the order they came; "set" and "moon done" entries stay in calls_
    // only.
    std::vector<Call> Adds() const {
        std::vector<Call> out;
        std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
                     [](const Call& c) { return c.kind == "add"; });
        return out;
    }

    GameObject* hud_ = nullptr;
    TrickTakingPointsAnimation* flyOut_ = nullptr;
    std::vector<Call> calls_;
    platform::SubscriptionSet subs_;
    int frame_ = 0;
};

// Compares x and y with a small tolerance for the interpolation. The z value is not compared,
// since these points all lie in the plane z = 0.
void ExpectAt(const GameObject& g, glm::vec3 expected, const std::string& where) {
    const glm::vec3 p = g.GetTransform().Position();
    EXPECT_NEAR(p.x, expected.x, 0.05f) << where;
    EXPECT_NEAR(p.y, expected.y, 0.05f) << where;
}

TEST_F(FlyOutTest, ATextFollowsItsCurvesToTheSeatsPanelAndCountsItThere) {
    // The empty hands are a precondition: they make the fly-out treat the points as those of a
    // last trick, which is why this flight holds the game.
    ASSERT_TRUE(Game()->AreHandsEmpty());
    Score(2, 3);
    TrickTakingPointsText& text = PoolText(0);
    GameObject& object = text.GetGameObject();
    ASSERT_TRUE(object.ActiveSelf());
    EXPECT_EQ(text.GetText()->GetText(), "+3");
    EXPECT_EQ(text.Point(), 3);
    EXPECT_EQ(text.TargetPlayerID(), 2);
    EXPECT_EQ(text.Settings(), &flyOut_->AvoidPointsSettings());
    EXPECT_TRUE(flyOut_->IsTextBusy(&text));
    ExpectAt(object, {100, 100, 0}, "start");
    // The round's last trick (the hands are empty) holds the game.
    EXPECT_TRUE(Held());

    struct Sample {
        int frame;  // 0.1 s each
        glm::vec3 position;
        float alpha;
    };
    // Table centre -> turning point in the first second, then up to seat
    // 2's board; the fade runs from 1 to 0 over the two seconds.
    const std::vector<Sample> samples = {
        {5, {200, 100, 0}, 0.75f},  {8, {260, 100, 0}, 0.6f},  {12, {300, 180, 0}, 0.4f},
        {15, {300, 300, 0}, 0.25f}, {18, {300, 420, 0}, 0.1f},
    };
    for (const Sample& s : samples) {
        // The samples give absolute frames, so only the difference is stepped: 5, 3, 4, 3 and 3
        // frames. They must stay in rising order.
        Step(s.frame - Frame());
        const std::string at = "frame " + std::to_string(s.frame);
        ExpectAt(object, s.position, at);
        EXPECT_NEAR(text.GetText()->Color().a, s.alpha, 1e-3f) << at;
        EXPECT_TRUE(Adds().empty()) << at;
    }
    // Lands after its two seconds with the seat's round score as the total.
    ASSERT_TRUE(engine().RunUntil(
        [&] {
            ++frame_;
            return !Adds().empty();
        },
        5));
    // Two seconds at 0.1 s a frame are 20 frames, so an earlier landing would cut the flight
    // short. The wait above starts at frame 18 and its limit of 5 bounds a late landing.
    EXPECT_GE(Frame(), 20);
    EXPECT_EQ(Adds(), (std::vector<Call>{{"add", 2, 3, 3}}));
    EXPECT_FALSE(object.ActiveSelf());
    EXPECT_FALSE(flyOut_->IsTextBusy(&text));
    EXPECT_FALSE(Held());
}

// None of these amounts starts a flight or counts anything, and the hold is not taken either. The
// 30 frames are 3 s, longer than a 2 s flight, so a landing that was merely late would be seen.
TEST_F(FlyOutTest, PerTrickAmountsWithoutAFlightShowNothing) {
    for (int amount : {0, -13, 26}) {
        Score(1, amount);
    }
    Step(30);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(ActiveTexts(), 0);
    EXPECT_FALSE(Held());
}

TEST_F(FlyOutTest, MidRoundTextsHoldTheGameOnlyWhenASeatIsAtTheMoonScore) {
    // The human's pass: the hands are dealt and the game waits.
    ASSERT_TRUE(engine().RunUntil(
        [&] { return Game()->IsPassActiveState() && !Game()->AreHandsEmpty(); }, 400));
    // With cards in hand, the hold depends on the seat's total after the points and not on the
    // amount. A total of 1 flies without holding the game.
    Score(1, 1);
    EXPECT_EQ(ActiveTexts(), 1);
    EXPECT_FALSE(Held());
    Step(25);
    EXPECT_EQ(Adds(), (std::vector<Call>{{"add", 1, 1, 1}}));

    Score(3, 25);  // 25 for seat 3: not yet
    EXPECT_FALSE(Held());
    Score(1, 25);  // seat 1 at exactly 26
    EXPECT_TRUE(Held());
    // 25 frames are 2.5 s, enough for both flights started just before to land. The release must
    // come although only one of the two asked for the hold.
    Step(25);
    EXPECT_FALSE(Held());
}

// Both flights hold the game under a single animation id, so the first landing must not end the
// hold while the second text is in the air. Starting 5 frames apart, they land about 5 frames
// apart too.
TEST_F(FlyOutTest, OverlappingBatchesUseTwoTextsAndReleaseTheGameWhenBothHaveLanded) {
    platform::LogCapture log;
    Score(0, 1);
    Step(5);
    Score(3, 13);
    // The second hold is refused by the game as a duplicate.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "duplicate animation id pointsTextAnimation"));
    EXPECT_TRUE(flyOut_->IsTextBusy(&PoolText(0)));
    EXPECT_TRUE(flyOut_->IsTextBusy(&PoolText(1)));
    EXPECT_EQ(PoolText(1).GetText()->GetText(), "+13");
    // The first lands; the second still flies and still holds the game.
    ASSERT_TRUE(engine().RunUntil(
        [&] {
            ++frame_;
            return Adds().size() == 1u;
        },
        30));
    EXPECT_EQ(Adds()[0], (Call{"add", 0, 1, 1}));
    EXPECT_TRUE(Held());
    ASSERT_TRUE(engine().RunUntil(
        [&] {
            ++frame_;
            return Adds().size() == 2u;
        },
        30));
    EXPECT_EQ(Adds()[1], (Call{"add", 3, 13, 13}));
    EXPECT_FALSE(Held());
}

// Plays the whole sequence with enough texts and then with a single one. Both runs must report the
// same seats and totals and finish exactly once; only the order of the landings and the errors
// differ.
TEST_F(FlyOutTest, AMoonShotFliesAwayFromTheShooterThenToTheOtherThreePanels) {
    for (int poolSize : {3, 1}) {
        SCOPED_TRACE("pool of " + std::to_string(poolSize));
        Rebuild(poolSize);
        calls_.clear();
        // As the trick collect leaves them: 0 for the shooter, 26 for the rest.
        for (int seat = 0; seat < 4; ++seat) {
            Game()->GetPlayerInfoByID(seat)->SetCurrentRoundScore(seat == 2 ? 0 : 26);
        }
        platform::LogCapture log;
        flyOut_->DoShootTheMoonStartAnimation(2);
        EXPECT_EQ(flyOut_->ShootTheMoonPlayerID(), 2);
        // The shooter's panel is set at once with an amount of -26, and the first landing brings
        // +26 back. The total is 0 in both calls, the shooter's stored score.
        ASSERT_EQ(calls_, (std::vector<Call>{{"set", 2, -26, 0}}));
        TrickTakingPointsText& first = PoolText(0);
        EXPECT_EQ(first.GetText()->GetText(), "+26");
        EXPECT_EQ(first.TargetPlayerID(), 2);
        ExpectAt(first.GetGameObject(), {300, 500, 0}, "from the shooter's board");
        EXPECT_TRUE(Held());
        // Five frames are half of the 1 s flight, so the text is halfway between y 500 and y 700.
        Step(5);
        ExpectAt(first.GetGameObject(), {300, 600, 0}, "halfway up");

        ASSERT_TRUE(engine().RunUntil(
            [&] {
                ++frame_;
                return calls_.size() >= 2u;
            },
            15));
        EXPECT_EQ(calls_[1], (Call{"add", 2, 26, 0}));
        // The end texts go round from the shooter's left.
        std::vector<std::string> seatsLogged;
        // The fly-out logs the seat of each end text as a one-digit Info message. Reading them
        // here, right after the first landing, shows that all three were lined up in order before
        // any of them landed.
        for (const auto& e : log.Entries()) {
            if (e.level == LogLevel::Info && e.message.size() == 1u && std::isdigit(e.message[0])) {
                seatsLogged.push_back(e.message);
            }
        }
        EXPECT_EQ(seatsLogged, (std::vector<std::string>{"3", "0", "1"}));
        // The hold has to last from the first flight into the second. A gap here would let the
        // game go on before the other panels have their points.
        EXPECT_TRUE(Held());

        ASSERT_TRUE(engine().RunUntil(
            [&] {
                ++frame_;
                return calls_.back().kind == "moon done";
            },
            40));
        EXPECT_FALSE(Held());
        EXPECT_EQ(ActiveTexts(), 0);
        // Cuts off the "set" and the shooter's own landing at the front and "moon done" at the
        // back, leaving the three other seats.
        std::vector<Call> ends(calls_.begin() + 2, calls_.end() - 1);
        if (poolSize == 3) {
            // Launched half a second apart, landing in the same order.
            EXPECT_EQ(ends, (std::vector<Call>{
                                {"add", 3, 26, 26}, {"add", 0, 26, 26}, {"add", 1, 26, 26}}));
            ASSERT_EQ(ends.size(), 3u);
            // The 0.5 s delay is 5 frames; one frame of slack allows for rounding in the timers.
            EXPECT_NEAR(ends[1].frame - ends[0].frame, 5, 1);
            EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 0u);
        } else {
            // One text for seat 3; seats 0 and 1 are counted at once.
            EXPECT_EQ(ends, (std::vector<Call>{
                                {"add", 0, 26, 26}, {"add", 1, 26, 26}, {"add", 3, 26, 26}}));
            // One error for each of the two end texts that found the pool empty.
            EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 2u);
            EXPECT_TRUE(log.Contains(LogLevel::Error, TrickTakingPointsAnimation::NoFreeTextError));
        }
        // The sequence ends once, even when some seats are counted without a flight. The default
        // seat and amounts of the Call match what the handler stores.
        EXPECT_EQ(std::count(calls_.begin(), calls_.end(), Call{"moon done"}), 1);
    }
}

// Points must reach the panels even when no text can carry them. The first score takes the only
// text, so the second is counted immediately and overtakes it in the list.
TEST_F(FlyOutTest, APoolThatRunsOutStillCountsThePoints) {
    Rebuild(1);
    platform::LogCapture log;
    Score(1, 2);
    Score(3, 13);
    EXPECT_TRUE(log.Contains(LogLevel::Error, TrickTakingPointsAnimation::NoFreeTextError));
    // The one without a text is counted at once; the other lands later.
    EXPECT_EQ(Adds(), (std::vector<Call>{{"add", 3, 13, 13}}));
    EXPECT_TRUE(Held());
    Step(25);
    EXPECT_EQ(Adds(), (std::vector<Call>{{"add", 3, 13, 13}, {"add", 1, 2, 2}}));
    EXPECT_FALSE(Held());

    // With no text at all, the flight ends at once and lets the game go.
    Rebuild(0);
    // The landings from the one-text pool are still in the list and would mix with the new one.
    calls_.clear();
    Score(2, 4);
    EXPECT_EQ(Adds(), (std::vector<Call>{{"add", 2, 4, 4}}));
    EXPECT_FALSE(Held());
}

TEST_F(FlyOutTest, FastModeCountsAtOnceAndShowsNothing) {
    // Transitions are switched off after Initialize has already run, so the fly-out has to look at
    // the setting when points arrive and not keep the value from its start.
    Game()->GetTransitionFactory()->SetSkipTransitions(true);
    Score(1, 5);
    EXPECT_EQ(calls_, (std::vector<Call>{{"add", 1, 5, 5}}));
    EXPECT_EQ(ActiveTexts(), 0);
    EXPECT_FALSE(flyOut_->IsTextBusy(&PoolText(0)));
    EXPECT_FALSE(Held());

    calls_.clear();
    // A skipped moon shot sends neither "set" nor "add"; only the finished event comes, so whoever
    // waits for it can go on.
    flyOut_->DoShootTheMoonStartAnimation(1);
    EXPECT_EQ(calls_, (std::vector<Call>{{"moon done"}}));
    EXPECT_EQ(ActiveTexts(), 0);
}

// Texts in the air at the round's start hold the game; shutting the fly-out
// down must free them and let the game deal.
void FlyOutTest::ShutDownInMidFlight(const std::function<void()>& shutDown) {
    // As in a last trick, empty hands make both flights hold the game, which gives the shut-down
    // something to release.
    ASSERT_TRUE(Game()->AreHandsEmpty());
    Score(0, 1);
    Score(1, 2);
    ASSERT_TRUE(Held());
    // Half a second into 2 s flights both texts are in the air, and the hands being still empty
    // shows that the hold keeps the game from dealing.
    Step(5);
    EXPECT_TRUE(Held());
    EXPECT_TRUE(Game()->AreHandsEmpty());

    shutDown();
    EXPECT_FALSE(Held());
    // The hierarchy is checked here because one way of shutting down switches off the whole HUD.
    // Either way the texts must also be free for later use.
    for (TrickTakingPointsText* text : flyOut_->PointsTexts()) {
        EXPECT_FALSE(flyOut_->IsTextBusy(text));
        EXPECT_FALSE(text->GetGameObject().ActiveInHierarchy());
    }
    // The game goes on to the human's pass; nothing lands any more.
    ASSERT_TRUE(engine().RunUntil(
        [&] { return Game()->IsPassActiveState() && !Game()->AreHandsEmpty(); }, 400));
    // Points whose flight was cut off are dropped and not counted late, even after the many frames
    // the deal takes.
    EXPECT_TRUE(Adds().empty());
}

TEST_F(FlyOutTest, UninitializeInMidFlightFreesTheTextsAndLetsTheGameGoOn) {
    ShutDownInMidFlight([this] { flyOut_->Uninitialize(); });
}

TEST_F(FlyOutTest, DeactivationInMidFlightFreesTheTextsAndLetsTheGameGoOn) {
    ShutDownInMidFlight([this] { hud_->SetActive(false); });
    // Back on, it shows nothing until the next points.
    hud_->SetActive(true);
    EXPECT_EQ(ActiveTexts(), 0);
}

TEST_F(FlyOutTest, TheTableScenesFlyOutIsWholeAndFliesToItsBoards) {
    {
        // The authored template reads without a complaint.
        platform::LogCapture log;
        auto tmpl = platform::ObjectTemplate::Load("Game/TrickPointsFlyOut");
        ASSERT_TRUE(tmpl);
        GameObject* copy = platform::Instantiate(*tmpl);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0u);
        // The copy is destroyed and a frame stepped before the lookup by name, so that it cannot
        // be the object found.
        GameObject::Destroy(copy);
        Step();
    }
    GameObject* object = GameObject::Find("TrickPointsFlyOut");
    ASSERT_NE(object, nullptr);
    auto* flyOut = object->GetComponent<TrickTakingPointsAnimation>();
    ASSERT_NE(flyOut, nullptr);
    ASSERT_EQ(flyOut->ScoreBoards().size(), 4u);
    for (const platform::Transform* board : flyOut->ScoreBoards()) {
        EXPECT_NE(board, nullptr);
    }
    // At least the three texts of a moon shot's end, all idle.
    ASSERT_GE(flyOut->PointsTexts().size(), 3u);
    for (const TrickTakingPointsText* text : flyOut->PointsTexts()) {
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text->GetText(), nullptr);
        EXPECT_NE(text->GetTransformInterpolator(), nullptr);
        EXPECT_NE(text->GetAlphaInterpolator(), nullptr);
        // The move starts when the object is switched on, so a text has to wait inactive in the
        // pool and begins its flight on activation.
        EXPECT_TRUE(text->GetTransformInterpolator()->StartOnEnable());
        EXPECT_FALSE(text->GetGameObject().ActiveSelf());
    }
    for (auto* settings : {&flyOut->AvoidPointsSettings(), &flyOut->ShootTheMoonStartSettings(),
                           &flyOut->ShootTheMoonEndSettings()}) {
        EXPECT_GT(settings->pointsTextTotalDuration, 0.0f);
        for (const platform::Transform* stop : settings->pointsTextStops) {
            EXPECT_NE(stop, nullptr);
        }
    }

    // The fixture's own fly-out listens to the same score event. Left running, it would start a
    // second flight and compete for the same hold.
    flyOut_->Uninitialize();
    std::vector<Call> adds;
    auto sub = flyOut->IncrementPlayerRoundScore.Add([&](int s, int a, int t) {
        adds.push_back({"add", s, a, t, Frame()});
    });
    flyOut->Initialize();
    Score(1, 13);
    TrickTakingPointsText& text = *flyOut->PointsTexts()[0];
    ASSERT_TRUE(text.GetGameObject().ActiveSelf());
    EXPECT_EQ(text.GetText()->GetText(), "+13");
    const glm::vec3 board = flyOut->ScoreBoards()[1]->Position();
    // Whatever stop the template names last, the flight must end at the board of the seat that
    // scored.
    EXPECT_EQ(text.GetTransformInterpolator()->Stops().back(), flyOut->ScoreBoards()[1]);
    glm::vec3 last{0.0f};
    ASSERT_TRUE(engine().RunUntil(
        [&] {
            // The position is taken at every check, including the one that sees the landing, so
            // last ends as the place where the text came down.
            last = text.GetTransform().Position();
            return !adds.empty();
        },
        30));
    EXPECT_EQ(adds, (std::vector<Call>{{"add", 1, 13, 13}}));
    // Lands on seat 1's board.
    EXPECT_LT(glm::distance(last, board), 1.0f);
    flyOut->Uninitialize();
}

// Plays a full round with the scene's fly-out and sums the landed amounts. A round holds 26
// points, 13 hearts at 1 each and 13 for the queen of spades, so a smaller sum means points were
// still flying or lost.
TEST_F(FlyOutTest, EveryPointOfARoundReachesThePanelsBeforeTheRoundEnds) {
    flyOut_->Uninitialize();
    auto* flyOut =
        GameObject::Find("TrickPointsFlyOut")->GetComponent<TrickTakingPointsAnimation>();
    int landed = 0;
    int landedAtRoundEnd = -1;
    bool busyAtRoundEnd = false;
    subs_ += flyOut->IncrementPlayerRoundScore.Add([&](int, int amount, int) { landed += amount; });
    subs_ += manager_->GetGameEvents().OnRoundOverCheck.Add([&](bool show) {
        // Takes the snapshot at the first event that asks to show the check. The starting value of
        // -1 marks that none has been taken, which also ends the play loop below, and a legitimate
        // sum of 0 stays distinct from it.
        if (show && landedAtRoundEnd < 0) {
            landedAtRoundEnd = landed;
            for (const TrickTakingPointsText* text : flyOut->PointsTexts()) {
                busyAtRoundEnd = busyAtRoundEnd || flyOut->IsTextBusy(text);
            }
        }
    });
    flyOut->Initialize();
    ASSERT_TRUE(PlayUntil([&] { return landedAtRoundEnd >= 0; }, 6000));
    // A moon shot's 26s are not flown; every trick's points are.
    EXPECT_EQ(landedAtRoundEnd, 26);
    EXPECT_FALSE(busyAtRoundEnd);
    flyOut->Uninitialize();
}

TEST(TakePointsAudioTest, PicksTheSoundByAmount) {
    TrickTakingPointsAnimation::TakePointsAudio audio;
    struct Case {
        int amount;
        const AudioClipData* expected;
    };
    const std::vector<Case> cases = {
        {-1, nullptr},
        {0, &audio.points0},
        {1, &audio.points1},
        {2, &audio.points1},
        {3, &audio.points1},
        {4, &audio.points1},
        {5, &audio.pointsGreaterThanThreshold},
        {13, &audio.pointsGreaterThanThreshold},
    };
    // The result points into the audio object itself, so clips are told apart by address and need
    // no loaded sound. The cases sit on both sides of each change: below zero there is no clip,
    // and the switch comes between 4 and 5.
    for (const Case& c : cases) {
        EXPECT_EQ(audio.ForAmount(c.amount), c.expected) << c.amount;
    }
}

}  // namespace hearts::flyout_tests
