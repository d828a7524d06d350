// The flow commands on a bare game with the six states, and the flow states
// and the two games on the authored table, built by the game manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ai/ai_data.h"
#include "ai/ai_player_controller.h"
#include "ai/ai_registration.h"
#include "backend/backend_manager.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "foundation/notification_manager.h"
#include "game/auto_hearts_game.h"
#include "game/card.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/command_registry.h"
#include "game/flow_commands.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "game/game_registration.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/hearts_states.h"
#include "game/local_hearts_game.h"
#include "game/local_player_controller.h"
#include "game/player_info.h"
#include "game/player_pawn.h"
#include "game/scoring_commands.h"
#include "game/seat_registration.h"
#include "meta/powerup_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/io/storage.h"
#include "table/level_info.h"
#include "table/table_registration.h"
#include "table/transition_factory.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/game_setup.h"
#include "tests/support/temp_data_dir.h"

namespace hearts {
namespace {

using CommandPtr = std::shared_ptr<Command<HeartsGame>>;
using platform::LogCapture;
using platform::LogLevel;

// ---------------------------------------------------------------------------
// Flow commands on the six states, without a table.

class StatesOnlyGame : public HeartsGame {
public:
    // The states have to exist before a test asks for one by its id, and no table or manager is
    // there to create them.
    StatesOnlyGame() { CreateStates(); }
    // As the real games: the play UI shows only with the play state on top.
    bool ShouldShowPlayUI(bool redo) override { return !redo && IsPlayActiveState(); }
};

class FlowCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The game gets an empty record, an event hub and null for its other collaborators, so the
        // tests here may use just the commands that need no table.
        game_.Initialize(std::make_shared<HeartsDataModel>(), nullptr, {}, nullptr, nullptr,
                         &events_);
    }
    void TearDown() override { game_.Uninitialize(); }

    State* StateOf(eHeartsGameStates id) { return game_.GetState(id); }
    StateMachine& Machine() { return game_.GetStateMachine(); }

    // Declared before the game, which holds a pointer to it, so the hub is destroyed after the
    // game.
    GameEvents events_;
    StatesOnlyGame game_;
};

TEST_F(FlowCommandTest, PushPlayRaisesItsChecksWithThePlayStateAlreadyOnTop) {
    // Puts a trick state underneath, so that undoing the push has a state to fall back to.
    Machine().PushState(StateOf(eHeartsGameStates::Trick));
    game_.SetCurrentPlayerIndex(2);
    std::vector<std::tuple<bool, int>> checks;
    std::vector<std::string> order;
    auto hud = events_.OnHUDCheck.Add([&](bool, bool) { order.push_back("hud"); });
    auto play = events_.OnPlayStateCheck.Add([&](bool show, int seat) {
        order.push_back("play");
        checks.emplace_back(show, seat);
    });

    PushPlayCommand command;
    command.Do(game_, false);
    EXPECT_EQ(Machine().GetCurrentState(), StateOf(eHeartsGameStates::Play));
    command.Undo(game_);
    EXPECT_EQ(Machine().GetCurrentState(), StateOf(eHeartsGameStates::Trick));

    // Do and Undo each raise the HUD check first and the play check second. The play gate is true
    // only while the play state is on top, so the push answers true for seat 2 and the undo false.
    EXPECT_EQ(order, (std::vector<std::string>{"hud", "play", "hud", "play"}));
    // The undo asks the gates after the state step is reversed.
    EXPECT_EQ(checks, (std::vector<std::tuple<bool, int>>{{true, 2}, {false, 2}}));
}

TEST_F(FlowCommandTest, StateStepsUndoWithoutCallbacks) {
    int enables = 0;
    int exits = 0;
    auto onEnable = [&]() { ++enables; };
    auto onExit = [&]() { ++exits; };
    platform::SubscriptionSet subs;
    for (auto id : {eHeartsGameStates::Deal, eHeartsGameStates::Pass, eHeartsGameStates::Round}) {
        subs += StateOf(id)->OnEnabledEvent.Add(onEnable);
        subs += StateOf(id)->OnExitEvent.Add(onExit);
    }
    Machine().PushState(StateOf(eHeartsGameStates::Round));
    Machine().PushState(StateOf(eHeartsGameStates::Deal));
    // The two pushes above raised callbacks of their own, so the counters start again here, and
    // once more after the Do, to leave only what Undo raises.
    enables = exits = 0;

    AdvanceStateCommand advance(eHeartsGameStates::Deal, eHeartsGameStates::Pass);
    advance.Do(game_, false);
    EXPECT_EQ(Machine().GetCurrentState(), StateOf(eHeartsGameStates::Pass));
    enables = exits = 0;
    advance.Undo(game_);
    EXPECT_EQ(Machine().GetCurrentState(), StateOf(eHeartsGameStates::Deal));
    // Advancing swaps the top state for the next one and undoing swaps it back, so the stack stays
    // two deep with the round state underneath.
    EXPECT_EQ(Machine().States().size(), 2u);
    EXPECT_EQ(enables + exits, 0);

    // A pop undone while its state is still stacked changes nothing.
    PopStateCommand pop(eHeartsGameStates::Round);
    // This pop was never done, and the round state still lies under the deal state. Undo has to
    // notice that, or the same state would be on the stack twice.
    pop.Undo(game_);
    EXPECT_EQ(Machine().States().size(), 2u);
    EXPECT_EQ(Machine().GetCurrentState(), StateOf(eHeartsGameStates::Deal));
}

