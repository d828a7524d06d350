// A seat's score panel counting its round points, on the HUD's own panel.
#include <string>

#include "platform/engine/object_template.h"
#include "platform/ui/ui_text.h"
#include "screens/player_stats_view.h"
#include "screens/score_state.h"
#include "tests/screens/app_fixture.h"

namespace hearts::test_support {
namespace {

// Checks how a seat's panel moves its displayed round points to a new score, either at once or by
// counting over several frames. SetUp instantiates the HUD template and takes panel 0 from it, and
// the tests then call the panel's setters and step frames through the fixture. RunCount drives a
// running count to its end and samples the value after each frame, so the tests can judge both the
// numbers shown and how long the count took.
class PlayerStatsViewTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        auto tmpl = platform::ObjectTemplate::Load("Views/HUDStateView");
        ASSERT_NE(tmpl, nullptr);
        hud_ = platform::Instantiate(*tmpl)->GetComponent<ScoreStateView>();
        ASSERT_NE(hud_, nullptr);
        hud_->SetAnimatorBool(ScoreStateView::scoreBoardsAnimatorBool, true);
        panel_ = hud_->PlayerStats(0);
        ASSERT_NE(panel_, nullptr);
    }

    std::string Label() const {
        return panel_->GetGameObject().GetComponentInChildren<platform::Text>(true)->GetText();
    }
    // Frames until the count stops; the values shown on the way.
    std::vector<int> RunCount(int maxFrames = 300) {
        std::vector<int> shown;
        // With no count running the result is empty. A count that never ends gives maxFrames
        // entries, so callers must check IsIncrementing afterwards.
        for (int i = 0; i < maxFrames && panel_->IsIncrementing(); ++i) {
            Frames(1);
            shown.push_back(panel_->ShownRoundPoints());
        }
        return shown;
    }

    ScoreStateView* hud_ = nullptr;
    PlayerStatsView* panel_ = nullptr;
};

TEST_F(PlayerStatsViewTest, SmallChangesShowAtOnceLargerOnesCountAndEndOnTheirTarget) {
    struct Case {
        int from, to;
        bool counts;
    };
    // A change of 1 in either direction is shown at once, while changes of 11 (13 to 2) or more
    // count. Setting 26 over 26 must not start a count.
    for (const Case c : {Case{0, 1, false}, Case{1, 0, false}, Case{0, 13, true}, Case{13, 2, true},
                         Case{2, 26, true}, Case{26, 26, false}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        panel_->SetPlayerRoundScore(c.from, true);
        panel_->SetPlayerRoundScore(c.to, false);
        EXPECT_EQ(panel_->IsIncrementing(), c.counts);
        const std::vector<int> shown = RunCount();
        EXPECT_FALSE(panel_->IsIncrementing()) << "the count never stopped";
        EXPECT_EQ(panel_->ShownRoundPoints(), c.to);
        EXPECT_EQ(Label(), std::to_string(c.to));
        if (c.counts) {
            // With three samples the middle one, index 1, is neither the first nor the last.
            ASSERT_GE(shown.size(), 3u);
            EXPECT_NE(shown[shown.size() / 2], c.from) << "no value in between";
            EXPECT_NE(shown[shown.size() / 2], c.to) << "no value in between";
        }
    }
}

TEST_F(PlayerStatsViewTest, ARetargetedCountKeepsItsTimingAndEndsOnTheNewTarget) {
    panel_->SetPlayerRoundScore(0, true);
    panel_->SetPlayerRoundScore(13, false);
    const std::vector<int> first = [this]() {
        std::vector<int> s;
        for (int i = 0; i < 10; ++i) {
            Frames(1);
            s.push_back(panel_->ShownRoundPoints());
        }
        return s;
    }();
    ASSERT_TRUE(panel_->IsIncrementing());
    // The argument is the new total, not an amount to add: after a target of 13, passing 20 must
    // end on 20, not 33.
    panel_->IncrementPlayerRoundScore(20, false);
    EXPECT_TRUE(panel_->IsIncrementing());
    const std::vector<int> rest = RunCount();
    EXPECT_EQ(panel_->ShownRoundPoints(), 20);
    EXPECT_EQ(panel_->RoundPoints(), 20);
    EXPECT_EQ(Label(), "20");
    // The count's clock did not restart: it ends when the first would have.
    panel_->SetPlayerRoundScore(0, true);
    panel_->SetPlayerRoundScore(13, false);
    const std::vector<int> single = RunCount();
    // If an uninterrupted count took 40 frames, the ten above would leave 30 for rest; a restarted
    // clock would leave 40.
    EXPECT_EQ(first.size() + rest.size(), single.size());

    // An instant set in the middle of a count stops it where it is told.
    panel_->SetPlayerRoundScore(0, true);
    panel_->SetPlayerRoundScore(13, false);
    Frames(5);
    panel_->SetPlayerRoundScore(4, true);
    EXPECT_FALSE(panel_->IsIncrementing());
    Frames(30);
    EXPECT_EQ(Label(), "4");
}

}  // namespace
}  // namespace hearts::test_support
