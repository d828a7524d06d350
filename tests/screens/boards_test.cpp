// The screens over the table after play, driven as a player drives them:
// whole games to their round and game ends, buttons pressed through touch.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_data.h"
#include "backend/playfab_inventory.h"
#include "backend/playfab_progression.h"
#include "backend_service/backend_service.h"
#include "meta/meta_screens.h"
#include "meta/player_records.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "screens/player_stats_view.h"
#include "table/touch_input_manager.h"
#include "tests/screens/board_fixture.h"

namespace hearts::test_support {
namespace {

// Runs games through the headless app and checks the round-end board, the game-end screen and the
// pause menu against the game's own scores, the inventory and the experience granted. A test
// reaches its screen either by playing until it shows or by posting a score notice with numbers of
// its choosing. Most presses go through pointer input, while a few call a view's click handler
// directly. Effects that take time are awaited by stepping frames up to a limit, and checks that
// something does not happen step extra frames first so that a late effect would be seen.
constexpr const char* PointsBlocker = "Consumable.PointBlocker";

// Every game-end notice, forfeits included.
struct GameEnds {
    // Keeps a copy, because the tests read the notices long after the post has returned.
    void On(const void*, const GameEndEventArgs& args) { seen.push_back(args); }
    std::vector<GameEndEventArgs> seen;
};

class BoardsTest : public BoardTest {
protected:
    // Called by the tests that count game ends, and once more after a restart of the app, before
    // the boot whose notices matter.
    void WatchGameEnds() {
        ends_ = NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
            &NotificationManager::GameEndEvent(), &gameEnds_, &GameEnds::On);
    }

    // Puts chosen scores before the board without playing a round. Both lists are indexed by seat,
    // the human at 0.
    void PostRoundEnd(std::vector<int> roundPoints, std::vector<int> gamePoints) {
        const RoundEndEventArgs args(std::move(roundPoints), std::move(gamePoints));
        NotificationManager::PostEventNotification(&NotificationManager::RoundEndEvent(), this,
                                                   &args);
    }

    // The round points are all zero here, as the caller varies just the game points and the
    // placement. Placement counts from 0 for the win to 3 for last place.
    void PostScores(std::vector<int> gamePoints, int placement) {
        const GameEndEventArgs args({0, 0, 0, 0}, std::move(gamePoints), placement);
        NotificationManager::PostEventNotification(&NotificationManager::GameEndScoresSetEvent(),
                                                   this, &args);
    }

    // Waits until the amount owned equals count, so it suits an inventory that starts with none:
    // granting 1 to an owner of 2 would run out the 300 frames. A failed assertion leaves this
    // helper, not the test that called it.
    void GrantPointsBlockers(int count) {
        Backend().PlayFab().RequestGrantItems(
            PointsBlocker, count,
            APIActionData("PlayerLevelUp", false, ApiActionSpinnerType::Never,
                          APIActionFailureHandlingType::AutoRetry),
            nullptr, nullptr);
        ASSERT_TRUE(RunUntil([count]() { return Owned() == count; }, 300));
    }
    static int Owned() { return Backend().Inventory()->GetConsumableAmount(PointsBlocker); }
    // Writes the unlock straight into the user data, so no levels have to be earned first.
    static void UnlockPointsBlocker() {
        Backend().UserData().UnlockedPowerupsData->Unlocked().push_back(
            Games().PointsBlockerPowerUpData().PowerupID);
    }

    // Continues every board until one where the human took points.
    int BoardWithHumanPoints() {
        // Returns with the board still up, so that the caller can act on it. A board showing 0 is
        // continued and play goes on; after twelve of those the test fails and 0 comes back, which
        // callers stop on with their own assertion.
        for (int round = 0; round < 12; ++round) {
            if (!BoardReady()) {
                ADD_FAILURE() << "no round-end board";
                return 0;
            }
            if (Board()->RoundPointsShown() > 0) {
                return Board()->RoundPointsShown();
            }
            Press(Board()->CurrentContinueButton());
        }
        ADD_FAILURE() << "the human never took points";
        return 0;
    }

