// Power-ups and history steps inside running games, and the two scripted
// tutorial games to their ends, on the authored table with the human's seat
// scripted and a referee watching the rules.
#include <gtest/gtest.h>

#include "platform/core/random.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/powerup_commands.h"
#include "game/tutorial_rules.h"
#include "table/golden_hand_container.h"
#include "tests/support/game_scenario_fixture.h"

namespace hearts {
namespace {

using scenario::Describe;
using scenario::IdsIn;
using scenario::Referee;
using scenario::SaveFile;
using scenario::Sorted;
using scenario::SortedIds;

class GameScenarioTest : public scenario::GameScenarioTest {
protected:
    bool Idle() const { return Game()->QueuedActionCount() == 0 && !Game()->HasPendingAction(); }

    CommandStack& Stack() const { return Game()->GetCommandStack(); }

    LocalPlayerController& Human() const {
        return *dynamic_cast<LocalPlayerController*>(
            Game()->GetHumanPlayerInfo()->GetPlayerController());
    }

    // Runs, acting for the human, up to the frame in which the save file is
    // next written; the file is looked at before acting.
    bool PlayToNextSave(int maxFrames) {
        scenario::SaveWatch watch;
        return engine().RunUntil(
            [&]() {
                if (watch.Written()) {
                    return true;
                }
                ActForHuman();
                return false;
            },
            maxFrames);
    }

