// Whole games on the authored table, headless: the AI-only simulation to its
// end, single-player games whose human seat is scripted, watched by a referee,
// and games saved after a human play and resumed from "hearts_save.txt".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "tests/support/game_scenario_fixture.h"

namespace hearts {
namespace {

using scenario::Describe;
using scenario::Referee;
using scenario::SaveFile;
using FullGameTest = scenario::GameScenarioTest;

TEST_F(FullGameTest, AIOnlyGamePlaysToItsEndAndLeavesNothingBehind) {
    // With the Golden Hand unlocked a hold round would wait for the HUD's
    // continue; the simulation has no HUD and must go on by itself.
    UnlockGoldenHand();
    auto setup = Setup("Auto");
    ASSERT_TRUE(setup);
    // The baselines are read before the request, so whatever the game adds to the hub or the two
    // notification events must be gone again at the end for the counts below to match.
    const std::size_t baseListeners = HubListeners(manager_->GetGameEvents());
    const std::size_t baseRoundEnd = NotificationManager::RoundEndEvent().ObserverCount();
    const std::size_t baseGameEnd = NotificationManager::GameEndEvent().ObserverCount();

    platform::LogCapture log;
    manager_->RequestGame(GameRequest(setup));
    // No game exists yet while the scene loads, so a null game alone would end the run on the
    // first poll. The run counts as ended once a game has been seen and is gone again.
    bool sawGame = false;
    int frames = 0;
    const bool ended = engine().RunUntil(
        [&]() {
            ++frames;
            sawGame = sawGame || Game() != nullptr;
            return sawGame && Game() == nullptr;
        },
        20000);
    ASSERT_TRUE(ended) << "the simulated game did not end";
    // Nothing in it waits on a frame: the scene loads take a few, the game
    // itself one.
    EXPECT_LT(frames, 10);

    EXPECT_EQ(AutoHeartsGame::GameCount(), 1);
    const auto& results = AutoHeartsGame::Results();
    // One finished game adds one placement to one seat's count, so the counts summed over the
    // seats give the number of games recorded, here 1.
    int placed = 0;
    for (int count : results.TotalPlacements()) {
        placed += count;
    }
    EXPECT_EQ(placed, 1);
    EXPECT_TRUE(std::any_of(results.Scores().begin(), results.Scores().end(),
                            [](int score) { return score >= 100; }));
    // With a single game recorded, the running totals and the last game's scores have to be the
    // same numbers. Results left over from an earlier test would make them differ.
    EXPECT_EQ(results.TotalScores(), results.Scores());
    EXPECT_FALSE(platform::FileStore::Exists(SaveFile)) << "the simulation never saves";
    // The table scene was loaded after the baseline was read and outlives the game, so its own
    // listeners are added to the expected count.
    EXPECT_EQ(HubListeners(manager_->GetGameEvents()), baseListeners + TableListeners());
    EXPECT_EQ(NotificationManager::RoundEndEvent().ObserverCount(), baseRoundEnd);
    EXPECT_EQ(NotificationManager::GameEndEvent().ObserverCount(), baseGameEnd);
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u)
        << "no refused command, no bad choice";
}

TEST_F(FullGameTest, GamesFromTheSameGlobalSeedDealTheSameHands) {
    auto setup = Setup("Auto");
    ASSERT_TRUE(setup);
    // Every deal of one AI-only game, in order.
    auto deals = [&](std::uint32_t seed) {
        // Declared before the subscription, whose handler holds a reference to it, so the handler
        // is dropped first when the lambda returns. Each run therefore records its own deals and
        // none of a later run's.
        std::vector<SeatCardIDs> dealt;
        platform::Subscription sub = manager_->GetGameEvents().OnCardsDealt.Add(
            [&](const SeatCardIDs& hands) { dealt.push_back(hands); });
        // Seeded right before the request, so that random numbers drawn earlier in the test, or by
        // the run before, have no part in the deals.
        platform::Random::InitState(seed);
        manager_->RequestGame(GameRequest(setup));
        bool sawGame = false;
        const bool ended = engine().RunUntil(
            [&]() {
                // The second and third runs start with the previous game already gone, so without
                // this flag they would stop at once and return no deals.
                sawGame = sawGame || Game() != nullptr;
                return sawGame && Game() == nullptr;
            },
            20000);
        EXPECT_TRUE(ended);
        return dealt;
    };
    const auto first = deals(77);
    // Two deals at least, so that the comparison reaches past the first shuffle to hands dealt
    // after a whole round of computer play.
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(deals(77), first) << "a seeded run replays its deals";
    const auto other = deals(78);
    ASSERT_FALSE(other.empty());
    // Just the first deals are compared. Whole sequences would also differ when a later deal or
    // the number of rounds did, which would say less about the seed.
    EXPECT_NE(other.front(), first.front()) << "another seed deals other hands";
}

// Leaves the transitions running, so the budget of 60000 frames has to cover the animations as
// well as the play. The tests that only care about the rules manage with 20000.
TEST_F(FullGameTest, SinglePlayerGameWithTransitionsPlaysToItsEndWithinAFrameBudget) {
    skipTransitions_ = false;
    auto setup = Setup("Normal");
    ASSERT_TRUE(setup);
    platform::LogCapture log;
    manager_->RequestGame(GameRequest(setup));
    ASSERT_TRUE(PlayToEnd(60000)) << "the game did not end within the frame budget";
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u);