    GameEnds gameEnds_;
    // Declared after gameEnds_, so it is destroyed first, while the object the observer points at
    // still exists.
    platform::Subscription ends_;
};

// One board takes all the rounds in turn, because each expected order depends on the one before.
// In the second round seat 2 leads with 0, and seats 0 and 1 tie at 5; the first round left 1
// ahead of 0, so the order is 2, 1, 0, 3.
TEST_F(BoardsTest, TheBoardSortsByGamePointsKeepingTheLastOrderForTies) {
    ASSERT_TRUE(StartGame());
    ASSERT_NE(Board(), nullptr);
    struct Round {
        std::vector<int> gamePoints;
        std::vector<int> order;  // seats, lowest game points first
    };
    // Ties keep the order of the round before, seat order before the first.
    const std::vector<Round> rounds = {
        {{5, 0, 0, 21}, {1, 2, 0, 3}},    {{5, 5, 0, 21}, {2, 1, 0, 3}},
        {{5, 5, 5, 5}, {2, 1, 0, 3}},     {{10, 4, 8, 6}, {1, 3, 2, 0}},
        {{10, 10, 10, 10}, {1, 3, 2, 0}},
    };
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        SCOPED_TRACE(i);
        // The round points stay the same and would sort the seats as 0, 1, 2, 3, which no case
        // expects, so a board sorting by them would fail.
        PostRoundEnd({1, 2, 3, 4}, rounds[i].gamePoints);
        // Stands in for the end of the move-in animation, so no frames need to pass before the
        // order is read.
        Board()->OnRoundEndMoveInAnimationEnd();
        EXPECT_EQ(Board()->DisplayOrder(), rounds[i].order);
    }
}

TEST_F(BoardsTest, EachRoundEndShowsTheBoardAndItsContinueReleasesTheNextDeal) {
    // The high limit keeps the game from ending in the two rounds played here, which would bring
    // up the other screen.
    ASSERT_TRUE(StartGame({{"gameEndScore", 1000}}));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(BoardReady());
        EXPECT_EQ(Board()->TitleText()->GetText(), "ROUND " + std::to_string(round));
        // The board's panels show the game's scores, sorted lowest first.
        const std::vector<int> points = Game()->GetPlayerGamePoints();
        std::vector<int> shown;
        for (PlayerStatsView* panel : Board()->OrderedStats()) {
            shown.push_back(panel->GamePoints());
        }
        // Equal neighbours count as sorted, so ties between players pass.
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
        // OrderedStats runs by rank, while PlayerStats is indexed by seat. This loop ties each
        // panel to its own player's score, which the sorted check alone would not.
        for (int seat = 0; seat < 4; ++seat) {
            EXPECT_EQ(Board()->PlayerStats()[static_cast<std::size_t>(seat)]->GamePoints(),
                      points[static_cast<std::size_t>(seat)]);
        }
        // The round waits on the board.
        Frames(120);
        // Two seconds of steps at the fixture's 60 a second have passed with no press, so an
        // unchanged round and an empty hand show that the deal is held back.
        EXPECT_EQ(Game()->CurrentRound(), round);
        EXPECT_TRUE(HumanHand().Cards().empty());
        Press(Board()->CurrentContinueButton());
        ASSERT_TRUE(PlayUntil(
            [round]() {
                // All three are needed: the board gone, the round counted on and cards in the hand
                // together mean that the deal has happened.
                return !BoardShown() && Game()->CurrentRound() == round + 1 &&
                       !HumanHand().Cards().empty();
            },
            600))
            << "the next round deals";
    }
}

