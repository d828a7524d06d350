/*
 * Runs the commands that end a trick, collect it, end a round and reset the deck against a card
 * table, and checks scores, piles and turn data after them. RunFirst carries a command out for the
 * first time, Undo must bring back the state before it, and Do with true repeats it as a redo,
 * which must reach the same state with fewer announcements. A recorder turns the posts on the
 * notification bus into lines of text, so content and order are compared together. The last test
 * feeds edited JSON of the same commands to the group reader.
 */
#include "game/scoring_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/game_instance_manager.h"
#include "foundation/notification_manager.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "platform/io/json.h"
#include "tests/support/command_table_fixture.h"

namespace hearts::command_tests {
namespace {

using platform::json::Json;

// Joins with single spaces and gives an empty text for no values, so {0, 0, 2, 0} becomes "0 0 2
// 0".
std::string Text(const std::vector<int>& values) {
    std::string text;
    for (const int value : values) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(value);
    }
    return text;
}

// What the bus carried, in order.
class BusRecorder {
public:
    // The registrations hold this object's address, so the recorder has to stay where it was built
    // while they are active.
    BusRecorder() {
        using N = NotificationManager;
        subscriptions_ += N::RegisterObserverToEvent<TrickEndEventArgs, BusRecorder>(
            &N::TrickEndEvent(), this, &BusRecorder::OnTrickEnd);
        subscriptions_ += N::RegisterObserverToEvent<RoundEndEventArgs, BusRecorder>(
            &N::RoundEndEvent(), this, &BusRecorder::OnRoundEnd);
        subscriptions_ += N::RegisterObserverToEvent<GameEndEventArgs, BusRecorder>(
            &N::GameEndEvent(), this, &BusRecorder::OnGameEnd);
        subscriptions_ += N::RegisterObserverToEvent<GameEndEventArgs, BusRecorder>(
            &N::GameEndScoresSetEvent(), this, &BusRecorder::OnScoresSet);
    }

    // Cards are written in the order the event carries them, not sorted, so the expected text also
    // fixes that order.
    void OnTrickEnd(const void*, const TrickEndEventArgs& args) {
        std::string cards;
        for (const Card* card : args.TrickCards) {
            cards += " " + card->CardID();
        }
        log.push_back("trick " + std::to_string(args.TrickWinner) + " [" + Text(args.TrickPoints) +
                      "]" + cards);
    }
    void OnRoundEnd(const void*, const RoundEndEventArgs& args) {
        log.push_back("round [" + Text(args.RoundPoints) + "] [" + Text(args.GamePoints) + "]");
    }
    void OnGameEnd(const void*, const GameEndEventArgs& args) {
        log.push_back("game [" + Text(args.RoundPoints) + "] [" + Text(args.GamePoints) + "] " +
                      std::to_string(args.Placement));
    }
    // Takes the same argument type as the game-end post; only the leading word in the log tells
    // the two apart.
    void OnScoresSet(const void*, const GameEndEventArgs& args) {
        log.push_back("scores [" + Text(args.RoundPoints) + "] [" + Text(args.GamePoints) + "] " +
                      std::to_string(args.Placement));
    }

    std::vector<std::string> log;

private:
    // Declared after the log, so it is destroyed first, while the log still exists.
    platform::SubscriptionSet subscriptions_;
};

class ScoringCommandsTest : public CommandTableTest {
protected:
    std::vector<int> RoundScores() { return Game().GetPlayerRoundPoints(); }
    std::vector<int> GameScores() { return Game().GetPlayerGamePoints(); }