    // Ends the game, rebuilds it from its save file, and expects the table
    // and the history it had when the file was written.
    void ExpectResumedAsSaved(const Snapshot& table, const std::vector<std::string>& history) {
        manager_->EndGame();
        ASSERT_TRUE(Resume());
        EXPECT_TRUE(table == Take()) << "the rebuilt table differs from the saved one";
        EXPECT_EQ(history, History());
    }
};

// ---------------------------------------------------------------------------
// Undo and redo

TEST_F(GameScenarioTest, UndoPowerUpTakesARunningGameBackToTheHumansPreviousTurn) {
    Referee referee(*manager_);
    platform::LogCapture log;
    ASSERT_TRUE(Start(Setup("Normal")));
    // The table at each of the human's turn starts, by trick counter, up to
    // the first turn, past a round's first trick, before which hearts broke:
    // the undo must mend them too.
    std::map<int, Snapshot> turns;
    int undoTrick = -1;
    ASSERT_TRUE(engine().RunUntil(
        [&]() {
            const int trick = Game()->CurrentTrick();
            if (AtHumanTurnStart() && turns.count(trick) == 0) {
                turns[trick] = Take();
                const auto previous = turns.find(trick - 1);
                if (trick % 13 >= 2 && previous != turns.end() && !previous->second.heartsBroken &&
                    Game()->IsHeartsBroken()) {
                    undoTrick = trick;
                    return true;
                }
            }
            ActForHuman();
            return false;
        },
        20000));

    ASSERT_TRUE(Game()->CanUndoToLastUndoPoint());
    ASSERT_TRUE(Game()->UndoToLastUndoPoint());
    EXPECT_FALSE(Game()->GetStateMachine().SilentMode());
    EXPECT_TRUE(Stack().RedoStack().empty()) << "the turn start runs again as a new group";
    const std::size_t depth = Stack().UndoStack().size();
    Stack().Redo(*Game());
    EXPECT_EQ(Stack().UndoStack().size(), depth) << "nothing is left to redo";

    ASSERT_TRUE(engine().RunUntil([&]() { return AtHumanTurnStart(); }, 20));
    EXPECT_TRUE(turns.at(undoTrick - 1) == Take())
        << "hands, plays, won tricks, scores and hearts as at the previous turn";
    EXPECT_TRUE(Human().IsPlaying()) << "the human is asked to play that turn again";

    // The human decides the turn anew, and the history saved after it
    // rebuilds the game as it now stands.
    humanChoice_ = [](const std::vector<Card*>& choices) { return choices.back(); };
    ASSERT_TRUE(PlayToNextSave(500));
    const Snapshot afterUndo = Take();
    ASSERT_NO_FATAL_FAILURE(ExpectResumedAsSaved(afterUndo, History()));

    // The round goes on to its end, its undone tricks counted once.
    const std::size_t rounds = referee.Rounds().size();
    ASSERT_TRUE(PlayUntil([&]() { return referee.Rounds().size() > rounds; }, 5000));
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u);
    EXPECT_TRUE(referee.Faults().empty()) << Describe(referee.Faults());
    EXPECT_EQ(Game()->CurrentTrick(), 13 * Game()->CurrentRound());
}

// The developer screen's steps: seats idle, queue emptied, states silent,
// then one group at a time.
TEST_F(GameScenarioTest, HumanPlayUndoneAndRedoneGroupByGroupStandsAsPlayedAndTheGameGoesOn) {
    Referee referee(*manager_);
    platform::LogCapture log;
    // A human who sheds point cards when allowed, so that its play breaks
    // hearts and undoing it must mend them.
    humanChoice_ = [](const std::vector<Card*>& choices) {
        const auto point = std::find_if(choices.begin(), choices.end(), [](const Card* c) {
            return scenario::IsPointCard(c->CardID());
        });
        return point != choices.end() ? *point : choices.front();
    };
    bool humanBroke = false;
    platform::SubscriptionSet hub;
    hub += manager_->GetGameEvents().OnHeartsBroken.Add([&](int seat) { humanBroke = seat == 0; });
    // A deal in which the human is first to shed a heart; on most deals
    // another seat breaks hearts first every round.
    platform::Random::InitState(1);
    ASSERT_TRUE(Start(Setup("Normal")));
    std::optional<Snapshot> turnStart;
    scenario::SaveWatch watch;
    // Up to the frame in which that play is saved.
    ASSERT_TRUE(engine().RunUntil(
        [&]() {
            if (AtHumanTurnStart()) {
                turnStart = Take();
            }
            if (watch.Written() && humanBroke) {
                return true;
            }
            ActForHuman();
            return false;
        },
        10000));
    ASSERT_TRUE(turnStart);
    const Snapshot played = Take();
    const auto history = History();

    for (const auto& info : Game()->PlayerInfos()) {
        info->GetPlayerController()->Disable();
    }
    Game()->ClearActions();
    Game()->GetStateMachine().SetSilentMode(true);
    int undone = 0;
    bool reachedPlay = false;
    while (!reachedPlay && !Stack().UndoStack().empty()) {
        reachedPlay = Stack().UndoStack().back()->HasTag("save");
        Stack().Undo(*Game());
        ++undone;
    }
    ASSERT_TRUE(reachedPlay);
    EXPECT_TRUE(*turnStart == Take()) << "the card is back in the hand, the human to play";

    for (int i = 0; i < undone; ++i) {
        Stack().Redo(*Game());
    }
    EXPECT_TRUE(Stack().RedoStack().empty());
    EXPECT_TRUE(played == Take()) << "redone, the play stands as it was played";
    EXPECT_EQ(history, History());

    // What had not run when it was undone is queued again, so the game goes on.
    Game()->GetStateMachine().SetSilentMode(false);
    const std::size_t rounds = referee.Rounds().size();
    ASSERT_TRUE(PlayUntil([&]() { return referee.Rounds().size() > rounds; }, 5000));
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u);
    EXPECT_TRUE(referee.Faults().empty()) << Describe(referee.Faults());
    EXPECT_EQ(Game()->CurrentTrick(), 13 * static_cast<int>(referee.Rounds().size()));
}

// ---------------------------------------------------------------------------
// Golden Hand and Points Blocker, worked as the HUD and the round-end board
// work them.

// Always the same golden cards, in place of the title data's draw.
class FixedGoldenHand : public GoldenHandData {
public:
    std::vector<std::string> GetNewGoldenHandIDs() override {
        return {"2C", "3C", "4C", "5C", "6C", "7C", "2D", "3D", "4D", "5D", "2S", "3S", "4S"};
    }
};