TEST_F(BoardsTest, ThePointsBlockerTakesTheRoundsPointsOffOnceTheServiceSpendsIt) {
    UnlockPointsBlocker();
    GrantPointsBlockers(1);
    // With the usual 26 points at most in a round of hearts, the twelve rounds the helper may play
    // reach 312, well short of this limit.
    ASSERT_TRUE(StartGame({{"gameEndScore", 1000}}));
    const int points = BoardWithHumanPoints();
    ASSERT_GT(points, 0);
    ASSERT_TRUE(Board()->PointsBlockerButton()->GetGameObject().ActiveSelf());
    EXPECT_EQ(Board()->PointsBlockerPointsText()->GetText(),
              "BLOCK <color=yellow>" + std::to_string(points) + "</color> PTS");
    // Never used before: continue waits for the first use.
    Press(Board()->CurrentContinueButton());
    Frames(30);
    EXPECT_TRUE(BoardShown());

    // Read before the blocker is pressed, as the base for the subtraction checked afterwards.
    const int before = Game()->GetPlayerGamePoints()[0];
    PlayerStatsView* human = Board()->PlayerStats()[0];
    std::vector<int> countDown;
    Press(Board()->PointsBlockerButton());
    // Press steps three frames in all, so the count-down must still be running after them.
    ASSERT_TRUE(Board()->IsUsingPointsBlocker());
    ASSERT_TRUE(RunUntil(
        [&]() {
            // Notes a value only when it differs from the last one, so a number shown for many
            // frames is kept once: 3, 3, 2, 1, 1, 0 becomes 3, 2, 1, 0. A skipped number would
            // still show up as a gap.
            if (countDown.empty() || countDown.back() != human->RoundPoints()) {
                countDown.push_back(human->RoundPoints());
            }
            return !Board()->IsUsingPointsBlocker();
        },
        600));
    std::vector<int> expected;
    for (int p = points; p >= 0; --p) {
        expected.push_back(p);
    }
    EXPECT_EQ(countDown, expected) << "one point a step down to 0";
    // The game's total is read once its action queue has drained, since the panel's count-down
    // ending does not by itself show that the game has caught up.
    ASSERT_TRUE(RunUntil([]() { return Game()->QueuedActionCount() == 0; }, 60));
    EXPECT_EQ(Game()->GetPlayerGamePoints()[0], before - points);
    EXPECT_EQ(human->GamePoints(), before - points);
    EXPECT_EQ(Owned(), 0);
    EXPECT_TRUE(Game()->PointsBlockerUsedThisRound());
    EXPECT_EQ(Board()->PointsBlockerPointsText()->GetText(), "GET MORE");
    // The human leads a tie on game points after the block.
    const auto order = Board()->DisplayOrder();
    // The human's position in the order. Each seat ahead of it must have strictly fewer points; an
    // equal score there would mean that the tie went against the human.
    const auto at = std::find(order.begin(), order.end(), 0) - order.begin();
    for (std::ptrdiff_t i = 0; i < at; ++i) {
        EXPECT_LT(Board()
                      ->PlayerStats()[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])]
                      ->GamePoints(),
                  human->GamePoints());
    }
    const int round = Game()->CurrentRound();
    Press(Board()->CurrentContinueButton());
    ASSERT_TRUE(PlayUntil([round]() { return Game()->CurrentRound() == round + 1; }, 600));
    // Starting the next round must neither take the points off a second time nor bring them back.
    EXPECT_EQ(Game()->GetPlayerGamePoints()[0], before - points) << "blocked once";
}

