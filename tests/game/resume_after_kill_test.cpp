// The app killed after a power-up or on the game-end screen, before the human
// plays another card, and started again from the save file it left: the game
// rebuilt from that file stands where the player left it, with nothing spent
// lost and nothing granted twice.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/powerup_commands.h"
#include "meta/player_records.h"
#include "platform/io/storage.h"
#include "table/golden_hand_container.h"
#include "tests/support/backend_flow_fixture.h"
#include "tests/support/game_scenario_fixture.h"

namespace hearts {
namespace {

using scenario::SaveFile;
using scenario::Sorted;
using scenario::SortedIds;

// Always the same golden cards, in place of the title data's draw.
class KilledGameGoldenHand : public GoldenHandData {
public:
    std::vector<std::string> GetNewGoldenHandIDs() override {
        return {"2C", "3C", "4C", "5C", "6C", "7C", "2D", "3D", "4D", "5D", "2S", "3S", "4S"};
    }
};

// A kill leaves the save file as it was last written. Ending the game stands
// in for the process going away (a finished game's file, which ending
// deletes, is put back as the kill left it); the next start rebuilds the
// game from the file.
template <class Base>
class KilledAppTest : public Base {
protected:
    bool KillAndResume() {
        const std::optional<std::string> left = platform::FileStore::ReadText(SaveFile);
        if (!left) {
            ADD_FAILURE() << "no save file was left";
            return false;
        }
        this->manager_->EndGame();
        if (!platform::FileStore::WriteText(SaveFile, *left)) {
            return false;
        }
        return this->Resume() && this->engine().RunUntil([this]() { return Idle(); }, 50);
    }

    bool Idle() const {
        return this->Game()->QueuedActionCount() == 0 && !this->Game()->HasPendingAction();
    }

    // Frames until `done`, acting for the human after each look, so that a
    // turn's start is seen before the human plays.
    bool RunActing(const std::function<bool()>& done, int maxFrames) {
        return this->engine().RunUntil(
            [&]() {
                if (done()) {
                    return true;
                }
                this->ActForHuman();
                return false;
            },
            maxFrames);
    }