TEST_F(GameScenarioTest, GoldenHandInARunningGameDealsTheGoldenCardsAndUndoesCleanly) {
    Referee referee(*manager_);
    platform::LogCapture log;
    UnlockGoldenHand();
    backend_->TitleData().GoldenHandData = std::make_shared<FixedGoldenHand>();
    const auto golden = Sorted(FixedGoldenHand().GetNewGoldenHandIDs());
    std::vector<SeatCardIDs> dealt;
    int used = 0;
    GameEvents& events = manager_->GetGameEvents();
    platform::SubscriptionSet hub;
    hub += events.OnCardsDealt.Add([&](const SeatCardIDs& hands) { dealt.push_back(hands); });
    hub += events.OnGoldenHandWasUsed.Add([&]() { ++used; });

    ASSERT_TRUE(Start(Setup("Normal")));
    // Round 2's pass: the computer seats have chosen, the human not yet.
    ASSERT_TRUE(engine().RunUntil(
        [&]() {
            if (Game()->CurrentRound() == 2 && Game()->IsPassActiveState() &&
                Game()->PassCardCommands().size() == 3 && Idle()) {
                return true;
            }
            ActForHuman();
            return false;
        },
        5000));
    ASSERT_TRUE(Game()->ShouldShowGoldenHandUI(false));
    auto& fan = *manager_->GetLevelInfo()->GetGoldenHandContainer();
    const TransitionFactory& factory = *Game()->GetTransitionFactory();
    const auto handsOf = [&]() {
        std::map<int, std::vector<std::string>> hands;
        for (int seat = 0; seat < SeatCount; ++seat) {
            hands[seat] = SortedIds(Pawn(seat).HandContainer());
        }
        return hands;
    };
    const auto before = handsOf();
    // Every seat's pass is one of the hand it holds.
    const auto passesFrom = [&](const std::map<int, std::vector<std::string>>& hands) {
        std::set<int> seats;
        for (const auto& pass : Game()->PassCardCommands()) {
            const auto& held = hands.at(pass->FromPlayerID());
            for (const auto& id : pass->CardIDs()) {
                if (!std::binary_search(held.begin(), held.end(), id)) {
                    return false;
                }
            }
            seats.insert(pass->FromPlayerID());
        }
        return seats == std::set<int>{1, 2, 3};
    };

    // The HUD fans the hand out, then queues the redeal.
    fan.PrepareToReceiveNormalHand();
    fan.AddCards(&HumanHand(), HumanHand().Cards(), factory.GetGoldenHandMoveInTransition());
    fan.PrepareToChangeHandToGold();
    const SeatCardIDs handsBefore = Game()->GetExistingPlayerHandStrings(fan);
    const SeatCardIDs handsAfter = Game()->GetPlayerHandStringsAfterGoldenHand();
    dealt.clear();
    Game()->AddCommandGroup(std::vector<std::shared_ptr<Command<HeartsGame>>>{
        std::make_shared<GoldenHandCommand>(handsBefore, handsAfter)});
    ASSERT_TRUE(engine().RunUntil([&]() { return Idle(); }, 10));

    EXPECT_EQ(SortedIds(&fan), golden) << "the fan holds exactly the golden cards";
    EXPECT_TRUE(HumanHand().Cards().empty());
    std::set<std::string> all(golden.begin(), golden.end());
    for (int seat = 1; seat < SeatCount; ++seat) {
        EXPECT_EQ(SortedIds(Pawn(seat).HandContainer()), Sorted(handsAfter.at(seat))) << seat;
        EXPECT_EQ(Pawn(seat).HandContainer()->Cards().size(), 13u) << seat;
        const auto ids = IdsIn(Pawn(seat).HandContainer());
        all.insert(ids.begin(), ids.end());
    }
    EXPECT_EQ(all.size(), 52u) << "all 52 cards are dealt";
    EXPECT_EQ(dealt, std::vector<SeatCardIDs>{handsAfter});
    EXPECT_EQ(used, 1);
    EXPECT_FALSE(Game()->ShouldShowGoldenHandUI(false)) << "once a round";

    // The cards come back to the hand, which passes again.
    HumanHand().AddCards(&fan, fan.Cards(), factory.GetGoldenHandMoveOutTransition());
    Human().SwitchToIdle();
    Human().SwitchToPass();
    auto after = handsOf();
    EXPECT_EQ(after.at(0), golden);
    EXPECT_TRUE(passesFrom(after)) << "the passes chosen for the old hands are void";

    Stack().Undo(*Game());
    EXPECT_EQ(handsOf(), before);
    EXPECT_TRUE(fan.Cards().empty());
    EXPECT_TRUE(manager_->GetLevelInfo()->DeckContainer()->Cards().empty());
    EXPECT_EQ(dealt.back(), handsBefore);
    EXPECT_TRUE(passesFrom(before)) << "every seat passes again from its old hand";
    EXPECT_TRUE(Human().IsPassing());

    // Redone, the golden cards go straight into the hand, without a second
    // announcement.
    Stack().Redo(*Game());
    EXPECT_EQ(handsOf(), after);
    EXPECT_TRUE(fan.Cards().empty());
    EXPECT_EQ(used, 1);
    EXPECT_TRUE(passesFrom(after));
    EXPECT_TRUE(Human().IsPassing());

    // The round goes on with the golden hand, and a save taken in it
    // replays the Golden Hand without announcing it.
    ASSERT_TRUE(PlayToNextSave(500));
    const Snapshot saved = Take();
    const auto history = History();
    ASSERT_NO_FATAL_FAILURE(ExpectResumedAsSaved(saved, history));
    EXPECT_EQ(used, 1);

    ASSERT_TRUE(PlayUntil([&]() { return referee.Rounds().size() == 2; }, 5000));
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u);
    EXPECT_TRUE(referee.Faults().empty()) << Describe(referee.Faults());
}

