// Whole games on the authored table, headless: the AI-only simulation to its
// end, a single-player game whose human seat is scripted, and a game saved
// after a human play and resumed from "hearts_save.txt".
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_data.h"
#include "ai/ai_registration.h"
#include "backend/backend_manager.h"
#include "engine_fixture.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "foundation/notification_manager.h"
#include "game/auto_hearts_game.h"
#include "game/card.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/game_events.h"
#include "game/game_registration.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/hearts_states.h"
#include "game/local_player_controller.h"
#include "game/player_info.h"
#include "game/player_pawn.h"
#include "game/seat_registration.h"
#include "meta/powerup_data.h"
#include "platform/application.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/storage.h"
#include "table/level_info.h"
#include "table/table_registration.h"
#include "table/transition_factory.h"
#include "temp_data_dir.h"

namespace hearts {
namespace {

// Plays whole games without a screen, stepping the engine frame by frame until a condition holds
// or a frame budget runs out. The fixture builds the back end and the game manager, and answers
// the round-start and round-end checks that would otherwise wait for a screen. A game begins with
// a request to the manager. In the tests with a human seat, ActForHuman is then called between
// frames to pass and play for seat 0. Results are read from the running game, the save file, the
// captured log and the static simulation statistics, so teardown resets those statistics for the
// next test.
constexpr const char* SaveFile = "hearts_save.txt";

// The manager and the back end as start-up leaves them, over the authored
// data, with the screens' answers given by the test.
class FullGameTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        // Rules objects are rebound to each game; start from fresh assets.
        platform::Resources::ClearCache();
        RegisterTableComponents();
        RegisterGameComponents();
        RegisterSeatComponents();
        RegisterAIComponents();

        // Both component pointers are plain observers: the components belong to the game objects
        // created here, and the fixture never deletes them.
        backend_ = &platform::GameObject::Create("BackendManager").AddComponent<BackendManager>();
        backend_->Initialize();
        AIData::LoadInto(backend_->TitleData());
        UserAIData::LoadInto(backend_->UserData());
        // A failed assertion here ends the set-up and keeps the test body from running, so no game
        // starts without AI data.
        ASSERT_TRUE(backend_->TitleData().AIData);
        // A fresh object gives UnlockGoldenHand something to write through.
        backend_->UserData().UnlockedPowerupsData = std::make_shared<UnlockedPowerupsData>();

        manager_ = &platform::GameObject::Create("GameInstanceManager")
                        .AddComponent<GameInstanceManager>();
        manager_->Initialize();
        GameEvents& events = manager_->GetGameEvents();
        // The flag is read when a game is initialised, not when the handler is added, so a test
        // can still change skipTransitions_ up to its request.
        subscriptions_ += events.OnGameInitialized.Add([this](HeartsGame& game) {
            game.GetTransitionFactory()->SetSkipTransitions(skipTransitions_);
        });
        // In place of the round banner and the round-end board.
        subscriptions_ += events.OnRoundStartCheck.Add([&events](bool show, int) {
            if (show) {
                events.OnRoundStartContinue.Invoke();
            }
        });
        // The check is also raised with show false; only a true value is answered, so closing the
        // board does not continue the round a second time.
        subscriptions_ += events.OnRoundOverCheck.Add([&events](bool show) {
            if (show) {
                events.OnRoundEndContinue.Invoke();
            }
        });
    }

    void TearDown() override {
        // The handlers capture this fixture and the manager's event hub, so they are dropped
        // before the base class takes the engine down.
        subscriptions_.Clear();
        EngineTest::TearDown();
        AutoHeartsGame::ResetStatistics();
    }

    // Returns a clone, so a game that changes its model leaves the loaded asset as it was. A
    // missing asset gives null, which each test asserts on before using the result.
    static std::shared_ptr<HeartsDataModel> Setup(const std::string& name) {
        auto asset = platform::Resources::Load<HeartsDataModelScriptableObject>(
            "Databases/GameSetups/" + name);
        return asset ? Cloner::Clone(*asset->Model()) : nullptr;
    }

    void UnlockGoldenHand() {
        backend_->UserData().UnlockedPowerupsData->Unlocked().push_back(
            manager_->GoldenHandPowerUpData().PowerupID);
    }

    HeartsGame* Game() const { return manager_->CurrentGame(); }
    // Seat 0 is the human's. The level info and the pawn are dereferenced unchecked, so call this
    // only while a game is running, as ActForHuman does after its null check.
    Hand& HumanHand() const { return *manager_->GetLevelInfo()->Players()[0]->HandContainer(); }