TEST_F(FlowCommandTest, AdvanceToRoundRecordsTheMoonFlagOnlyOnItsFirstRun) {
    // Gives each of the per-round values something to clear, so that the checks after the first
    // run cannot pass on defaults.
    game_.SetHasMoonBeenShot(true);
    game_.SetUndoCountThisRound(2);
    game_.SetGoldenHandUsedThisRound("Royal");
    AdvanceToRoundCommand first;
    first.Do(game_, false);
    // The same Do clears the game's moon flag, so the command must read the flag before it resets
    // it. Undo later relies on this record to put the flag back.
    EXPECT_TRUE(first.WasMoonShot());
    EXPECT_EQ(game_.CurrentRound(), 1);
    EXPECT_FALSE(game_.HasMoonBeenShot());
    EXPECT_EQ(game_.UndoCountThisRound(), 0);
    EXPECT_FALSE(game_.GoldenHandUsedThisRound().has_value());

    first.Undo(game_);
    EXPECT_EQ(game_.CurrentRound(), 0);
    EXPECT_TRUE(game_.HasMoonBeenShot());
    // Undoing the round step is also expected to leave hearts marked as broken, though the test
    // sets no such flag itself.
    EXPECT_TRUE(game_.IsHeartsBroken());

    // A loaded command keeps what it recorded, whatever the flag is now.
    game_.SetHasMoonBeenShot(false);
    // Run as a redo with the game's flag now false. Reading the flag again here would overwrite
    // the saved record and lose the moon shot when the step is undone later.
    first.Do(game_, true);
    EXPECT_TRUE(first.WasMoonShot());
}

TEST_F(FlowCommandTest, ChecksAnswerFalseOnRedo) {
    std::vector<bool> tutorial;
    std::vector<std::tuple<bool, int>> roundStart;
    auto a = events_.OnTutorialStartCheck.Add([&](bool show) { tutorial.push_back(show); });
    auto b = events_.OnRoundStartCheck.Add(
        [&](bool show, int round) { roundStart.emplace_back(show, round); });
    game_.SetCurrentRound(3);
    TutorialStartCommand tutorialStart;
    // The redo comes first and answers false, the plain run second and answers true, which gives
    // the order of the list expected below.
    tutorialStart.Do(game_, true);
    tutorialStart.Do(game_, false);
    RoundStartCommand start;
    start.Do(game_, true);
    // Undo raises the round-start check too, and with true, so the pair for round 3 reads false
    // for the redo and then true for the undo.
    start.Undo(game_);
    EXPECT_EQ(tutorial, (std::vector<bool>{false, true}));
    EXPECT_EQ(roundStart, (std::vector<std::tuple<bool, int>>{{false, 3}, {true, 3}}));
}

TEST(FlowCommandRecords, SaveAndReadBackWithTheirInnerCommands) {
    // The reader picks the class to build from the type name in the text, so the command types
    // have to be registered before anything is read back.
    RegisterGameCommands();
    RegisterFlowCommands();
    auto round = std::make_shared<AdvanceToRoundCommand>();
    StatesOnlyGame game;
    game.SetHasMoonBeenShot(true);
    // Run once with the moon flag set and then marked as executed, so that the record holds values
    // other than the defaults and a field lost on the way would show.
    round->Do(game, false);
    round->SetHasExecuted(true);
    auto group = std::make_shared<CommandGroup>(
        std::vector<CommandPtr>{
            round, std::make_shared<PushStateCommand>(eHeartsGameStates::Round),
            std::make_shared<PopStateCommand>(eHeartsGameStates::Trick),
            std::make_shared<AdvanceStateCommand>(eHeartsGameStates::Deal, eHeartsGameStates::Pass),
            std::make_shared<AdvanceToPassCommand>(), std::make_shared<AdvanceToTrickCommand>(),
            std::make_shared<PushPlayCommand>(), std::make_shared<RoundStartCommand>(),
            std::make_shared<DealStartCommand>(), std::make_shared<TutorialStartCommand>(),
            std::make_shared<PopStateCommand>(eHeartsGameStates::Play, 2.0f)},
        std::vector<std::string>{"save"});
    // The text is read back and written again further down. Equal texts show that no field
    // changed, including those the casts below do not look at.
    const auto text = JsonLogger::GetJsonString(group, true, true);
    auto read = JsonLogger::GetJsonObject<CommandGroup>(std::string_view(text), true);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Commands().size(), group->Commands().size());
    EXPECT_TRUE(read->HasTag("save"));
    EXPECT_EQ(JsonLogger::GetJsonString(read, true, true), text);

    const auto& commands = read->Commands();
    auto* push = dynamic_cast<PushStateCommand*>(commands[1].get());
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->PushState(), eHeartsGameStates::Round);
    auto* toPass = dynamic_cast<AdvanceToPassCommand*>(commands[4].get());
    ASSERT_NE(toPass, nullptr);
    // The pass step wraps a state step inside it, so this reaches into the nested record, which
    // has to be rebuilt together with the outer one.
    EXPECT_EQ(toPass->GetAdvanceStateCommand()->NextState(), eHeartsGameStates::Pass);
    auto* moon = dynamic_cast<AdvanceToRoundCommand*>(commands[0].get());
    ASSERT_NE(moon, nullptr);
    EXPECT_TRUE(moon->WasMoonShot());
    EXPECT_TRUE(moon->HasExecuted());
    EXPECT_FLOAT_EQ(commands[10]->Delay(), 2.0f);
    EXPECT_NE(text.find("\"PushState\": 1"), std::string::npos) << "states are saved as numbers";
}