    BusRecorder bus_;
};

// The cards lie in seat order 0 to 3. Seat 2 wins with KC, and the two hearts count one point
// each, so its score becomes 2. The player index 1 and trick 14 set beforehand are values the undo
// has to bring back.
TEST_F(ScoringCommandsTest, TrickEndGivesTheCardsAndPointsToTheWinnerWhoLeadsNext) {
    Place(PlayOf(0), "4C");
    Place(PlayOf(1), "2H");
    Place(PlayOf(2), "KC");
    Place(PlayOf(3), "3H");
    Game().SetCurrentPlayerIndex(1);
    Game().SetCurrentTrick(14);
    // Counts the score events for each seat, using the seat id in the event as index. All four
    // must reach 1, although three seats gain nothing.
    std::vector<int> roundScoreCalls(SeatCount, 0);
    platform::SubscriptionSet calls;
    for (int seat = 0; seat < SeatCount; ++seat) {
        calls += Info(seat).OnRoundScoreUpdated.Add([&roundScoreCalls](int id, int, int) {
            ++roundScoreCalls[static_cast<std::size_t>(id)];
        });
    }
    TrickEndCommand end(2);

    RunFirst(end, Game());
    EXPECT_EQ(end.Points(), (std::vector<int>{0, 0, 2, 0}));
    // The command stores the plays by seat, while the post below starts with the winner and goes
    // round the table: seats 2, 3, 0, 1 give KC 3H 4C 2H.
    EXPECT_EQ(end.Plays(), Ids("4C 2H KC 3H"));
    EXPECT_EQ(bus_.log, std::vector<std::string>{"trick 2 [0 0 2 0] KC 3H 4C 2H"});
    EXPECT_EQ(RoundScores(), (std::vector<int>{0, 0, 2, 0}));
    EXPECT_EQ(roundScoreCalls, (std::vector<int>{1, 1, 1, 1})) << "zeros reach the fly-out too";
    EXPECT_EQ(IdSetIn(CollectOf(2)), IdSet(Ids("4C 2H KC 3H")));
    // The first run moves the cards with a visible transition; the redo further down must snap
    // them into place.
    EXPECT_FALSE(IsSnap(CollectOf(2).CurrentTransition()));
    EXPECT_EQ(Game().CurrentPlayerIndex(), 2);
    EXPECT_EQ(Game().CurrentTrick(), 15);

    end.Undo(Game());
    EXPECT_EQ(Game().CurrentTrick(), 14);
    EXPECT_EQ(Game().CurrentPlayerIndex(), 1);
    EXPECT_EQ(RoundScores(), (std::vector<int>{0, 0, 0, 0}));
    // Each card has to return to the seat that played it, which works only because the stored
    // plays are indexed by seat.
    for (int seat = 0; seat < SeatCount; ++seat) {
        EXPECT_EQ(IdsIn(PlayOf(seat)), std::vector<std::string>{end.Plays()[seat]}) << seat;
    }

    // The redo runs on the state the undo left, so equal results here show that the undo restored
    // all that the command builds on.
    end.Do(Game(), true);
    EXPECT_EQ(bus_.log.size(), 1u) << "a redo posts nothing";
    EXPECT_EQ(RoundScores(), (std::vector<int>{0, 0, 2, 0}));
    EXPECT_EQ(IdSetIn(CollectOf(2)), IdSet(Ids("4C 2H KC 3H")));
    EXPECT_TRUE(IsSnap(CollectOf(2).CurrentTransition()));
    EXPECT_EQ(Game().CurrentPlayerIndex(), 2);
}

// Seat 0 starts with all 26 points of a round. Collecting turns that into 0 for seat 0 and 26 for
// each other seat, and the round end then adds those figures to the game scores.
TEST_F(ScoringCommandsTest, MoonShotScoresOnceAtTheCollectAndTheRoundEndGivesZeroAndTwentySixes) {
    Game().SetCurrentRound(3);
    // The score is set directly. The four cards placed next are worth only 16 by the usual hearts
    // count, so the moon shot has to be recognised from the round score.
    Info(0).AddToCurrentRoundScore(26);
    Place(CollectOf(0), "QS 2H 3H 4H");
    std::vector<std::string> shots;
    // The subscription is kept in a variable so that the listener stays connected for the whole
    // test.
    auto shot = events_.OnShootTheMoon.Add([&](int seat, int round) {
        shots.push_back(std::to_string(seat) + " in round " + std::to_string(round));
    });
    TrickCollectCommand collect(0);

    RunFirst(collect, Game());
    EXPECT_TRUE(collect.WasMoonShotThisTrick());
    EXPECT_TRUE(Game().HasMoonBeenShot());
    EXPECT_EQ(RoundScores(), (std::vector<int>{0, 26, 26, 26}));
    EXPECT_EQ(shots, std::vector<std::string>{"0 in round 3"});
    EXPECT_EQ(IdSetIn(TricksOf(0)), IdSet(Ids("QS 2H 3H 4H")));
    EXPECT_TRUE(CollectOf(0).Cards().empty());

    // Three seats now stand at exactly 26; the round's flag keeps them from
    // counting as moon shots of their own.
    Place(CollectOf(2), "5C 6C 7C 8C");
    TrickCollectCommand later(2);
    RunFirst(later, Game());
    EXPECT_FALSE(later.WasMoonShotThisTrick());
    EXPECT_EQ(RoundScores(), (std::vector<int>{0, 26, 26, 26}));
    EXPECT_EQ(shots.size(), 1u);
    // Undone before the first collect, because commands are taken back in the reverse of the order
    // in which they ran.
    later.Undo(Game());

    collect.Undo(Game());
    EXPECT_FALSE(Game().HasMoonBeenShot());
    // The undo has to reverse all four scores, not just clear the flag: 0 26 26 26 becomes 26 0 0
    // 0 again.
    EXPECT_EQ(RoundScores(), (std::vector<int>{26, 0, 0, 0}));
    EXPECT_EQ(IdSetIn(CollectOf(0)), IdSet(Ids("QS 2H 3H 4H")));

    collect.Do(Game(), true);
    EXPECT_TRUE(Game().HasMoonBeenShot());
    EXPECT_EQ(RoundScores(), (std::vector<int>{0, 26, 26, 26}));
    EXPECT_EQ(shots.size(), 1u) << "a redo raises no moon-shot event";

    RoundEndCommand roundEnd(0.0f);
    RunFirst(roundEnd, Game());
    EXPECT_EQ(GameScores(), (std::vector<int>{0, 26, 26, 26}));
    EXPECT_EQ(RoundScores(), (std::vector<int>{0, 0, 0, 0}));
    // The log holds only the round end's posts, so neither collect posted anything the recorder
    // listens to. The final 0 is seat 0's placement, counted from zero, with the lowest score
    // first.
    EXPECT_EQ(bus_.log, (std::vector<std::string>{"round [0 26 26 26] [0 26 26 26]",
                                                  "scores [0 26 26 26] [0 26 26 26] 0"}));
}

struct RoundEndCase {
    const char* name;
    std::vector<int> gameScoresAfter;
    // Order matters: the test takes the first entry as the round or game announcement and the last
    // as the scores post that a redo repeats.
    std::vector<std::string> posts;
};

class RoundEndTest : public ScoringCommandsTest,
                     public ::testing::WithParamInterface<RoundEndCase> {};

// Exactly one of the round-end and game-end posts, then the scores; a
// replay posts only the scores.
TEST_P(RoundEndTest, RoundEndFoldsTheRoundIntoTheGameAndAnnouncesRoundOrGame) {
    // A manager is present because the round end also sets its record of whether the last game was
    // completed.
    auto& manager = platform::GameObject::Create("Games").AddComponent<GameInstanceManager>();
    manager.Initialize();
    const std::vector<int> roundPoints = {8, 13, 0, 5};
    const auto& after = GetParam().gameScoresAfter;
    for (int seat = 0; seat < SeatCount; ++seat) {
        // Works backwards from the expected result: for a final 98 with 8 points this round, the
        // seat starts at 90.
        Info(seat).AddToCurrentGameScore(after[seat] - roundPoints[seat]);
        Info(seat).AddToCurrentRoundScore(roundPoints[seat]);
    }
    // Drops whatever the set-up posted, so the comparison sees only the command's own posts.
    bus_.log.clear();
    std::vector<std::string> messages;
    auto message = events_.OnTutorialMessage.Add(
        [&](const TutorialMessageData& data) { messages.push_back(data.TutorialMessage); });
    RoundEndCommand end(0.0f);

    RunFirst(end, Game());
    EXPECT_EQ(bus_.log, GetParam().posts);
    EXPECT_EQ(GameScores(), after);
    EXPECT_EQ(RoundScores(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Game().CurrentPassDirection(), PassDirection::Right);
    EXPECT_EQ(messages, std::vector<std::string>{""}) << "clears the tutorial message";
    // Whether the game should be over is read from the expected post, so a case needs no separate
    // flag.
    const bool over = GetParam().posts.front().starts_with("game");
    EXPECT_EQ(end.DidGameEnd(), over);
    EXPECT_EQ(manager.LastGameCompleted(), over);

    end.Undo(Game());
    // This shows a change only in the case where the game ended; in the others the value was false
    // already.
    EXPECT_FALSE(manager.LastGameCompleted());
    EXPECT_EQ(RoundScores(), roundPoints);
    EXPECT_EQ(Game().CurrentPassDirection(), PassDirection::Left);
    for (int seat = 0; seat < SeatCount; ++seat) {
        EXPECT_EQ(GameScores()[seat], after[seat] - roundPoints[seat]);
    }

    bus_.log.clear();
    end.Do(Game(), true);
    ASSERT_EQ(bus_.log.size(), 1u);
    EXPECT_EQ(bus_.log[0], GetParam().posts.back());
    EXPECT_EQ(manager.LastGameCompleted(), over);
    // Still the one message from the first run: the redo does not clear the tutorial message
    // again.
    EXPECT_EQ(messages.size(), 1u);
}

// A score of 103 ends the game, a highest score of 90 does not. Placement counts the different
// scores below seat 0's: with 98 against 60 and 75 it is 2, a shared lowest 60 gives 0, and 80
// behind two seats at 60 gives 1, as the tied pair counts once.
INSTANTIATE_TEST_SUITE_P(
    Placements, RoundEndTest,
    ::testing::Values(
        RoundEndCase{"GameOverHumanThird",
                     {98, 103, 60, 75},
                     {"game [8 13 0 5] [98 103 60 75] 2", "scores [8 13 0 5] [98 103 60 75] 2"}},
        RoundEndCase{"TiedFirst",
                     {60, 60, 80, 90},
                     {"round [8 13 0 5] [60 60 80 90]", "scores [8 13 0 5] [60 60 80 90] 0"}},
        RoundEndCase{"SecondBehindATie",
                     {80, 60, 60, 90},
                     {"round [8 13 0 5] [80 60 60 90]", "scores [8 13 0 5] [80 60 60 90] 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoringCommandsTest, FourRoundEndsTurnThePassDirectionFullCircle) {
    const std::vector<PassDirection> expected = {PassDirection::Right, PassDirection::Across,
                                                 PassDirection::None, PassDirection::Left};
    // The same game is used throughout, so each round end starts from the direction the one before
    // it left. The first starts from Left.
    for (const PassDirection direction : expected) {
        RoundEndCommand end(0.0f);
        RunFirst(end, Game());
        EXPECT_EQ(Game().CurrentPassDirection(), direction);
    }
}

TEST_F(ScoringCommandsTest, DeckResetGathersEveryCardAndUndoRestoresTheWonPiles) {
    Place(TricksOf(0), "2C 3C 4C 5C");
    Place(TricksOf(2), "AS KS QS JS");
    Game().SetHasDealt(true);
    ResetDeckCommand reset(0.0f);

    RunFirst(reset, Game());
    EXPECT_EQ(DeckBox().Cards().size(), 52u);
    EXPECT_TRUE(TricksOf(0).Cards().empty());
    EXPECT_FALSE(Game().HasDealt());
    // Seats without won cards are recorded too, with an empty list.
    EXPECT_EQ(reset.PlayedCards(),
              (SeatCardIDs{{0, Ids("2C 3C 4C 5C")}, {1, {}}, {2, Ids("AS KS QS JS")}, {3, {}}}));

    reset.Undo(Game());
    EXPECT_TRUE(Game().HasDealt());
    EXPECT_EQ(IdSetIn(TricksOf(0)), IdSet(Ids("2C 3C 4C 5C")));
    EXPECT_EQ(IdSetIn(TricksOf(2)), IdSet(Ids("AS KS QS JS")));
    // The eight cards put back on the won piles leave 52 - 8 = 44 in the deck.
    EXPECT_EQ(DeckBox().Cards().size(), 44u);
}

TEST_F(ScoringCommandsTest, SavedScoringCommandsTheGameCouldNotHaveWrittenAreRefused) {
    // Writes a fresh command through the normal group writer and marks it as executed. The command
    // has never run, so the fields an execution would fill are set by hand below.
    auto executed = [](std::shared_ptr<Command<HeartsGame>> command) {
        Json json = WriteGroup({std::move(command)})["Commands"][0];
        json["HasExecuted"] = true;
        return json;
    };
    Json trickEnd = executed(std::make_shared<TrickEndCommand>(1));
    trickEnd["Plays"] = Ids("2C 3C 4C 5C");
    trickEnd["Points"] = Json::array({0, 0, 0, 0});
    trickEnd["PreviousCurrentPlayerIndex"] = 0;
    Json collect = executed(std::make_shared<TrickCollectCommand>(1));
    collect["Cards"] = Ids("2C 3C 4C 5C");
    Json roundEnd = executed(std::make_shared<RoundEndCommand>(0.0f));
    roundEnd["PointsForRound"] = Json::array({0, 13, 13, 0});
    Json reset = executed(std::make_shared<ResetDeckCommand>(0.0f));
    // Seats 1 and 2 are left out on purpose: the reader accepts a record that lists only some of
    // the piles.
    reset["PlayedCards"] = Json{{"0", Ids("2C 3C")}, {"3", Ids("AH")}};
    // The unedited records must be accepted first; otherwise the refusals below could come from
    // something other than the planted fault.
    ASSERT_TRUE(ReadGroup(Json{{"Commands", {trickEnd, collect, roundEnd, reset}}}));

    // Takes the record by value, so the base stays intact for the next case and calls can be
    // nested to change two fields.
    auto with = [](Json json, const char* key, Json value) {
        json[key] = std::move(value);
        return json;
    };
    // The faults are kept narrow. Round points of 0 and 26 still add up to a full round, so only
    // the missing seats are wrong, and winner 4 is just one past the last seat.
    const std::vector<std::pair<const char*, Json>> faults = {
        {"a winner outside the table", with(trickEnd, "TrickWinner", 4)},
        {"a trick of three plays", with(trickEnd, "Plays", Ids("2C 3C 4C"))},
        {"a play of an unknown card", with(trickEnd, "Plays", Ids("2C 3C 4C 1X"))},
        {"points for three seats", with(trickEnd, "Points", Json::array({0, 0, 0}))},
        {"a blanked point entry", with(trickEnd, "Points", Json::array({0, nullptr, 0, 0}))},
        {"no seat led before", with(trickEnd, "PreviousCurrentPlayerIndex", -1)},
        {"a trick of five cards", with(collect, "Cards", Ids("2C 3C 4C 5C 6C"))},
        {"a moon shot with no score to restore",
         with(with(collect, "WasMoonShotThisTrick", true), "ShootTheMoonWinnerPrevScore", -1)},
        {"round points for two seats", with(roundEnd, "PointsForRound", Json::array({0, 26}))},
        {"negative round points", with(roundEnd, "PointsForRound", Json::array({-5, 0, 0, 0}))},
        {"a pile of seat -1", with(reset, "PlayedCards", Json{{"-1", Ids("2C")}})},
        {"a card on two piles",
         with(reset, "PlayedCards", Json{{"0", Ids("2C")}, {"1", Ids("2C")}})},
    };
    for (const auto& [what, command] : faults) {
        // Each faulty command stands alone in its group, so no other command can be the cause of
        // the refusal.
        EXPECT_FALSE(ReadGroup(Json{{"Commands", {command}}})) << what;
    }
}

}  // namespace
}  // namespace hearts::command_tests