    // The human's seat as a player would use it: three cards to pass, then
    // the first legal card whenever it is the human's turn.
    void ActForHuman() {
        HeartsGame* game = Game();
        if (game == nullptr) {
            return;
        }
        // ActForHuman runs every frame, while a pass or turn can last several. A command from seat
        // 0 already in the list means the human has acted, and nothing is sent twice. The seat
        // comes through seatOf because pass commands name it FromPlayerID and play commands
        // PlayerID.
        const auto hasFromSeatZero = [](const auto& commands, auto seatOf) {
            return std::any_of(commands.begin(), commands.end(),
                               [&](const auto& c) { return seatOf(*c) == 0; });
        };
        // A round without passing fails PassThisRound, so no cards are selected for it.
        if (game->IsPassActiveState() && game->PassThisRound() &&
            !hasFromSeatZero(game->PassCardCommands(),
                             [](const auto& c) { return c.FromPlayerID(); })) {
            const auto& cards = HumanHand().Cards();
            // Needs at least three cards in the hand. The pointers are copied into a vector of
            // their own, so the selection does not depend on the hand staying unchanged. It goes
            // out before the button click that confirms it.
            HumanHand().OnCardsSelected().Invoke(
                std::vector<Card*>(cards.begin(), cards.begin() + 3));
            LocalPlayerPassState::PassButtonClicked.Invoke();
        }
        if (game->IsPlayActiveState() && game->CurrentPlayerIndex() == 0 &&
            !hasFromSeatZero(game->PlayCardCommands(),
                             [](const auto& c) { return c.PlayerID(); })) {
            const auto choices = game->Rules()->GetValidChoices(HumanHand().Cards());
            // With no legal card yet, nothing is sent and the next frame tries again; front() on
            // an empty list would be undefined.
            if (!choices.empty()) {
                HumanHand().OnCardsSelected().Invoke(std::vector<Card*>{choices.front()});
            }
        }
    }

    // Frames until the running game has posted its end, acting for the human.
    bool PlayToEnd(int maxFrames) {
        // The human acts before the end is tested, once per check. The game must still exist when
        // it has completed: a finished single-player game stays current until EndGame is called.
        return engine().RunUntil(
            [this]() {
                ActForHuman();
                return Game() != nullptr && manager_->LastGameCompleted();
            },
            maxFrames);
    }