TEST_F(BoardsTest, ARefusedPointsBlockerLeavesTheScoreAndOffersItAgain) {
    UnlockPointsBlocker();
    GrantPointsBlockers(1);
    ASSERT_TRUE(StartGame({{"gameEndScore", 1000}}));
    const int points = BoardWithHumanPoints();
    ASSERT_GT(points, 0);
    const int before = Game()->GetPlayerGamePoints()[0];
    // Set after the grant and before the press, so that the spending of the item is the request
    // that fails.
    service_->InjectFailure("ConsumeItem", platform::backend::PlayFabErrorCode::InvalidParams);
    // Capturing starts before the press, so the message logged on refusal falls within it.
    platform::LogCapture log;
    Press(Board()->PointsBlockerButton());
    ASSERT_TRUE(RunUntil([]() { return !Board()->IsUsingPointsBlocker(); }, 600));
    // A few more frames, so that a late change to the scores would be caught by the checks below.
    Frames(5);
    EXPECT_TRUE(log.ContainsText("the Points Blocker was not spent"));
    EXPECT_EQ(Game()->GetPlayerGamePoints()[0], before);
    EXPECT_EQ(Board()->PlayerStats()[0]->GamePoints(), before);
    EXPECT_EQ(Board()->PlayerStats()[0]->RoundPoints(), points);
    EXPECT_FALSE(Game()->PointsBlockerUsedThisRound());
    EXPECT_EQ(Owned(), 1);
    EXPECT_TRUE(Board()->TakesPointsBlocker()) << "offered again";

    // With none owned, the press opens the Points Blocker store instead.
    Backend().Inventory()->Consumables[PointsBlocker] = 0;
    // The amount was set to 0 directly on the inventory, so this press finds nothing to spend and
    // the score has to stay as it was.
    Press(Board()->PointsBlockerButton());
    EXPECT_TRUE(App().IsStateActive(*App().GetStoreStateMachine()));
    EXPECT_EQ(Game()->GetPlayerGamePoints()[0], before);
}

TEST_F(BoardsTest, TheBadgeFollowsTheRoundsPointsAndAnUnknownTypeShowsNone) {
    ASSERT_TRUE(StartGame());
    ASSERT_NE(Board(), nullptr);
    const ReinforcementData& data = Board()->Reinforcements();
    struct Case {
        int points;
        eReinforcementMessageType type;
    };
    // 13 points must still find an entry, one whose type is None; a missing entry would give null
    // and fail the assertion.
    for (const Case& c :
         {Case{0, eReinforcementMessageType::Amazing}, Case{2, eReinforcementMessageType::Great},
          Case{5, eReinforcementMessageType::Good}, Case{13, eReinforcementMessageType::None}}) {
        const ReinforcementMessageData* message = data.Find(c.points);
        ASSERT_NE(message, nullptr) << c.points;
        EXPECT_EQ(message->MessageType(), c.type) << c.points;
    }
    // A misspelt type is reported as the data loads, and reads as none.
    ReinforcementData authored;
    // The lower-case "amazing" is the misspelling, as the type names are matched with their case.
    // The second range is spelt correctly and serves as the control.
    authored.reinforcementMessageData = {{0, 3, "amazing", ""}, {4, 6, "Good", ""}};
    platform::LogCapture log;
    authored.Check("RoundEndStateView");
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error,
                             "RoundEndStateView: unknown reinforcement message type \"amazing\" "
                             "for 0 to 3 points; shown as None"));
    // Exactly one error, so the correctly spelt range raised none.
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 1u);
    // 1 falls in the misspelt range of 0 to 3, and 5 in the good one of 4 to 6, so one bad entry
    // does not spoil its neighbour.
    EXPECT_EQ(authored.Find(1)->MessageType(), eReinforcementMessageType::None);
    EXPECT_EQ(authored.Find(5)->MessageType(), eReinforcementMessageType::Good);
}

// ---- the game's end ----

