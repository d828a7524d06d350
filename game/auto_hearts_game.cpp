#include "game/auto_hearts_game.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "ai/ai_data.h"
#include "ai/knowledge.h"
#include "backend/backend_manager.h"
#include "foundation/game_instance_manager.h"
#include "foundation/notification_manager.h"
#include "game/flow_commands.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "game/hearts_data_model.h"
#include "table/card_container.h"
#include "table/level_info.h"

namespace hearts {
namespace {

constexpr const char* AutoAIControllerTemplate = "Controllers/AIPlayerController";

}  // namespace

AutoHeartsGame::~AutoHeartsGame() {
    if (IsInitialized()) {
        AutoHeartsGame::Uninitialize();
    }
}

AutoGameResults& AutoHeartsGame::Results() {
    static AutoGameResults results;
    return results;
}

AutoHeartsGame::KeptSeats& AutoHeartsGame::Kept() {
    static KeptSeats kept;
    return kept;
}

void AutoHeartsGame::ResetStatistics() {
    gameCount_ = 0;
    Results() = AutoGameResults{};
    Kept() = KeptSeats{};
}

void AutoHeartsGame::Initialize(std::shared_ptr<HeartsDataModel> model, LevelInfo* levelInfo,
                                std::vector<Card*> cards,
                                std::shared_ptr<TransitionFactory> transitionFactory,
                                std::shared_ptr<HeartsRules> rules, GameEvents* gameEvents) {
    HeartsGame::Initialize(std::move(model), levelInfo, std::move(cards),
                           std::move(transitionFactory), std::move(rules), gameEvents);
    CreateStates();
    ++gameCount_;
    if (gameCount_ > totalGamesToSim) {
        // Nothing of this game may stay subscribed to the long-lived hub.
        HeartsGame::Uninitialize();
        throw std::runtime_error("SIM FINISHED");
    }
    BuildSeats();
    Knowledge()->Initialize(PlayerInfos());
    if (auto* events = Events()) {
        roundStart_ = events->OnRoundStartCheck.Add(this, &AutoHeartsGame::OnRoundStart);
    }
    roundEndObserver_ = NotificationManager::RegisterObserverToEvent<RoundEndEventArgs>(
        &NotificationManager::RoundEndEvent(), this, &AutoHeartsGame::OnRoundEnd);
    gameEndObserver_ = NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
        &NotificationManager::GameEndEvent(), this, &AutoHeartsGame::OnGameEnd);
    // A simulated game never replays: saved commands in the set-up are ignored.
    AddCommandGroup(std::vector<std::shared_ptr<Command<HeartsGame>>>{
        std::make_shared<PushStateCommand>(eHeartsGameStates::Game)});
}

void AutoHeartsGame::BuildSeats() {
    AIData* aiData = nullptr;
    if (auto* backend = BackendManager::Instance()) {
        aiData = backend->TitleData().AIData.get();
    }
    const auto& players = Model()->Players();
    auto& kept = Kept();
    for (int seat = 0; seat < static_cast<int>(players.size()); ++seat) {
        const char* variant = seat == 0 ? SeatZeroVariant : OtherSeatsVariant;
        std::shared_ptr<AIReasoningSystem> reasoning;
        std::shared_ptr<AIRewardSystem> reward;
        if (aiData != nullptr) {
            // The seat's systems of the last game, when the data still builds
            // the same ones: a simulated game changes nothing in them that a
            // new game does not set again.
            if (seat < static_cast<int>(kept.size())) {
                KeptSeat& mine = kept[static_cast<std::size_t>(seat)];
                if (mine.Data != aiData) {
                    mine = KeptSeat{};
                }
                mine.Data = aiData;
                mine.Reasoning =
                    aiData->ReuseAIReasoningSystem(mine.Reasoning, SimulatedAIID, variant);
                mine.Reward = aiData->ReuseAIRewardSystem(mine.Reward, SimulatedAIID, variant);
                reasoning = mine.Reasoning;
                reward = mine.Reward;
            } else {
                reasoning = aiData->GetAIReasoningSystem(SimulatedAIID, variant);
                reward = aiData->GetAIRewardSystem(SimulatedAIID, variant);
            }
        }
        // Every seat is a computer seat here, whatever the set-up says.
        AddSeat(seat, AutoAIControllerTemplate, players[static_cast<std::size_t>(seat)].IsHuman(),
                std::move(reasoning), std::move(reward));
    }
}

void AutoHeartsGame::Uninitialize() {
    if (!IsInitialized() || IsEnded()) {
        return;
    }
    HeartsGame::Uninitialize();
    roundStart_.Reset();
    roundEndObserver_.Reset();
    gameEndObserver_.Reset();
}

void AutoHeartsGame::AddAction(std::function<void()> action, bool runImmediately, float delay) {
    (void)runImmediately;
    HeartsGame::AddAction(std::move(action), true, delay);
}