TEST(FlowCommandRecords, ARecordTheGameCouldNotHaveWrittenIsRefused) {
    RegisterGameCommands();
    RegisterFlowCommands();
    // All three are well-formed text with known command types, so a refusal has to come from the
    // values: a state number beyond the six states, and two wrapped steps whose states do not
    // belong to the command around them.
    const std::string bad[] = {
        R"({"$type":"CommandGroup","Tags":null,"Commands":[{"$type":"PushStateCommand","HasExecuted":false,"Delay":0,"PushState":9}]})",
        R"({"$type":"CommandGroup","Tags":null,"Commands":[{"$type":"AdvanceToPassCommand","HasExecuted":false,"Delay":0,"AdvanceStateCommand":{"$type":"AdvanceStateCommand","HasExecuted":false,"Delay":0,"PreviousState":2,"NextState":5}}]})",
        R"({"$type":"CommandGroup","Tags":null,"Commands":[{"$type":"PushPlayCommand","HasExecuted":false,"Delay":0,"PushStateCommand":{"$type":"PushStateCommand","HasExecuted":false,"Delay":0,"PushState":0}}]})",
    };
    LogCapture log;
    for (const auto& text : bad) {
        EXPECT_FALSE(JsonLogger::GetJsonObject<CommandGroup>(std::string_view(text), true)) << text;
    }
}

TEST(TutorialDeals, EachHandSetDealsTheWholeDeckOnce) {
    // Indexed by set number minus one. The holder of the two of clubs leads when no cards are
    // passed, so this fixes who starts each tutorial.
    const int twoOfClubsSeat[] = {1, 2, 3};
    for (int set = 1; set <= 3; ++set) {
        const auto& hands = DealHeartsState::TutorialHandSet(set);
        // A set drops repeats, so 52 distinct ids out of four hands of 13 mean that no card is
        // missing and none is dealt twice.
        std::set<std::string> seen;
        ASSERT_EQ(hands.size(), 4u);
        for (const auto& [seat, ids] : hands) {
            EXPECT_EQ(ids.size(), 13u) << "set " << set << " seat " << seat;
            for (const auto& id : ids) {
                EXPECT_TRUE(IsStandardCardID(id)) << id;
                seen.insert(id);
                if (id == "2C") {
                    EXPECT_EQ(seat, twoOfClubsSeat[set - 1]) << "set " << set;
                }
            }
        }
        EXPECT_EQ(seen.size(), 52u) << "set " << set;
    }
}

TEST(AutoGameStatistics, PlacementsAndAveragesAccumulateOverGames) {
    // The statistics belong to the class and not to one game, so they are cleared before the test
    // and again after it to keep other tests' numbers apart.
    AutoHeartsGame::ResetStatistics();
    AutoHeartsGame::RecordResult(1, 0, {40, 101, 60, 70});
    AutoHeartsGame::RecordResult(2, 0, {20, 90, 110, 50});
    AutoHeartsGame::RecordResult(3, 2, {80, 30, 102, 60});
    const auto& results = AutoHeartsGame::Results();
    using Seats = AutoGameResults::Seats;
    EXPECT_EQ(results.TotalPlacements(), (Seats{2, 0, 1, 0}));
    // Whole-number division: two first places in three games give 200 / 3 = 66 and one third place
    // gives 33, so the shares need not add up to 100.
    EXPECT_EQ(results.TotalPlacementsPercentages(), (Seats{66, 0, 33, 0}));
    // Holds the scores of the latest game alone, while the totals below add up all three.
    EXPECT_EQ(results.Scores(), (Seats{80, 30, 102, 60}));
    EXPECT_EQ(results.TotalScores(), (Seats{140, 221, 272, 180}));
    // Rounded down as well: seat 0 has 40 + 20 + 80 = 140 points, and 140 / 3 gives 46.
    EXPECT_EQ(results.AverageScore(), (Seats{46, 73, 90, 60}));
    AutoHeartsGame::ResetStatistics();
}

// ---------------------------------------------------------------------------
// The states and games on the authored table.

class FlowTableTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const auto managers = test_support::StartTableManagers();
        backend_ = managers.backend;
        manager_ = managers.manager;
        subscriptions_ += Events().OnGameInitialized.Add(
            [](HeartsGame& game) { game.GetTransitionFactory()->SetSkipTransitions(true); });
        // Nobody presses the button on the round-start screen here, so the fixture answers it at
        // once, from inside the event that asks for it. Without the answer a round would not get
        // past its start.
        subscriptions_ += Events().OnRoundStartCheck.Add([this](bool show, int) {
            if (show && answerRoundStart_) {
                Events().OnRoundStartContinue.Invoke();
            }
        });
    }

    void TearDown() override {
        // The handlers sit on the manager's hub and hold pointers to this fixture, so they are
        // removed before the engine is torn down.
        subscriptions_.Clear();
        EngineTest::TearDown();
        AutoHeartsGame::ResetStatistics();
    }

    GameEvents& Events() { return manager_->GetGameEvents(); }
    HeartsGame& Game() { return *manager_->CurrentGame(); }
    // Reaches the pawn through the loaded table, so it may be called only once a game has been
    // started.
    PlayerPawn& Pawn(int seat) {
        return *manager_->GetLevelInfo()->Players()[static_cast<std::size_t>(seat)];
    }

    // An authored set-up with some of its values replaced.
    static std::shared_ptr<HeartsDataModel> Setup(const std::string& name,
                                                  const platform::json::Json& changes = {}) {
        return test_support::LoadGameSetup(name, changes);
    }

    // Requests the game and runs until the manager has built it.
    bool Start(const std::shared_ptr<HeartsDataModel>& model) {
        // A set-up that could not be loaded gives null. Returning false lets the caller's
        // assertion fail instead of requesting a game without a record.
        if (!model) {
            return false;
        }
        manager_->RequestGame(GameRequest(model));
        return engine().RunUntil([this]() { return manager_->CurrentGame() != nullptr; }, 10);
    }

    bool RunUntil(const std::function<bool()>& done, int frames = 2000) {
        return engine().RunUntil(done, frames);
    }

    void UnlockGoldenHand() {
        backend_->UserData().UnlockedPowerupsData->Unlocked().push_back(
            manager_->GoldenHandPowerUpData().PowerupID);
    }

    // Plays the human's first legal card when it is the human's turn.
    void PlayForHuman() {
        if (manager_->CurrentGame() == nullptr || !Game().IsPlayActiveState() ||
            Game().CurrentPlayerIndex() != 0) {
            return;
        }
        // A play already handed in for the current trick stays in this list while the turn is
        // still being finished. Returning here keeps a poll in each frame from playing a second
        // card in the same turn.
        for (const auto& play : Game().PlayCardCommands()) {
            if (play->PlayerID() == 0) {
                return;
            }
        }
        Hand& hand = *Pawn(0).HandContainer();
        // The tutorial scripts force some of the human's cards.
        Card* card = Game().Rules()->GetForcedCardToPlay(hand.Cards(), 0);
        const auto choices = Game().Rules()->GetValidChoices(hand.Cards());
        // A card forced by the tutorial script wins over the legal choices. With neither, nothing
        // is selected and the next poll tries again.
        if (card == nullptr && !choices.empty()) {
            card = choices.front();
        }
        if (card != nullptr) {
            // Goes in through the hand's selection event, so the player's controller handles the
            // card as it would a click.
            hand.OnCardsSelected().Invoke(std::vector<Card*>{card});
        }
    }

    // Selects three cards and presses the pass button, as the HUD would.
    void PassForHuman() {
        Hand& hand = *Pawn(0).HandContainer();
        // Takes the first three cards, so the hand must hold at least three. The selection has to
        // come before the button, which passes what is selected at that moment.
        hand.OnCardsSelected().Invoke(
            std::vector<Card*>(hand.Cards().begin(), hand.Cards().begin() + 3));
        LocalPlayerPassState::PassButtonClicked.Invoke();
    }

    // The human's hand follows deals and plays for as long as the table scene
    // lives, not only while a game runs.
    std::size_t TableListeners() const { return manager_->GetLevelInfo() != nullptr ? 2u : 0u; }

    // Adds up the listeners of the listed events, so that one number shows whether a game left any
    // behind. A new event has to be added to this sum by hand, or a listener left on it goes
    // unnoticed.
    static std::size_t HubListeners(const GameEvents& e) {
        return e.OnHeartsBroken.Count() + e.OnPlayerGameScoreUpdated.Count() +
               e.OnPlayerRoundScoreUpdated.Count() + e.OnPlayerRoundScoreReset.Count() +
               e.OnPlayStart.Count() + e.OnPassStateCheck.Count() + e.OnHUDCheck.Count() +
               e.OnPlayStateCheck.Count() + e.OnRoundOverCheck.Count() + e.OnGameOverCheck.Count() +
               e.OnTutorialStartCheck.Count() + e.OnRoundStartCheck.Count() +
               e.OnRoundStartContinue.Count() + e.OnRoundEndContinue.Count() +
               e.OnCardsDealt.Count() + e.OnCardsPassed.Count() + e.OnCardPlayed.Count() +
               e.OnShootTheMoon.Count() + e.OnGoldenHandWasUsed.Count() +
               e.OnTutorialMessage.Count() + e.OnContinueNonPassingRound.Count() +
               e.OnPlayerSwitchToPlay.Count();
    }

    // The intro popup closes once the game has asked for it.
    bool StartFirstTutorialRound() {
        if (!RunUntil(
                [&]() {
                    // Waits until the game state is active with nothing queued or pending, so the
                    // popup has been asked for by then. Closing it earlier could come before the
                    // game listens for the answer.
                    return Game().IsGameActiveState() && Game().QueuedActionCount() == 0 &&
                           !Game().HasPendingAction();
                },
                20)) {
            return false;
        }
        GameHeartsState::OnTutorialIntroAnimationEnd().Invoke();
        return true;
    }

    bool MidTrick() {
        int played = 0;
        for (int seat = 0; seat < SeatCount; ++seat) {
            // Counts the seats with a card on the table. One to three such seats mean an
            // unfinished trick, and the trick count adds that at least one trick has been
            // completed before it.
            played += Pawn(seat).PlayContainer()->Cards().empty() ? 0 : 1;
        }
        return played > 0 && played < SeatCount && Game().CurrentTrick() >= 1;
    }

    BackendManager* backend_ = nullptr;
    GameInstanceManager* manager_ = nullptr;
    bool answerRoundStart_ = true;
    platform::SubscriptionSet subscriptions_;
    test_support::TempDataDir dataDir_;
};