    // A single-player game stays alive after its last round until the manager is told to end it,
    // which is why its scores and state can still be read here, unlike those of the simulation.
    HeartsGame& game = *Game();
    const auto scores = game.GetPlayerGamePoints();
    EXPECT_TRUE(std::any_of(scores.begin(), scores.end(), [](int s) { return s >= 100; }));
    EXPECT_TRUE(game.IsRoundActiveState()) << "the game-end screen takes the player out";
    EXPECT_TRUE(platform::FileStore::Exists(SaveFile));

    // Leaving a finished game deletes its save.
    manager_->EndGame();
    EXPECT_FALSE(platform::FileStore::Exists(SaveFile));
}

TEST_F(FullGameTest, GameSavedAfterAHumanPlayResumesToTheSameTable) {
    auto setup = Setup("Normal");
    ASSERT_TRUE(setup);
    manager_->RequestGame(GameRequest(setup));

    // Play until the human has played a few times in the second round, noting
    // the table each time a play wrote the file.
    std::optional<std::string> lastSave;
    // Pairs with the text of the last save: both are replaced together whenever the file's content
    // changes, so the snapshot shows the table in the frame where that text was first seen.
    std::optional<Snapshot> atSave;
    int saves = 0;
    const bool reached = engine().RunUntil(
        [&]() {
            // Acts before reading the file, so a save written while the human's play is handled is
            // picked up in the same frame, before the other seats move on.
            ActForHuman();
            auto text = platform::FileStore::ReadText(SaveFile);
            if (text && text != lastSave) {
                lastSave = text;
                atSave = Take();
                ++saves;
            }
            // The trick count runs on through the game instead of starting again each round. Round
            // one takes it to 13, so 16 means three finished tricks in round two, and the last
            // save must come from that round too.
            return Game() != nullptr && Game()->CurrentRound() == 2 &&
                   Game()->CurrentTrick() >= 16 && text && atSave && atSave->round == 2;
        },
        20000);
    ASSERT_TRUE(reached);
    // Thirteen human plays in the first round and at least three in the second make 16. Two saves
    // seen within one poll would count as one, and the check would fail.
    EXPECT_GE(saves, 16) << "one save after every human play";

    // Leaving an unfinished game keeps its file; the next start resumes it.
    manager_->EndGame();
    ASSERT_TRUE(platform::FileStore::Exists(SaveFile));
    auto saved = HeartsDataModel::Read(SaveFile);
    ASSERT_TRUE(saved);
    manager_->ResumeGame(GameRequest(saved));
    // Stops in the first frame that has a game, so the comparison below sees the rebuilt table
    // before any seat plays on.
    ASSERT_TRUE(engine().RunUntil([&]() { return Game() != nullptr; }, 10));

    EXPECT_TRUE(*atSave == Take()) << "the replay rebuilds the table as saved";
    EXPECT_FALSE(Game()->GetStateMachine().SilentMode());
    // Resuming must leave no command waiting to be redone, or the game would still be short of the
    // point where it was saved.
    EXPECT_TRUE(Game()->GetCommandStack().RedoStack().empty());

    // And the resumed game plays on to its end.
    ASSERT_TRUE(PlayToEnd(40000));
}