    // Every listener a game adds to the long-lived hub must go with it.
    static std::size_t HubListeners(const GameEvents& e) {
        // The total includes the fixture's own round-start and round-over handlers, so it is
        // meaningful only against a count taken before the game was requested.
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

    // What a resumed game must reproduce.
    struct Snapshot {
        // Card ids by seat, sorted within each container, so two tables match even if the same
        // cards lie in a different order.
        std::map<int, std::vector<std::string>> hands, plays, tricks;
        std::vector<int> roundScores, gameScores;
        std::vector<int> states;
        int currentPlayer = -1, round = -1, trick = -1;
        bool heartsBroken = false, dealt = false;
        PassDirection direction = PassDirection::None;

        // Compares every field in turn. A field added here joins the comparison by itself, but
        // says nothing until Take fills it.
        bool operator==(const Snapshot&) const = default;
    };

    static std::vector<std::string> SortedIds(const CardContainer* container) {
        std::vector<std::string> ids;
        for (const Card* card : container->Cards()) {
            ids.push_back(card->CardID());
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Reads the current game without a null check, so a game must be running.
    Snapshot Take() const {
        HeartsGame& game = *Game();
        Snapshot s;
        for (int seat = 0; seat < SeatCount; ++seat) {
            const PlayerPawn* pawn = game.GetLevelInfo()->Players()[static_cast<std::size_t>(seat)];
            s.hands[seat] = SortedIds(pawn->HandContainer());
            s.plays[seat] = SortedIds(pawn->PlayContainer());
            s.tricks[seat] = SortedIds(pawn->TricksContainer());
        }
        s.roundScores = game.GetPlayerRoundPoints();
        s.gameScores = game.GetPlayerGamePoints();
        s.currentPlayer = game.CurrentPlayerIndex();
        s.round = game.CurrentRound();
        s.trick = game.CurrentTrick();
        s.heartsBroken = game.IsHeartsBroken();
        s.dealt = game.HasDealt();
        s.direction = game.CurrentPassDirection();
        // States of different games are different objects; compare by id.
        for (State* state : game.GetStateMachine().States()) {
            // Looks each active state up among the game's own states and records its enum number.
            // The order of States() is kept, so the same states in another order make the
            // snapshots differ.
            for (int id = 0; id < static_cast<int>(eHeartsGameStates::qty); ++id) {
                if (game.GetState(static_cast<eHeartsGameStates>(id)) == state) {
                    s.states.push_back(id);
                }
            }
        }
        return s;
    }

    // Declared first, so it is built before the fixture's other members and destroyed after them.
    test_support::TempDataDir dataDir_;
    BackendManager* backend_ = nullptr;
    GameInstanceManager* manager_ = nullptr;
    bool skipTransitions_ = true;
    platform::SubscriptionSet subscriptions_;
};

TEST_F(FullGameTest, AIOnlyGamePlaysToItsEndAndLeavesNothingBehind) {
    // With the Golden Hand unlocked a hold round would wait for the HUD's
    // continue; the simulation has no HUD and must go on by itself.
    UnlockGoldenHand();
    auto setup = Setup("Auto");
    ASSERT_TRUE(setup);
    // The three baselines are taken after set-up and before the request, so whatever the game adds
    // and fails to remove shows as a difference at the end.
    const std::size_t baseListeners = HubListeners(manager_->GetGameEvents());
    const std::size_t baseRoundEnd = NotificationManager::RoundEndEvent().ObserverCount();
    const std::size_t baseGameEnd = NotificationManager::GameEndEvent().ObserverCount();

    platform::LogCapture log;
    manager_->RequestGame(GameRequest(setup));
    // Without this flag, a frame before the game exists would look the same as one after it has
    // gone, and the wait could end at once.
    bool sawGame = false;
    const bool ended = engine().RunUntil(
        [&]() {
            sawGame = sawGame || Game() != nullptr;
            return sawGame && Game() == nullptr;
        },
        20000);
    ASSERT_TRUE(ended) << "the simulated game did not end";

    EXPECT_EQ(AutoHeartsGame::GameCount(), 1);
    const auto& results = AutoHeartsGame::Results();
    int placed = 0;
    for (int count : results.TotalPlacements()) {
        placed += count;
    }
    // One game adds one placement to the counts, whichever place it was.
    EXPECT_EQ(placed, 1);
    EXPECT_TRUE(std::any_of(results.Scores().begin(), results.Scores().end(),
                            [](int score) { return score >= 100; }));
    // Totals equal the last game's scores only because the statistics started empty and exactly
    // one game was played.
    EXPECT_EQ(results.TotalScores(), results.Scores());
    EXPECT_FALSE(platform::FileStore::Exists(SaveFile)) << "the simulation never saves";
    EXPECT_EQ(HubListeners(manager_->GetGameEvents()), baseListeners);
    EXPECT_EQ(NotificationManager::RoundEndEvent().ObserverCount(), baseRoundEnd);
    EXPECT_EQ(NotificationManager::GameEndEvent().ObserverCount(), baseGameEnd);
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u)
        << "no refused command, no bad choice";
}

TEST_F(FullGameTest, SinglePlayerGameWithTransitionsPlaysToItsEndWithinAFrameBudget) {
    // Must come before the request, since the flag is read as the game initialises.
    skipTransitions_ = false;
    auto setup = Setup("Normal");
    ASSERT_TRUE(setup);
    platform::LogCapture log;
    manager_->RequestGame(GameRequest(setup));
    ASSERT_TRUE(PlayToEnd(60000)) << "the game did not end within the frame budget";
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u);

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
    std::optional<Snapshot> atSave;
    int saves = 0;
    const bool reached = engine().RunUntil(
        [&]() {
            ActForHuman();
            // Read straight after the human acts, so a newly written file is paired with the table
            // of the same frame, before another step moves the game on.
            auto text = platform::FileStore::ReadText(SaveFile);
            // The first text differs from the empty optional and counts as a save. After that only
            // changed contents count, so an unchanged file is not counted again each frame.
            if (text && text != lastSave) {
                lastSave = text;
                atSave = Take();
                ++saves;
            }
            // The snapshot must itself come from round 2; otherwise the last save of round 1 could
            // satisfy the wait. Thirteen plays in the first round and three in the second make the
            // sixteen saves expected below.
            return Game() != nullptr && Game()->CurrentRound() == 2 &&
                   Game()->CurrentTrick() >= 16 && text && atSave && atSave->round == 2;
        },
        20000);
    ASSERT_TRUE(reached);
    EXPECT_GE(saves, 16) << "one save after every human play";

    // Leaving an unfinished game keeps its file; the next start resumes it.
    manager_->EndGame();
    ASSERT_TRUE(platform::FileStore::Exists(SaveFile));
    auto saved = HeartsDataModel::Read(SaveFile);
    ASSERT_TRUE(saved);
    manager_->ResumeGame(GameRequest(saved));
    // The game is not expected at once: it has ten frames to appear after the request.
    ASSERT_TRUE(engine().RunUntil([&]() { return Game() != nullptr; }, 10));

    // Taken before ActForHuman runs again, since a further human play would move the table past
    // the saved point.
    EXPECT_TRUE(*atSave == Take()) << "the replay rebuilds the table as saved";
    // The replay is over: silent mode is off and no command is left on the redo stack.
    EXPECT_FALSE(Game()->GetStateMachine().SilentMode());
    EXPECT_TRUE(Game()->GetCommandStack().RedoStack().empty());

    // And the resumed game plays on to its end.
    ASSERT_TRUE(PlayToEnd(40000));
}

}  // namespace
}  // namespace hearts