TEST_F(FlowTableTest, EndingAGameMidTrickLeavesNothingOnTheHubs) {
    const std::size_t hub = HubListeners(Events());
    const std::size_t roundEnd = NotificationManager::RoundEndEvent().ObserverCount();
    const std::size_t gameEnd = NotificationManager::GameEndEvent().ObserverCount();
    // The AI-only game would otherwise play through to its end within a frame.
    subscriptions_ += Events().OnGameInitialized.Add([](HeartsGame& game) {
        // The cast gives null for the single-player game, so just the simulation is slowed down.
        // The event used here is not part of the listener sum, so adding this handler leaves the
        // baseline as it was.
        if (auto* simulated = dynamic_cast<AutoHeartsGame*>(&game)) {
            simulated->SetStateUpdatesPerFrame(1);
        }
    });
    for (const char* setup : {"Normal", "Auto"}) {
        SCOPED_TRACE(setup);
        ASSERT_TRUE(Start(Setup(setup)));
        // The human passes three cards; it also plays when its turn comes.
        ASSERT_TRUE(RunUntil([&]() {
            // Three passes received means the computer seats are done and the human's is the one
            // missing.
            if (Game().IsPassActiveState() && Game().PassCardCommands().size() == 3) {
                PassForHuman();
            }
            PlayForHuman();
            return MidTrick();
        }));
        // Makes sure the running game did add listeners. Otherwise the equal counts after its end
        // would prove nothing.
        EXPECT_GT(HubListeners(Events()), hub + TableListeners());

        manager_->EndGame();
        EXPECT_EQ(manager_->CurrentGame(), nullptr);
        EXPECT_EQ(HubListeners(Events()), hub + TableListeners());
        EXPECT_EQ(NotificationManager::RoundEndEvent().ObserverCount(), roundEnd);
        EXPECT_EQ(NotificationManager::GameEndEvent().ObserverCount(), gameEnd);
        // The screens' answers now reach nothing of the ended game.
        Events().OnRoundEndContinue.Invoke();
        Events().OnContinueNonPassingRound.Invoke();
        // Gives any action still queued by the ended game the frames in which it would run and
        // touch what is gone.
        engine().RunFrames(3);
    }
}

TEST_F(FlowTableTest, FirstTutorialGameWaitsForTheIntroBeforeItsFirstRound) {
    std::vector<bool> tutorialChecks;
    subscriptions_ +=
        Events().OnTutorialStartCheck.Add([&](bool show) { tutorialChecks.push_back(show); });
    ASSERT_TRUE(Start(Setup("TutorialOne")));
    EXPECT_TRUE(manager_->IsActiveGameFirstGame());
    // Far more frames than the game needs to reach the popup, to show that it stays at round 0 and
    // asks once, however long the answer takes.
    engine().RunFrames(20);
    EXPECT_EQ(tutorialChecks, std::vector<bool>{true});
    EXPECT_EQ(Game().CurrentRound(), 0);
    EXPECT_TRUE(Game().IsGameActiveState());

    // The popup's end event, twice: one round starts.
    GameHeartsState::OnTutorialIntroAnimationEnd().Invoke();
    GameHeartsState::OnTutorialIntroAnimationEnd().Invoke();
    ASSERT_TRUE(
        RunUntil([&]() { return Game().IsTrickActiveState() || Game().IsPlayActiveState(); }));
    // Still round 1 after two end events. A second start would have taken the count to 2.
    EXPECT_EQ(Game().CurrentRound(), 1);
    // Hand set 1: the two of clubs is seat 1's, and with no passing seat 1 leads.
    EXPECT_EQ(Game().CurrentPlayerIndex(), 1);
}

TEST_F(FlowTableTest, HoldRoundWaitsForAConfirmationOnlyWithTheGoldenHandOffered) {
    // The locked case has to come first, because the unlock is written to the user's data and
    // stays there for the rest of the test.
    for (const bool unlocked : {false, true}) {
        SCOPED_TRACE(unlocked ? "Golden Hand unlocked" : "Golden Hand locked");
        if (unlocked) {
            UnlockGoldenHand();
        }
        ASSERT_TRUE(Start(Setup("Normal", {{"startingPassDirection", "None"}})));
        ASSERT_TRUE(RunUntil([&]() { return Game().IsPassActiveState(); }));
        if (unlocked) {
            // Ten idle frames with the offer open show that the game stays in the pass state until
            // the confirmation comes.
            engine().RunFrames(10);
            EXPECT_TRUE(Game().IsPassActiveState());
            EXPECT_TRUE(Game().ShouldShowGoldenHandUI(false));
            Events().OnContinueNonPassingRound.Invoke();
            // Confirming twice must count once. A second answer carried into the next state could
            // upset the leader or the card count checked below.
            Events().OnContinueNonPassingRound.Invoke();
        }
        // Checked as soon as the state is left, before any card is played.
        ASSERT_TRUE(RunUntil([&]() { return !Game().IsPassActiveState(); }, 10));
        // Nothing was passed, and the holder of the two of clubs leads.
        EXPECT_EQ(Game().CurrentPlayerIndex(), Game().GetRoundStartPlayerID());
        int cards = 0;
        for (int seat = 0; seat < SeatCount; ++seat) {
            cards += static_cast<int>(Pawn(seat).HandContainer()->Cards().size());
        }
        EXPECT_EQ(cards, 52);
        // Ended here so that the next pass of the loop waits for a new game and does not find this
        // one still running.
        manager_->EndGame();
    }
}