TEST_F(BoardsTest, TheGameEndScreenShowsTheHumansPlacementStyle) {
    struct Case {
        const char* name;
        std::vector<int> gamePoints;
        int placement;
        std::vector<int> order;
        int style;
    };
    // Each order is the seats sorted by game points. In the second case 35, 40, 60 and 101 belong
    // to seats 2, 1, 3 and 0, which puts the human at index 3, the same as the placement posted.
    const std::vector<Case> cases = {
        {"a win", {10, 40, 35, 60}, 0, {0, 2, 1, 3}, 0},
        {"last place", {101, 40, 35, 60}, 3, {2, 1, 3, 0}, 3},
    };
    ASSERT_TRUE(StartGame());
    // The game settles at the human's pass, its HUD shown, before the
    // screen is put over it.
    ASSERT_TRUE(RunUntil(
        []() { return Game()->IsPassActiveState() && Game()->QueuedActionCount() == 0; }, 600));
    Frames(30);
    ASSERT_NE(End(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scores go out before the screen is raised, so that it has them to show when it
        // appears.
        PostScores(c.gamePoints, c.placement);
        InGame().OnGameOverCheck(true);
        ASSERT_TRUE(RunUntil([]() { return EndShown(); }, 10));
        Frames(90);  // the move-in
        EXPECT_EQ(End()->DisplayOrder(), c.order);
        EXPECT_EQ(End()->EndScreenPlacement(), c.style);
        const auto& styles = End()->PlacementStyles();
        for (int i = 0; i < static_cast<int>(styles.size()); ++i) {
            // Checks every style, so a title left on from the case before would fail as well as
            // one that is missing.
            EXPECT_EQ(styles[static_cast<std::size_t>(i)].titleImage->GetGameObject().ActiveSelf(),
                      i == c.style);
        }
        EXPECT_EQ(End()->PlacementSubtext()->GetText(),
                  styles[static_cast<std::size_t>(c.style)].subtitleText);
        EXPECT_EQ(End()->NormalXpGain(),
                  Backend().Progression().GetPlayerXpGainBeforeRV(c.placement));
        // Takes the screen down between cases; otherwise the wait for EndShown in the next case
        // would pass at once on the old screen.
        InGame().RemoveState(*InGame().GetGameEndState());
    }
}

TEST_F(BoardsTest, ThePlainRewardIsTakenOnceAndLaterPressesAreIgnored) {
    // The video is set to succeed so that, if the late video press were accepted, its reward would
    // show up as an extra grant.
    AdManager::Instance()->SetRewardedVideoSucceeds(true);
    // PlayUntil does not press a board's continue, so the game has to end in its first round; a
    // limit of 1 is met once that round gives out points.
    ASSERT_TRUE(StartGame({{"gameEndScore", 1}}));
    ASSERT_TRUE(PlayUntil([]() { return EndShown(); }));
    Frames(90);
    const int normal = End()->NormalXpGain();
    int exits = 0;
    platform::Subscription exit = InGame().OnExitGame.Add([&exits]() { ++exits; });
    std::vector<int> gained;
    platform::Subscription levels = Backend().Events().OnPlayerLevelUpdated.Add(
        [&gained](const PlayerLevelUpdatedData& d) { gained.push_back(d.XPGained); });
    Press(End()->NormalRewardButton());
    Press(End()->NormalRewardButton());
    // Calls the handler directly, so the view itself has to turn the choice down, whatever state
    // its button is in.
    End()->OnVideoRewardButtonClicked();
    Frames(3);
    ASSERT_TRUE(RunUntil([]() { return SettledIn(Scenes::Lobby); }));
    EXPECT_EQ(exits, 1);
    ASSERT_TRUE(RunUntil([&gained]() { return !gained.empty(); }, 600));
    // Another second of frames after the first grant, so that a second one would be in the list
    // when it is compared.
    Frames(60);
    EXPECT_EQ(gained, std::vector<int>{normal}) << "granted once, the plain amount";
}

TEST_F(BoardsTest, AFailedVideoReopensTheChoiceAndARetryGrantsTheVideoAmount) {
    ASSERT_TRUE(StartGame({{"gameEndScore", 1}}));
    ASSERT_TRUE(PlayUntil([]() { return EndShown(); }));
    Frames(90);
    auto* ads = AdManager::Instance();
    ads->SetRewardedVideoSucceeds(false);
    ads->SetFailureMessage("No fill");
    // Two calls with no frame between them, so the second arrives while the first request is still
    // open.
    End()->OnVideoRewardButtonClicked();
    End()->OnVideoRewardButtonClicked();  // waits on the first
    ASSERT_TRUE(RunUntil([]() { return App().IsStateActive(Popups()); }, 30));
    EXPECT_FALSE(End()->RewardChosen());
    EXPECT_FALSE(End()->IsVideoShowing()) << "re-armed";
    // Retry, and this time the video plays to its end.
    ads->SetRewardedVideoSucceeds(true);
    // Read while the screen is still up, as the retry leads back to the lobby.
    const int video = End()->RewardVideoXpGain();
    std::vector<int> gained;
    platform::Subscription levels = Backend().Events().OnPlayerLevelUpdated.Add(
        [&gained](const PlayerLevelUpdatedData& d) { gained.push_back(d.XPGained); });
    // The video button is not pressed again: the retry itself has to run the video and carry its
    // reward through.
    Popups().GetConnectionState()->View()->OnRetryClicked();
    ASSERT_TRUE(RunUntil([]() { return SettledIn(Scenes::Lobby); }));
    ASSERT_TRUE(RunUntil([&gained]() { return !gained.empty(); }, 600));
    EXPECT_EQ(gained, std::vector<int>{video});
}

TEST_F(BoardsTest, KilledOnTheGameEndScreenTheResumedGameGrantsEverythingOnce) {
    WatchGameEnds();
    ASSERT_TRUE(StartGame({{"gameEndScore", 1}}));
    ASSERT_TRUE(PlayUntil([]() { return EndShown(); }));
    Frames(30);
    ASSERT_EQ(gameEnds_.seen.size(), 1u);
    auto& user = Backend().UserData();
    // These are copied as plain values because the restart destroys the engine and the service.
    // The user reference is not used after it; resumed is fetched anew from the new app.
    const int difficulty = user.UserAIData->AIDifficulty();
    const std::size_t recent = user.RecentGamesData->RecentGames().size();
    const int normal = End()->NormalXpGain();
    const int placement = End()->Placement();

    // Killed on the screen: the next start resumes the game from its save.
    ends_.Reset();
    // Subscriptions are dropped while the app they were made in is still running. This one is not
    // made again, so the resumed game is not told to skip its transitions.
    skip_.Reset();
    Restart();
    gameEnds_.seen.clear();
    // Registered before the boot, so an announcement made while the save is being resumed would be
    // recorded.
    WatchGameEnds();
    ASSERT_TRUE(BootTo(Scenes::Game));
    // Uses RunUntil and not PlayUntil: nobody plays a card for the human, so the screen must come
    // from the saved game alone.
    ASSERT_TRUE(RunUntil([]() { return EndShown(); }, 600)) << "the screen is shown again";
    Frames(90);
    auto& resumed = Backend().UserData();
    EXPECT_TRUE(gameEnds_.seen.empty()) << "the game's end is not announced again";
    EXPECT_EQ(resumed.UserAIData->AIDifficulty(), difficulty) << "one difficulty step a game";
    EXPECT_EQ(resumed.RecentGamesData->RecentGames().size(), recent) << "the game counted once";
    EXPECT_EQ(End()->Placement(), placement);
    EXPECT_EQ(End()->NormalXpGain(), normal);

    std::vector<int> gained;
    platform::Subscription levels = Backend().Events().OnPlayerLevelUpdated.Add(
        [&gained](const PlayerLevelUpdatedData& d) { gained.push_back(d.XPGained); });
    Press(End()->NormalRewardButton());
    ASSERT_TRUE(RunUntil([]() { return SettledIn(Scenes::Lobby); }));
    ASSERT_TRUE(RunUntil([&gained]() { return !gained.empty(); }, 600));
    Frames(60);
    EXPECT_EQ(gained, std::vector<int>{normal});
    // With the reward taken the save is gone, so another start has no finished game to resume and
    // pay out again.
    EXPECT_FALSE(platform::FileStore::Exists("hearts_save.txt"));
}

// ---- the pause menu ----

TEST_F(BoardsTest, ThePauseMenuHaltsTheQueueUntilItIsClosed) {
    // Must be set before StartGame, because the fixture's hook reads the flag when the game is
    // initialized.
    skipTransitions_ = false;  // a skipping game registers no animations
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(PlayUntil([]() { return Game()->IsPlayActiveState(); }, 60 * 60));
    InGame().OnPauseMenuClicked();
    ASSERT_TRUE(PauseShown());
    Frames(30);
    // The baseline is taken after 30 frames with the menu up, not at the click, so actions
    // finishing as the menu opens are not counted.
    const auto ran = Game()->ActionsRun();
    const std::size_t played = Game()->PlayCardCommands().size();
    Frames(120);
    EXPECT_EQ(Game()->ActionsRun(), ran) << "nothing runs while paused";
    EXPECT_EQ(Game()->PlayCardCommands().size(), played);
    TouchInputManager* touch = Pause()->KnownTouchInputManager();
    ASSERT_NE(touch, nullptr) << "the table's touch announced itself to the menu";
    EXPECT_FALSE(touch->IsInputEnabled()) << "the table takes no touch";
    // A press on the background closes it, and the game goes on.
    // The press lands beside the menu's panel, in the screen's corner.
    auto* shade =
        Pause()->BackgroundButton()->GetGameObject().GetComponent<platform::RectTransform>();
    ASSERT_NE(shade, nullptr);
    const platform::UiRect screen = shade->ScreenRect();
    // 20 units in from the minimum corner on both axes. Pressing the background's centre, as Press
    // would, could land on the panel over it.
    PressAt(screen.min + glm::vec2(20.0f));
    ASSERT_TRUE(RunUntil([]() { return !PauseShown(); }, 60));
    // Plays for the human as well, since the game may have been paused on the human's turn and
    // would then wait for a card.
    EXPECT_TRUE(PlayUntil([ran]() { return Game()->ActionsRun() > ran; }, 300));
    EXPECT_TRUE(touch->IsInputEnabled());
}

TEST_F(BoardsTest, ForfeitPostsTheGameEndOnceWithNoPlacementAndNoReward) {
    WatchGameEnds();
    skipTransitions_ = false;  // so that the menu holds the game still
    ASSERT_TRUE(StartGame());
    // A few tricks in, so that the forfeit comes in the middle of a round.
    ASSERT_TRUE(PlayUntil([]() { return Game()->CurrentTrick() >= 3; }));
    // No frame runs between these reads and the opening of the menu, so the forfeit notice can be
    // compared with them exactly.
    const std::vector<int> round = Game()->GetPlayerRoundPoints();
    const std::vector<int> game = Game()->GetPlayerGamePoints();
    int scoresSet = 0;
    // The observer is an object with a member function, so the counter is reached through a
    // pointer. It is declared before its subscription and therefore outlives it.
    struct Count {
        void On(const void*, const GameEndEventArgs&) { ++*n; }
        int* n;
    } count{&scoresSet};
    platform::Subscription scores = NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
        &NotificationManager::GameEndScoresSetEvent(), &count, &Count::On);
    std::vector<int> gained;
    platform::Subscription levels = Backend().Events().OnPlayerLevelUpdated.Add(
        [&gained](const PlayerLevelUpdatedData& d) { gained.push_back(d.XPGained); });
    InGame().OnPauseMenuClicked();
    Frames(20);
    Press(Pause()->ExitButton());
    Press(Pause()->ExitButton());
    ASSERT_EQ(gameEnds_.seen.size(), 1u) << "a second press ends nothing again";
    EXPECT_EQ(gameEnds_.seen[0].Placement, GameEndEventArgs::ForfeitPlacement);
    EXPECT_EQ(gameEnds_.seen[0].RoundPoints, round);
    EXPECT_EQ(gameEnds_.seen[0].GamePoints, game);
    // A forfeit announces the game's end but not final scores, so the notice that PostScores
    // imitates must not be sent.
    EXPECT_EQ(scoresSet, 0);
    ASSERT_TRUE(RunUntil([]() { return SettledIn(Scenes::Lobby); }));
    // Two seconds in the lobby give a wrongly granted reward or a second notice time to arrive
    // before the checks.
    Frames(120);
    EXPECT_TRUE(gained.empty()) << "no experience for a forfeit";
    EXPECT_FALSE(platform::FileStore::Exists("hearts_save.txt"));
    EXPECT_EQ(gameEnds_.seen.size(), 1u);
}

}  // namespace
}  // namespace hearts::test_support