// Records the bus events of a game, in order, beside the hub's.
struct BusTrace {
    // Registers this object's address with the notification events, so it must stay where it was
    // built. The subscriptions end with it, and the vector it writes to has to outlive it, which
    // is why the test declares the trace first.
    explicit BusTrace(std::vector<std::string>& trace) : trace_(trace) {
        subs_ += NotificationManager::RegisterObserverToEvent<TrickEndEventArgs>(
            &NotificationManager::TrickEndEvent(), this, &BusTrace::OnTrickEnd);
        subs_ += NotificationManager::RegisterObserverToEvent<RoundEndEventArgs>(
            &NotificationManager::RoundEndEvent(), this, &BusTrace::OnRoundEnd);
        subs_ += NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
            &NotificationManager::GameEndEvent(), this, &BusTrace::OnGameEnd);
        // Takes the same argument type as the game-end event but is a separate one. By the trace
        // expected below, it is posted after each round's end and not just after the game's.
        subs_ += NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
            &NotificationManager::GameEndScoresSetEvent(), this, &BusTrace::OnScores);
    }
    void OnTrickEnd(const void*, const TrickEndEventArgs&) { trace_.push_back("trick end"); }
    void OnRoundEnd(const void*, const RoundEndEventArgs&) { trace_.push_back("round end"); }
    void OnGameEnd(const void*, const GameEndEventArgs&) { trace_.push_back("game end"); }
    void OnScores(const void*, const GameEndEventArgs&) { trace_.push_back("scores"); }

    std::vector<std::string>& trace_;
    platform::SubscriptionSet subs_;
};