TEST_F(FlowTableTest, PassStateWaitsForEverySeatsValidPass) {
    ASSERT_TRUE(Start(Setup("Normal")));
    // The computer seats pass inside the pass check.
    ASSERT_TRUE(RunUntil([&]() { return Game().PassCardCommands().size() == 3; }));
    std::vector<std::string> notHeld;
    // Cards in seat 1's hand cannot also be in seat 0's, so a pass of three of them by seat 0
    // names cards that it does not hold.
    for (const Card* card : Pawn(1).HandContainer()->Cards()) {
        if (notHeld.size() < 3) {
            notHeld.push_back(card->CardID());
        }
    }
    {
        LogCapture log;
        Game().OnPassReceived(std::make_shared<PassCardCommand>(0, -1, notHeld));
        // The command was built with -1 as its second argument, yet the message still names seat
        // 1, the neighbour to the left in the first round.
        EXPECT_TRUE(log.Contains(LogLevel::Error, "i dont want that pass command, from: 0, to 1"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "card: " + notHeld[0]));
        // A seat that has passed cannot pass again, or the state would go on
        // without the human's pass.
        Game().OnPassReceived(
            std::make_shared<PassCardCommand>(1, -1, Game().PassCardCommands().front()->CardIDs()));
        EXPECT_TRUE(log.ContainsText("i dont want that pass command, from: 1"));
    }
    // Leaves time for a wrongly accepted pass to move the game on. Still being in the pass state
    // with three passes shows that both were turned away.
    engine().RunFrames(10);
    EXPECT_TRUE(Game().IsPassActiveState());
    EXPECT_EQ(Game().PassCardCommands().size(), 3u);

    PassForHuman();
    ASSERT_TRUE(RunUntil([&]() { return !Game().IsPassActiveState(); }));
    for (int seat = 0; seat < SeatCount; ++seat) {
        // Each seat gives three cards and gets three, so the hands are back at 13 as soon as the
        // pass state is left.
        EXPECT_EQ(Pawn(seat).HandContainer()->Cards().size(), 13u);
    }
    EXPECT_EQ(Game().CurrentPlayerIndex(), Game().GetRoundStartPlayerID());
}

TEST_F(FlowTableTest, FinishedTrickEndsBeforeItsCardsAreCollectedAndItsStatePopped) {
    ASSERT_TRUE(Start(Setup("Normal", {{"startingPassDirection", "None"}})));
    ASSERT_TRUE(RunUntil([&]() {
        PlayForHuman();
        // Trick 1 with the play state on top means that the first trick was collected and the next
        // one opened, so the groups looked for below are on the undo stack.
        return Game().CurrentTrick() == 1 && Game().IsPlayActiveState();
    }));
    const auto& stack = Game().GetCommandStack().UndoStack();
    // The second argument is a typed null pointer that is not read. It only tells the lambda which
    // command type to look for in a group of one.
    auto isSole = [](const auto& group, auto* probe) {
        return group->Commands().size() == 1 &&
               dynamic_cast<decltype(probe)>(group->Commands().front().get()) != nullptr;
    };
    auto end = std::find_if(stack.begin(), stack.end(), [&](const auto& group) {
        return isSole(group, static_cast<TrickEndCommand*>(nullptr));
    });
    ASSERT_NE(end, stack.end());
    // Checked before the following group is read, as the trick end could be the newest entry on
    // the stack.
    ASSERT_NE(end + 1, stack.end());
    const auto& collect = (*(end + 1))->Commands();
    // Collecting the cards and popping the trick state share one group, so they are undone
    // together, while the trick end before them is a step of its own.
    ASSERT_EQ(collect.size(), 2u);
    EXPECT_NE(dynamic_cast<TrickCollectCommand*>(collect[0].get()), nullptr);
    auto* pop = dynamic_cast<PopStateCommand*>(collect[1].get());
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->PopState(), eHeartsGameStates::Trick);
    // The winner of the first trick leads the second.
    const auto* trickEnd = static_cast<TrickEndCommand*>((*end)->Commands().front().get());
    EXPECT_EQ(Game().CurrentPlayerIndex(), trickEnd->TrickWinner());
}

TEST_F(FlowTableTest, UndoAtTheHumansTurnReturnsToTheHumansPreviousTurn) {
    ASSERT_TRUE(Start(Setup("Normal", {{"startingPassDirection", "None"}})));
    struct Table {
        std::vector<std::vector<std::string>> hands, plays;
        int player, trick;
        bool operator==(const Table&) const = default;
    };
    auto take = [&]() {
        Table t{{}, {}, Game().CurrentPlayerIndex(), Game().CurrentTrick()};
        for (int seat = 0; seat < SeatCount; ++seat) {
            std::vector<std::string> hand, play;
            for (const Card* c : Pawn(seat).HandContainer()->Cards())
                hand.push_back(c->CardID());
            for (const Card* c : Pawn(seat).PlayContainer()->Cards())
                play.push_back(c->CardID());
            // Hands are compared as sets of cards, since the order inside a hand may differ after
            // the undo. The cards on the table keep their order.
            std::sort(hand.begin(), hand.end());
            t.hands.push_back(hand);
            t.plays.push_back(play);
        }
        return t;
    };
    auto humanTurnIn = [&](int trick) {
        return Game().IsPlayActiveState() && Game().CurrentPlayerIndex() == 0 &&
               Game().CurrentTrick() == trick && Game().PlayCardCommands().empty();
    };
    ASSERT_TRUE(RunUntil([&]() {
        // Plays for the human in the first trick only, so the run stops at the human's turn in the
        // second with the choice still open. That table is the one the undo must bring back.
        if (Game().CurrentTrick() == 0) {
            PlayForHuman();
        }
        return humanTurnIn(1);
    }));
    const Table before = take();
    ASSERT_TRUE(RunUntil([&]() {
        // Tested before playing, so the run stops with the turn in trick 2 untouched. One undo
        // from there goes back to the turn in trick 1.
        if (humanTurnIn(2)) {
            return true;
        }
        PlayForHuman();
        return false;
    }));
    // Subscribed just before the undo, so the list holds the checks raised by the undo and by the
    // turn that starts again after it.
    std::vector<bool> playChecks;
    subscriptions_ += Events().OnPlayStateCheck.Add([&](bool show, int seat) {
        if (seat == 0) {
            playChecks.push_back(show);
        }
    });

    ASSERT_TRUE(Game().UndoToLastUndoPoint());
    // The steps taken back must not be kept for a redo, since the human may now choose another
    // card and the old steps would no longer fit.
    EXPECT_TRUE(Game().GetCommandStack().RedoStack().empty());
    ASSERT_TRUE(RunUntil([&]() { return humanTurnIn(1); }, 20));
    const Table after = take();
    EXPECT_EQ(after.player, before.player);
    EXPECT_EQ(after.trick, before.trick);
    EXPECT_EQ(after.hands, before.hands);
    EXPECT_EQ(after.plays, before.plays);
    // The turn's start ran as a first run: the human is asked to play again.
    ASSERT_FALSE(playChecks.empty());
    EXPECT_TRUE(playChecks.back());
}