TEST_F(GameScenarioTest, PointsBlockerTakesTheRoundsPointsOffTheHumansScoreAndUndoesCleanly) {
    Referee referee(*manager_);
    platform::LogCapture log;
    answerRoundEnd_ = false;
    bool roundOver = false;
    std::vector<std::tuple<int, int, int>> scoreUpdates;
    struct Announcements {
        void OnScores(const void*, const GameEndEventArgs&) { ++count; }
        int count = 0;
    } announcements;
    GameEvents& events = manager_->GetGameEvents();
    platform::SubscriptionSet hub;
    hub += events.OnRoundOverCheck.Add([&](bool show) { roundOver = roundOver || show; });
    hub += events.OnPlayerGameScoreUpdated.Add(
        [&](int seat, int added, int total) { scoreUpdates.emplace_back(seat, added, total); });
    hub += NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
        &NotificationManager::GameEndScoresSetEvent(), &announcements, &Announcements::OnScores);

    ASSERT_TRUE(Start(Setup("Normal")));
    // The round-end board of the first round in which the human took points.
    for (;;) {
        ASSERT_TRUE(PlayUntil(
            [&]() { return (roundOver || manager_->LastGameCompleted()) && Idle(); }, 5000));
        roundOver = false;
        ASSERT_FALSE(referee.Rounds().back().gameEnd) << "the human never took a point";
        if (referee.Rounds().back().roundPoints[0] > 0) {
            break;
        }
        events.OnRoundEndContinue.Invoke();
    }
    const auto round = referee.Rounds().back();
    const int blocked = round.roundPoints[0];
    const std::vector<int> scores = round.gamePoints;
    std::vector<int> lowered = scores;
    lowered[0] -= blocked;
    scoreUpdates.clear();
    announcements.count = 0;

    Game()->AddCommandGroup(std::vector<std::shared_ptr<Command<HeartsGame>>>{
        std::make_shared<BlockPointsCommand>(blocked)});
    ASSERT_TRUE(engine().RunUntil([&]() { return Idle(); }, 10));
    EXPECT_EQ(Game()->GetPlayerGamePoints(), lowered) << "the score as before the round";
    EXPECT_EQ(scoreUpdates, (std::vector<std::tuple<int, int, int>>{{0, -blocked, lowered[0]}}));
    EXPECT_EQ(announcements.count, 0) << "the round's announcements stand";

    Stack().Undo(*Game());
    EXPECT_EQ(Game()->GetPlayerGamePoints(), scores);
    Stack().Redo(*Game());
    EXPECT_EQ(Game()->GetPlayerGamePoints(), lowered);
    EXPECT_EQ(scoreUpdates,
              (std::vector<std::tuple<int, int, int>>{
                  {0, -blocked, lowered[0]}, {0, blocked, scores[0]}, {0, -blocked, lowered[0]}}));

    // The board's continue: the lowered score carries into the next round and
    // into the save written there.
    answerRoundEnd_ = true;
    events.OnRoundEndContinue.Invoke();
    ASSERT_TRUE(PlayToNextSave(500));
    EXPECT_EQ(Game()->GetPlayerGamePoints(), lowered);
    const Snapshot saved = Take();
    ASSERT_NO_FATAL_FAILURE(ExpectResumedAsSaved(saved, History()));

    const std::size_t next = referee.Rounds().size();
    ASSERT_TRUE(PlayUntil([&]() { return referee.Rounds().size() > next; }, 5000));
    const auto& following = referee.Rounds().back();
    EXPECT_EQ(following.gamePoints[0], lowered[0] + following.roundPoints[0]);
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u);
    EXPECT_TRUE(referee.Faults().empty()) << Describe(referee.Faults());
}