TEST_F(FullGameTest, NormalGameFollowsTheRulesRoundByRoundAndAnnouncesEachStepOnceInOrder) {
    // Created before the game starts, so that it sees the first deal and can check each pass and
    // play from there on.
    Referee referee(*manager_);
    std::vector<std::string> trace;
    BusTrace bus(trace);
    GameEvents& events = manager_->GetGameEvents();
    platform::SubscriptionSet hub;
    hub += events.OnRoundStartCheck.Add([&](bool show, int round) {
        // The check is also raised with false when there is nothing to show. Recording those calls
        // would put entries in the trace that are no step of the game.
        if (show) {
            trace.push_back("round start " + std::to_string(round));
        }
    });
    hub += events.OnCardsDealt.Add([&](const SeatCardIDs&) { trace.push_back("dealt"); });
    hub += events.OnCardsPassed.Add([&](const PassCommand&) { trace.push_back("passed"); });
    hub += events.OnCardPlayed.Add([&](const PlayCardCommand&, bool) { trace.push_back("play"); });
    hub += events.OnRoundOverCheck.Add([&](bool show) {
        if (show) {
            trace.push_back("round over");
        }
    });
    hub += events.OnGameOverCheck.Add([&](bool show) {
        if (show) {
            trace.push_back("game over");
        }
    });

    platform::LogCapture log;
    ASSERT_TRUE(Start(Setup("Normal")));
    ASSERT_TRUE(PlayToEnd(20000));
    EXPECT_TRUE(referee.Faults().empty()) << Describe(referee.Faults());
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u) << "no refused pass or play";

    const auto& rounds = referee.Rounds();
    // A round holds 26 points, so three rounds give a seat at most 78 and four at most 104. Fewer
    // than four rounds would mean miscounted points or a wrong end test.
    ASSERT_GE(rounds.size(), 4u) << "no seat can reach 100 in three rounds";
    const PassDirection cycle[] = {PassDirection::Left, PassDirection::Right, PassDirection::Across,
                                   PassDirection::None};
    ASSERT_EQ(referee.DealDirections().size(), rounds.size());
    std::vector<int> total(SeatCount, 0);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        SCOPED_TRACE("round " + std::to_string(i + 1));
        const auto& round = rounds[i];
        EXPECT_EQ(round.round, static_cast<int>(i) + 1);
        // The directions repeat after four rounds, so the fifth round, with i = 4, passes left
        // again.
        EXPECT_EQ(referee.DealDirections()[i], cycle[i % 4]);
        EXPECT_EQ(round.gameEnd, i + 1 == rounds.size()) << "only the last round ends the game";
        for (int seat = 0; seat < SeatCount; ++seat) {
            total[static_cast<std::size_t>(seat)] +=
                round.roundPoints[static_cast<std::size_t>(seat)];
        }
        EXPECT_EQ(round.gamePoints, total) << "game scores are the rounds' points summed";

        expected.push_back("round start " + std::to_string(i + 1));
        expected.push_back("dealt");
        // Expected in hold rounds as well: the passing step is announced even when the direction
        // is None and no card changes hands.
        expected.push_back("passed");
        // Thirteen tricks of four plays and one trick end are 65 entries. With three before them
        // and three after, each round adds 71 entries to the trace.
        for (int trick = 0; trick < 13; ++trick) {
            expected.insert(expected.end(), 4, "play");
            expected.push_back("trick end");
        }
        // The last round posts the game end in place of a round end, not in addition to it, and
        // the same goes for the closing screen's check below.
        expected.push_back(round.gameEnd ? "game end" : "round end");
        expected.push_back("scores");
        expected.push_back(round.gameEnd ? "game over" : "round over");
    }
    // Comparing the complete lists catches an event that is missing, doubled or out of order,
    // which separate counters would not.
    EXPECT_EQ(trace, expected);

    const auto& last = rounds.back();
    EXPECT_TRUE(std::any_of(last.gamePoints.begin(), last.gamePoints.end(),
                            [](int points) { return points >= 100; }));
    EXPECT_EQ(last.placement, scenario::PlacementOf(0, last.gamePoints));
    EXPECT_EQ(Game()->GetPlayerGamePoints(), last.gamePoints);
    // Both counters run over the whole game: four rounds, for example, give 52 tricks and 208
    // checked plays.
    EXPECT_EQ(Game()->CurrentTrick(), 13 * static_cast<int>(rounds.size()));
    EXPECT_EQ(referee.PlaysChecked(), 52 * static_cast<int>(rounds.size()));
}