void AutoHeartsGame::Update(float deltaTime) {
    // Nothing here waits on a frame: actions run as they are added and the
    // seats answer inside the checks that ask them, so each state update
    // that runs something leaves the next step ready at once. Updating
    // again until an update runs nothing plays the game at the pace of its
    // state updates without spending a frame on each; it stops where the
    // game waits for something outside it (the return to the lobby).
    HeartsGame::Update(deltaTime);
    for (int i = 1; i < stateUpdatesPerFrame_ && !IsEnded() && !finished_; ++i) {
        const std::uint64_t before = ActionsRun();
        HeartsGame::Update(0.0f);
        if (ActionsRun() == before) {
            break;
        }
    }
}

// ---- gates ----

bool AutoHeartsGame::ShouldShowPassUI(bool redo) {
    return !redo && !IsFirstGame() && IsPassActiveState() && PassThisRound();
}

bool AutoHeartsGame::ShouldShowHUDUI(bool redo) {
    return !redo && !IsFirstGame() &&
           (IsPlayActiveState() || IsTrickActiveState() || IsPassActiveState()) && !AreHandsEmpty();
}

bool AutoHeartsGame::ShouldShowPauseUI(bool redo) {
    return !redo && !IsFirstGame() &&
           (IsPlayActiveState() || IsTrickActiveState() || IsPassActiveState());
}

bool AutoHeartsGame::ShouldShowPlayUI(bool redo) {
    return !redo && IsPlayActiveState();
}

bool AutoHeartsGame::ShouldShowRoundOverUI(bool redo) {
    (void)redo;
    return false;
}

bool AutoHeartsGame::ShouldShowGameOverUI(bool redo) {
    (void)redo;
    return false;
}

bool AutoHeartsGame::ShouldShowTutorialStartUI(bool redo) {
    return !redo && IsFirstGame() && CurrentRound() == 0;
}

bool AutoHeartsGame::ShouldShowRoundStartUI(bool redo) {
    return !redo && IsRoundActiveState() && AreHandsEmpty() && !HasDealt();
}

bool AutoHeartsGame::ShouldShowGoldenHandUI(bool redo) {
    (void)redo;
    return false;
}

// ---- in place of the screens ----

void AutoHeartsGame::OnRoundStart(bool shouldShowRoundStartUI, int round) {
    (void)round;
    if (!shouldShowRoundStartUI || IsEnded()) {
        return;
    }
    if (LevelInfo* levelInfo = GetLevelInfo();
        levelInfo != nullptr && levelInfo->DeckContainer() != nullptr) {
        levelInfo->DeckContainer()->GetGameObject().SetActive(true);
    }
    if (auto* events = Events(); events != nullptr && events->OnRoundStartContinue.HasListeners()) {
        events->OnRoundStartContinue.Invoke();
    }
}

void AutoHeartsGame::OnRoundEnd(const void* sender, const RoundEndEventArgs& args) {
    (void)sender;
    (void)args;
    if (IsEnded()) {
        return;
    }
    if (auto* events = Events(); events != nullptr && events->OnRoundEndContinue.HasListeners()) {
        events->OnRoundEndContinue.Invoke();
    }
}

void AutoHeartsGame::RecordResult(int gameCount, int placement,
                                  const std::vector<int>& gamePoints) {
    auto& results = Results();
    auto placements = results.TotalPlacements();
    if (placement >= 0 && placement < SeatCount) {
        ++placements[static_cast<std::size_t>(placement)];
    }
    results.SetTotalPlacements(placements);

    AutoGameResults::Seats scores{};
    auto totals = results.TotalScores();
    for (std::size_t seat = 0; seat < scores.size() && seat < gamePoints.size(); ++seat) {
        scores[seat] = gamePoints[seat];
        totals[seat] += gamePoints[seat];
    }
    results.SetScores(scores);
    results.SetTotalScores(totals);

    const int count = gameCount > 0 ? gameCount : 1;
    AutoGameResults::Seats averages{};
    AutoGameResults::Seats percentages{};
    for (std::size_t i = 0; i < averages.size(); ++i) {
        averages[i] = totals[i] / count;
        // Whole numbers throughout, cut toward zero, so 2 of 3 is 66.
        percentages[i] = placements[i] * 100 / count;
    }
    results.SetAverageScore(averages);
    results.SetTotalPlacementsPercentages(percentages);
}

void AutoHeartsGame::OnGameEnd(const void* sender, const GameEndEventArgs& args) {
    (void)sender;
    if (IsEnded() || finished_) {
        return;
    }
    finished_ = true;
    RecordResult(gameCount_, args.Placement, args.GamePoints);
    // The return to the lobby ends this game, on a later frame.
    if (auto* manager = GameInstanceManager::Instance()) {
        manager->RequestSceneChange(GameInstanceManager::LobbySceneName);
    }
}

}  // namespace hearts