// ---------------------------------------------------------------------------
// The tutorial games

struct TutorialPlay {
    int trick = 0;
    int seat = 0;
    std::string card;
};

class TutorialGameTest : public GameScenarioTest {
protected:
    void SetUp() override {
        GameScenarioTest::SetUp();
        GameEvents& events = manager_->GetGameEvents();
        hub_ += events.OnCardPlayed.Add([this](const PlayCardCommand& play, bool) {
            plays_.push_back({Game()->CurrentTrick(), play.PlayerID(), play.CardID()});
        });
        hub_ +=
            events.OnCardsDealt.Add([this](const SeatCardIDs& hands) { dealt_.push_back(hands); });
        hub_ += events.OnCardsPassed.Add([this](const PassCommand& pass) {
            std::map<int, std::vector<std::string>> byseat;
            for (const auto& p : pass.PassCardCommands()) {
                byseat[p->FromPlayerID()] = Sorted(p->CardIDs());
            }
            passes_[Game()->CurrentRound()] = byseat;
        });
        hub_ += events.OnTutorialMessage.Add(
            [this](const TutorialMessageData& m) { messages_.push_back(m.TutorialMessage); });
        hub_ += events.OnTutorialStartCheck.Add([this](bool show) { starts_.push_back(show); });
    }
    void TearDown() override {
        hub_.Clear();
        GameScenarioTest::TearDown();
    }

    // Every forced card of the script was played by its seat in its trick.
    void ExpectScriptPlayed(const TutorialHeartsRules::PlayTable& script) {
        for (const auto& [trick, seats] : script) {
            for (const auto& [seat, card] : seats) {
                if (!card) {
                    continue;
                }
                const auto it = std::find_if(plays_.begin(), plays_.end(), [&](const auto& p) {
                    return p.trick == trick && p.seat == seat;
                });
                ASSERT_NE(it, plays_.end()) << "trick " << trick << " seat " << seat;
                EXPECT_EQ(it->card, *card) << "trick " << trick << " seat " << seat;
            }
        }
    }

    // The tutorial texts in the order the game must raise them: the pass
    // state's in round 1, each play's row before and after it when the seat
    // is the row's trigger, and the clearing at each round end.
    std::vector<std::string> ExpectedMessages(const std::string& passMessage,
                                              const PlayHeartsState::MessageTable& before,
                                              const PlayHeartsState::MessageTable& after) const {
        std::vector<std::string> expected{passMessage};
        const auto row = [&](const PlayHeartsState::MessageTable& table, const TutorialPlay& p) {
            const auto it = table.find(p.trick);
            if (it != table.end() && it->second.PlayerIndexTrigger == p.seat) {
                expected.push_back(it->second.TutorialMessage);
            }
        };
        for (std::size_t i = 0; i < plays_.size(); ++i) {
            row(before, plays_[i]);
            row(after, plays_[i]);
            if (i % 52 == 51) {
                expected.push_back("");
            }
        }
        return expected;
    }