TEST_F(FullGameTest, GameRebuiltFromItsSaveMatchesTheGameAsSavedAndPlaysOn) {
    Referee referee(*manager_);
    int humanPlays = 0;
    std::string humanCard;
    platform::SubscriptionSet hub;
    hub += manager_->GetGameEvents().OnCardPlayed.Add([&](const PlayCardCommand& play, bool) {
        // Rebuilding a game from its save runs the recorded plays again in silent mode. Those must
        // not count as new human plays, or the number of plays would drift from the number of
        // saves.
        if (play.PlayerID() == 0 && !Game()->GetStateMachine().SilentMode()) {
            ++humanPlays;
            humanCard = play.CardID();
        }
    });

    struct SavePoint {
        const char* name;
        bool (*wanted)(const Snapshot&);
        // Empty until a fitting save is found, so it serves both as the stored file and as the
        // mark that this point is done.
        std::optional<std::string> text = {};
        Snapshot table = {};
        std::vector<std::string> history = {};
    };
    // Each test of the snapshot picks the first save that fits it. In the second, 13 + 6 means six
    // finished tricks of round two, since the trick count goes on from round one's 13.
    SavePoint points[] = {
        {"the first play of the game", [](const Snapshot&) { return true; }},
        {"mid-round", [](const Snapshot& s) { return s.round == 2 && s.trick >= 13 + 6; }},
        {"after three round ends", [](const Snapshot& s) { return s.round == 4; }},
    };

    ASSERT_TRUE(Start(Setup("Normal")));
    scenario::SaveWatch watch;
    int saves = 0;
    ASSERT_TRUE(engine().RunUntil(
        [&]() {
            // Looked at before acting, in the very frame the file was written.
            if (watch.Written()) {
                ++saves;
                EXPECT_EQ(saves, humanPlays) << "one write after each human play";
                const auto& stack = Game()->GetCommandStack().UndoStack();
                // Searches from the newest group back for one tagged as a save. Its first command
                // should end the human's play, and a missing group or another command type leaves
                // a null pointer that fails the check instead of crashing.
                const auto newestSave = std::find_if(
                    stack.rbegin(), stack.rend(), [](const auto& g) { return g->HasTag("save"); });
                const auto* end = newestSave == stack.rend()
                                      ? nullptr
                                      : dynamic_cast<const PlayEndCommand*>(
                                            (*newestSave)->Commands().front().get());
                EXPECT_TRUE(end != nullptr && end->GetPlayCardCommand()->CardID() == humanCard)
                    << "the file holds the human's latest play";
                const Snapshot now = Take();
                for (auto& point : points) {
                    // The first save that fits is kept, because a filled point is skipped from
                    // then on. One save may fill more than one point.
                    if (!point.text && point.wanted(now)) {
                        point.text = platform::FileStore::ReadText(SaveFile);
                        point.table = now;
                        point.history = History();
                    }
                }
            }
            ActForHuman();
            return std::all_of(std::begin(points), std::end(points),
                               [](const SavePoint& p) { return p.text.has_value(); });
        },
        20000));
    // The last point needs a save in round four, and the human's first play there writes it: 3 *
    // 13 + 1 = 40.
    EXPECT_EQ(saves, 3 * 13 + 1) << "every human play of three rounds, and the next";

    // Each rebuilt game plays on past its next round end; the last one, to
    // the end of the game.
    for (const auto& point : points) {
        SCOPED_TRACE(point.name);
        ASSERT_TRUE(point.text);
        // Ends the running game before the file is replaced, because leaving a game can itself
        // delete the save. The other order could remove the text that is about to be resumed.
        manager_->EndGame();
        ASSERT_TRUE(platform::FileStore::WriteText(SaveFile, *point.text));
        ASSERT_TRUE(Resume());
        EXPECT_TRUE(point.table == Take()) << "hands, trick, scores, seat to play, pass direction";
        EXPECT_EQ(point.history, History());
        EXPECT_FALSE(Game()->GetStateMachine().SilentMode());

        platform::LogCapture log;
        // The referee's list keeps growing over all the resumed games, so progress is measured
        // from its length at this moment.
        const std::size_t rounds = referee.Rounds().size();
        // Comparing addresses finds the last point, which works because the loop takes its
        // elements by reference.
        if (&point == &points[std::size(points) - 1]) {
            ASSERT_TRUE(PlayToEnd(20000));
        } else {
            ASSERT_TRUE(PlayUntil([&]() { return referee.Rounds().size() > rounds; }, 5000));
        }
        EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u);
    }
    EXPECT_TRUE(referee.Faults().empty()) << Describe(referee.Faults());
}

}  // namespace
}  // namespace hearts