TEST_F(FlowTableTest, FirstTutorialCongratulationHoldsThePlayStateAfterTheCardHasLanded) {
    ASSERT_TRUE(Start(Setup("TutorialOne")));
    // The fixture's handler turned the transitions off when the game was initialized, so they have
    // to be turned back on after the start.
    Game().GetTransitionFactory()->SetSkipTransitions(false);
    std::vector<std::string> messages;
    subscriptions_ += Events().OnTutorialMessage.Add(
        [&](const TutorialMessageData& m) { messages.push_back(m.TutorialMessage); });
    ASSERT_TRUE(StartFirstTutorialRound());
    // The human's own play state: the previous seat's pop has run too.
    ASSERT_TRUE(RunUntil([&]() {
        return Game().IsPlayActiveState() && Game().CurrentPlayerIndex() == 0 &&
               Game().QueuedActionCount() == 0 && !Game().HasPendingAction();
    }));
    ASSERT_EQ(Game().CurrentTrick(), 0);
    // Played once outside the polling below, so the run that follows only watches this one card.
    PlayForHuman();
    std::optional<double> landed;
    std::optional<double> popped;
    ASSERT_TRUE(RunUntil(
        [&]() {
            const bool played = !Pawn(0).PlayContainer()->Cards().empty();
            // The card counts as landed in the first frame where it is in the play container and
            // no transition is running. Having left the hand is not enough.
            if (played && !landed && !Game().IsInTransition()) {
                landed = platform::Time::GameTimeExact();
            }
            if (landed && !Game().IsPlayActiveState()) {
                popped = platform::Time::GameTimeExact();
            }
            return popped.has_value();
        },
        400));
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Great job! The highest club card took the pile."),
              messages.end());
    // The hold lasts two seconds of game time. Both moments are noted once a frame, and the pop
    // waits in the queue, so the measured gap may be a little shorter or somewhat longer.
    EXPECT_GE(*popped - *landed, 2.0 - 0.15);
    EXPECT_LE(*popped - *landed, 2.0 + 0.35);
}