    std::vector<TutorialPlay> plays_;
    std::vector<SeatCardIDs> dealt_;
    std::map<int, std::map<int, std::vector<std::string>>> passes_;
    std::vector<std::string> messages_;
    std::vector<bool> starts_;
    platform::SubscriptionSet hub_;
};

TEST_F(TutorialGameTest, FirstTutorialGamePlaysItsScriptForOneRoundAndEnds) {
    Referee referee(*manager_);
    platform::LogCapture log;
    ASSERT_TRUE(Start(Setup("TutorialOne")));
    ASSERT_TRUE(PlayToEnd(5000));
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u);
    EXPECT_TRUE(referee.Faults().empty()) << Describe(referee.Faults());

    EXPECT_EQ(starts_, std::vector<bool>{true}) << "the intro is asked for once";
    EXPECT_EQ(dealt_, std::vector<SeatCardIDs>{DealHeartsState::TutorialHandSet(1)});
    EXPECT_TRUE(passes_.at(1).empty()) << "nobody passes in the first tutorial game";
    ASSERT_EQ(plays_.size(), 52u);
    ExpectScriptPlayed(TutorialHeartsRules::GameOnePlays());
    EXPECT_EQ(messages_, ExpectedMessages("Play a card, and make sure to match the suit.",
                                          PlayHeartsState::GameOneMessages(),
                                          PlayHeartsState::GameOneCongratsMessages()));

    ASSERT_EQ(referee.Rounds().size(), 1u);
    const auto& round = referee.Rounds().front();
    EXPECT_TRUE(round.gameEnd) << "the game ends after its one round";
    EXPECT_EQ(round.roundPoints[0], 0) << "as the last message says, the human took no points";
    EXPECT_EQ(round.placement, 0);
}

TEST_F(TutorialGameTest, SecondTutorialGamePlaysItsScriptedRoundsThenOnToItsEndScore) {
    Referee referee(*manager_);
    platform::LogCapture log;
    ASSERT_TRUE(Start(Setup("TutorialTwo")));
    ASSERT_TRUE(PlayToEnd(20000));
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u);
    EXPECT_TRUE(referee.Faults().empty()) << Describe(referee.Faults());

    EXPECT_TRUE(std::none_of(starts_.begin(), starts_.end(), [](bool show) { return show; }))
        << "only the first tutorial game has an intro";
    ASSERT_GE(dealt_.size(), 2u);
    EXPECT_EQ(dealt_[0], DealHeartsState::TutorialHandSet(2));
    EXPECT_EQ(dealt_[1], DealHeartsState::TutorialHandSet(3));
    // The scripted passes of the first two rounds, the human's included in
    // the first; the human passes freely in the second.
    for (const auto& [round, seats] : TutorialHeartsRules::GameTwoPasses()) {
        for (const auto& [seat, cards] : seats) {
            if (cards) {
                EXPECT_EQ(passes_.at(round).at(seat), Sorted(*cards))
                    << "round " << round << " seat " << seat;
            }
        }
    }
    ExpectScriptPlayed(TutorialHeartsRules::GameTwoPlays());
    EXPECT_EQ(messages_, ExpectedMessages("Rounds start by passing 3 cards.\nPass high cards.",
                                          PlayHeartsState::GameTwoMessages(),
                                          PlayHeartsState::GameTwoCongratsMessages()));

    const auto& rounds = referee.Rounds();
    ASSERT_GE(rounds.size(), 4u);
    EXPECT_TRUE(rounds.back().gameEnd);
    EXPECT_TRUE(std::any_of(rounds.back().gamePoints.begin(), rounds.back().gamePoints.end(),
                            [](int points) { return points >= 100; }));
    EXPECT_EQ(plays_.size(), 52u * rounds.size());
}

}  // namespace
}  // namespace hearts