    std::map<int, std::vector<std::string>> Hands() const {
        std::map<int, std::vector<std::string>> hands;
        for (int seat = 0; seat < SeatCount; ++seat) {
            hands[seat] = SortedIds(this->Pawn(seat).HandContainer());
        }
        return hands;
    }
};

using PowerUpResumeTest = KilledAppTest<scenario::GameScenarioTest>;

TEST_F(PowerUpResumeTest, AGoldenHandIsKeptByTheSave) {
    platform::LogCapture log;
    UnlockGoldenHand();
    backend_->TitleData().GoldenHandData = std::make_shared<KilledGameGoldenHand>();
    const auto golden = Sorted(KilledGameGoldenHand().GetNewGoldenHandIDs());
    ASSERT_TRUE(Start(Setup("Normal")));
    // Round 2's pass, after the human has played a whole round (the last
    // save is its last card).
    ASSERT_TRUE(RunActing(
        [&]() {
            return Game()->CurrentRound() == 2 && Game()->IsPassActiveState() &&
                   Game()->PassCardCommands().size() == 3 && Idle();
        },
        5000));
    ASSERT_TRUE(Game()->ShouldShowGoldenHandUI(false));

    // The HUD fans the hand out and queues the redeal; the app dies during
    // the fan's animation, before the cards return to the hand.
    auto& fan = *manager_->GetLevelInfo()->GetGoldenHandContainer();
    fan.PrepareToReceiveNormalHand();
    fan.AddCards(&HumanHand(), HumanHand().Cards(),
                 Game()->GetTransitionFactory()->GetGoldenHandMoveInTransition());
    fan.PrepareToChangeHandToGold();
    const SeatCardIDs before = Game()->GetExistingPlayerHandStrings(fan);
    const SeatCardIDs after = Game()->GetPlayerHandStringsAfterGoldenHand();
    Game()->AddCommandGroup(std::vector<std::shared_ptr<Command<HeartsGame>>>{
        std::make_shared<GoldenHandCommand>(before, after)});
    ASSERT_TRUE(engine().RunUntil([&]() { return Idle(); }, 10));
    ASSERT_EQ(SortedIds(&fan), golden);
    const std::vector<int> scores = Game()->GetPlayerGamePoints();

    ASSERT_TRUE(KillAndResume());
    const auto hands = Hands();
    EXPECT_EQ(hands.at(0), golden) << "the golden hand, not the hand it replaced";
    for (int seat = 1; seat < SeatCount; ++seat) {
        EXPECT_EQ(hands.at(seat), Sorted(after.at(seat))) << "seat " << seat;
    }
    EXPECT_EQ(Game()->CurrentRound(), 2);
    EXPECT_TRUE(Game()->IsPassActiveState());
    EXPECT_EQ(Game()->GetPlayerGamePoints(), scores);
    EXPECT_FALSE(Game()->ShouldShowGoldenHandUI(false)) << "once a round, resumed or not";
    // Every seat passes once from its new hand, and the round goes on.
    ASSERT_TRUE(PlayUntil([&]() { return Game()->IsPlayActiveState(); }, 500));
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u);
}

TEST_F(PowerUpResumeTest, APointsBlockerIsKeptByTheSave) {
    answerRoundEnd_ = false;
    bool roundOver = false;
    platform::SubscriptionSet hub;
    hub += manager_->GetGameEvents().OnRoundOverCheck.Add(
        [&](bool show) { roundOver = roundOver || show; });
    ASSERT_TRUE(Start(Setup("Normal", {{"gameEndScore", 1000}})));
    // The round-end board of the first round in which the human took points.
    int blocked = 0;
    int before = Game()->GetPlayerGamePoints()[0];
    while (blocked == 0) {
        roundOver = false;
        ASSERT_TRUE(PlayUntil([&]() { return roundOver && Idle(); }, 5000));
        blocked = Game()->GetPlayerGamePoints()[0] - before;
        before += blocked;
        if (blocked == 0) {
            manager_->GetGameEvents().OnRoundEndContinue.Invoke();
        }
    }
    std::vector<int> lowered = Game()->GetPlayerGamePoints();
    lowered[0] -= blocked;
    // The board notes the use as it queues the command.
    Game()->SetPointsBlockerUsedThisRound(true);
    Game()->AddCommandGroup(std::vector<std::shared_ptr<Command<HeartsGame>>>{
        std::make_shared<BlockPointsCommand>(blocked)});
    ASSERT_TRUE(engine().RunUntil([&]() { return Idle(); }, 10));
    ASSERT_EQ(Game()->GetPlayerGamePoints(), lowered);

    roundOver = false;
    ASSERT_TRUE(KillAndResume());
    EXPECT_EQ(Game()->GetPlayerGamePoints(), lowered) << "the blocked points stay off";
    EXPECT_TRUE(roundOver) << "the round-end board is shown again";
    EXPECT_TRUE(Game()->PointsBlockerUsedThisRound()) << "once a round, resumed or not";
    EXPECT_EQ(Hands(),
              (std::map<int, std::vector<std::string>>{{0, {}}, {1, {}}, {2, {}}, {3, {}}}));
}

TEST_F(PowerUpResumeTest, AnUndoIsKeptByTheSave) {
    ASSERT_TRUE(Start(Setup("Normal")));
    // The table at each of the human's turn starts, up to a turn after which
    // the human has played at least once more.
    std::map<int, Snapshot> turns;
    ASSERT_TRUE(RunActing(
        [&]() {
            if (!AtHumanTurnStart()) {
                return false;
            }
            turns.emplace(Game()->CurrentTrick(), Take());
            return Game()->CurrentTrick() >= 3;
        },
        5000));
    const int trick = Game()->CurrentTrick();
    ASSERT_TRUE(Game()->UndoToLastUndoPoint());
    ASSERT_TRUE(engine().RunUntil([&]() { return AtHumanTurnStart(); }, 20));
    const Snapshot undone = Take();
    ASSERT_TRUE(turns.at(trick - 1) == undone) << "the undo went back one turn";

    ASSERT_TRUE(KillAndResume());
    ASSERT_TRUE(engine().RunUntil([&]() { return AtHumanTurnStart(); }, 20));
    EXPECT_TRUE(undone == Take()) << "hands, plays, scores and turn as after the undo";
}

// ---------------------------------------------------------------------------
// The game's end, with the listeners of the back end and the records.

class GameEndResumeTest : public KilledAppTest<test_support::BackendFlowTest> {};

TEST_F(GameEndResumeTest, AGameEndIsAnnouncedOncePerGame) {
    ASSERT_TRUE(StartBackend());
    auto& user = backend_->UserData();
    ASSERT_TRUE(user.UserAIData && user.RecentGamesData);
    struct Count {
        void On(const void*, const GameEndEventArgs&) { ++ends; }
        int ends = 0;
    } count;
    platform::SubscriptionSet hub;
    hub += NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
        &NotificationManager::GameEndEvent(), &count, &Count::On);
    bool gameOverShown = false;
    hub += manager_->GetGameEvents().OnGameOverCheck.Add(
        [&](bool show) { gameOverShown = gameOverShown || show; });

    // One round ends the game.
    ASSERT_TRUE(Start(Setup("Normal", {{"gameEndScore", 1}})));
    const std::size_t recent = user.RecentGamesData->RecentGames().size();
    ASSERT_TRUE(PlayToEnd(5000));
    ASSERT_TRUE(engine().RunUntil([&]() { return Idle(); }, 50));
    ASSERT_EQ(count.ends, 1);
    ASSERT_TRUE(gameOverShown);
    const int difficulty = user.UserAIData->AIDifficulty();
    const std::vector<int> scores = Game()->GetPlayerGamePoints();
    ASSERT_EQ(user.RecentGamesData->RecentGames().size(), recent + 1);

    // Killed on the game-end screen, and started again.
    gameOverShown = false;
    ASSERT_TRUE(KillAndResume());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(count.ends, 1) << "the game's end is not announced again";
    EXPECT_EQ(user.UserAIData->AIDifficulty(), difficulty) << "one difficulty step a game";
    EXPECT_EQ(user.RecentGamesData->RecentGames().size(), recent + 1) << "the game counted once";
    EXPECT_TRUE(gameOverShown) << "the game-end screen is shown again";
    EXPECT_TRUE(manager_->LastGameCompleted());
    EXPECT_EQ(Game()->GetPlayerGamePoints(), scores);

    // Leaving the screen deletes the file: the next start goes to the lobby.
    manager_->EndGame();
    EXPECT_FALSE(platform::FileStore::Exists(SaveFile));
}

}  // namespace
}  // namespace hearts