TEST_F(FlowTableTest, SinglePlayerGatesFollowTheTableAndTheRound) {
    std::vector<std::tuple<int, int, int>> gameScores;
    subscriptions_ += Events().OnPlayerGameScoreUpdated.Add(
        [&](int seat, int added, int total) { gameScores.emplace_back(seat, added, total); });
    ASSERT_TRUE(Start(Setup("TutorialOne")));
    // A start score of 0 still goes out once per seat.
    EXPECT_EQ(gameScores,
              (std::vector<std::tuple<int, int, int>>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    ASSERT_TRUE(StartFirstTutorialRound());
    ASSERT_TRUE(
        RunUntil([&]() { return Game().IsTrickActiveState() || Game().IsPlayActiveState(); }));

    struct Case {
        int round, trick, seat;
        bool hud;
    };
    // In round 1 the HUD appears with the human's turn in trick 4 and then stays: seat 1 in trick
    // 4 is too early, seat 2 in trick 5 is not. From round 2 on it shows from the first trick.
    const Case cases[] = {
        {1, 4, 1, false}, {1, 4, 0, true}, {1, 3, 0, false}, {1, 5, 2, true}, {2, 0, 3, true}};
    for (const auto& c : cases) {
        // Sets the counters directly on the running game instead of playing up to each case, as
        // the gate looks at the current values.
        Game().SetCurrentRound(c.round);
        Game().SetCurrentTrick(c.trick);
        Game().SetCurrentPlayerIndex(c.seat);
        EXPECT_EQ(Game().ShouldShowHUDUI(false), c.hud)
            << "round " << c.round << " trick " << c.trick << " seat " << c.seat;
        // A redo answers false for each case, even where a first run would show the HUD.
        EXPECT_FALSE(Game().ShouldShowHUDUI(true));
    }
    EXPECT_FALSE(Game().ShouldShowPauseUI(false)) << "no pause in the first tutorial game";
}

TEST_F(FlowTableTest, GoldenHandIsOfferedOncePerRound) {
    UnlockGoldenHand();
    ASSERT_TRUE(Start(Setup("Normal")));
    ASSERT_TRUE(RunUntil([&]() { return Game().IsPassActiveState(); }));
    EXPECT_TRUE(Game().ShouldShowGoldenHandUI(false));
    EXPECT_FALSE(Game().ShouldShowGoldenHandUI(true));
    Events().OnGoldenHandWasUsed.Invoke();
    EXPECT_FALSE(Game().ShouldShowGoldenHandUI(false));
    // Posts a round end by hand, with all scores zero, to avoid playing thirteen tricks. The
    // notification alone has to make the offer available again.
    RoundEndEventArgs args({0, 0, 0, 0}, {0, 0, 0, 0});
    NotificationManager::PostEventNotification(&NotificationManager::RoundEndEvent(), this, &args);
    EXPECT_TRUE(Game().ShouldShowGoldenHandUI(false));
}

TEST_F(FlowTableTest, SimulationSeatsAreAllComputerSeatsAndNothingIsSaved) {
    // Marks seat 0 as human on purpose, to show that the simulation does not pick its controllers
    // by this flag.
    auto setup = Setup("Auto", {{"players",
                                 {{{"isHuman", true}, {"difficultyLevel", 1}},
                                  {{"isHuman", false}, {"difficultyLevel", 1}},
                                  {{"isHuman", false}, {"difficultyLevel", 1}},
                                  {{"isHuman", false}, {"difficultyLevel", 1}}}}});
    ASSERT_TRUE(Start(setup));
    for (const auto& info : Game().PlayerInfos()) {
        EXPECT_NE(dynamic_cast<AIPlayerController*>(info->GetPlayerController()), nullptr)
            << "seat " << info->ID();
    }
    // The record still says human although a computer controller plays the seat, so code that
    // needs to know who plays must not rely on the flag in this game.
    EXPECT_TRUE(Game().PlayerInfos()[0]->IsHuman());
    // After three tricks a game with a human player would have written its save, so a missing file
    // now means something.
    ASSERT_TRUE(RunUntil([&]() { return Game().CurrentTrick() >= 3; }));
    EXPECT_FALSE(platform::FileStore::Exists("hearts_save.txt"));
}

TEST_F(FlowTableTest, RequestedGameIsStampedAndResumedGameKeptAsSaved) {
    auto normal = Setup("Normal");
    ASSERT_TRUE(normal);
    manager_->RequestGame(GameRequest(normal));
    const auto& requested = manager_->LastRequestedGame()->HeartsDataModel();
    ASSERT_NE(requested, normal) << "the request's record is copied, never changed";
    const AIData& ai = *backend_->TitleData().AIData;
    const int difficulty = backend_->UserData().UserAIData->AIDifficulty();
    for (int seat = 0; seat < SeatCount; ++seat) {
        // A fresh request gets its levels from the title's table, looked up by the user's
        // difficulty and the seat, and not from the authored set-up.
        EXPECT_EQ(requested->Players()[static_cast<std::size_t>(seat)].DifficultyLevel(),
                  ai.GetAIForDifficultyLevel(difficulty, seat))
            << "seat " << seat;
    }

    // The values are picked to stand out from what a new request would be given, so any stamping
    // of a resumed game would show.
    auto saved = Setup("Normal", {{"gameEndScore", 55},
                                  {"locationID", "Harbour"},
                                  {"players",
                                   {{{"isHuman", true}, {"difficultyLevel", 9}},
                                    {{"isHuman", false}, {"difficultyLevel", 8}},
                                    {{"isHuman", false}, {"difficultyLevel", 7}},
                                    {{"isHuman", false}, {"difficultyLevel", 6}}}}});
    ASSERT_TRUE(saved);
    manager_->ResumeGame(GameRequest(saved));
    const auto& resumed = manager_->LastRequestedGame()->HeartsDataModel();
    EXPECT_EQ(resumed->GameEndScore(), 55);
    EXPECT_EQ(resumed->LocationID(), "Harbour");
    for (int seat = 0; seat < SeatCount; ++seat) {
        // The levels were saved as 9, 8, 7 and 6, so seat 0 must still have 9 and seat 3 must have
        // 6.
        EXPECT_EQ(resumed->Players()[static_cast<std::size_t>(seat)].DifficultyLevel(), 9 - seat);
    }
}

TEST_F(FlowTableTest, PowerupRecordsAreFoundByEitherId) {
    const PowerupData* golden = &manager_->GoldenHandPowerUpData();
    const PowerupData* blocker = &manager_->PointsBlockerPowerUpData();
    const PowerupData* undo = &manager_->UndoPowerUpData();
    const std::pair<std::string, const PowerupData*> cases[] = {
        {golden->PowerupID, golden},   {golden->PlayfabItemID, golden},
        {blocker->PowerupID, blocker}, {blocker->PlayfabItemID, blocker},
        {undo->PowerupID, undo},       {undo->PlayfabItemID, undo},
    };
    for (const auto& [text, expected] : cases) {
        // Compares addresses: both ids have to lead to the manager's own record and not to an
        // equal copy.
        EXPECT_EQ(manager_->GetPowerupData(text), expected) << text;
    }
    LogCapture log;
    // An id that matches no record gives null and an error in the log, so callers have to check
    // the result before they use it.
    EXPECT_EQ(manager_->GetPowerupData("Consumable.Nothing"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "poweridOrItemid passed in is not valid: Consumable.Nothing"));
}

}  // namespace
}  // namespace hearts
