#pragma once
// The running game: seats, the 52 cards by id, the rules, the command stack,
// the action queue that paces every command behind card moves and registered
// animations, the state machine of the six flow states, and the counters and
// flags of the game. LocalHeartsGame and AutoHeartsGame build the states and
// seats and start or replay the game.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/state_machine.h"
#include "game/card_index.h"
#include "game/command.h"
#include "game/game_types.h"
#include "platform/core/event.h"
#include "platform/engine/object.h"

namespace platform {
class GameObject;
}  // namespace platform

namespace hearts {

class AIReasoningSystem;
class AIRewardSystem;
class Card;
class CardContainer;
class CardData;
class GameEvents;
class GlobalKnowledge;
class HeartsDataModel;
class HeartsRules;
class HeartsState;
class LevelInfo;
class PassCardCommand;
class PlayCardCommand;
class PlayerInfo;
class TransitionFactory;

struct ActionItem {
    std::function<void()> Action;
    float Delay = 0.0f;
};

class HeartsGame {
public:
    static constexpr const char* SaveTag = "save";
    static constexpr const char* undoTag = "undo_point";
    static constexpr const char* gameSaveFilename = "hearts_save.txt";
    static constexpr int HumanPlayerIndex = 0;

    // A bare game (no states, no seats) serves tests of the queue and the
    // queries; the playable games derive from it.
    HeartsGame();
    virtual ~HeartsGame();
    HeartsGame(const HeartsGame&) = delete;
    HeartsGame& operator=(const HeartsGame&) = delete;

    // ---- lifecycle ----
    // The part every game shares; subclasses call it first, then build their
    // states and seats and start or replay the game.
    virtual void Initialize(std::shared_ptr<HeartsDataModel> model, LevelInfo* levelInfo,
                            std::vector<Card*> cards,
                            std::shared_ptr<TransitionFactory> transitionFactory,
                            std::shared_ptr<HeartsRules> rules, GameEvents* gameEvents);
    // Ends the game: seats uninitialised, hub handlers removed, every state
    // popped (so each drops its own subscriptions) and every queued action
    // dropped. Nothing of an ended game runs afterwards.
    virtual void Uninitialize();
    bool IsInitialized() const { return initialized_; }
    bool IsEnded() const { return ended_; }

    // ---- per-frame update and actions ----
    virtual void Update(float deltaTime);
    virtual void AddAction(std::function<void()> action, bool runImmediately, float delay);
    void AddAction(const std::shared_ptr<CommandGroup>& group,
                   const std::shared_ptr<Command<HeartsGame>>& command, bool runImmediately,
                   float delay);
    // Whether AddAction runs every action the moment it is added; command
    // groups then run their commands themselves (see command.h).
    virtual bool RunsActionsAtOnce() const { return false; }
    // Counts one action run at once outside AddAction: false, counting
    // nothing, once the game has ended.
    bool StartActionAtOnce();
    void ClearActions();
    // Runs every queued action now, in order, including any an action queues.
    void RunQueuedActions();
    void AddAnimation(const std::string& animationID);
    void RemoveAnimation(const std::string& animationID);
    bool IsPlayingAnimation() const { return !animationList_.empty(); }
    bool IsInTransition() const;
    std::size_t QueuedActionCount() const { return actionQueue_.size(); }
    bool HasPendingAction() const { return delayedAction_.has_value(); }
    // Actions run since the game was made, queued or immediate.
    std::uint64_t ActionsRun() const { return actionsRun_; }

    // ---- command groups ----
    void AddCommandGroup(std::shared_ptr<CommandGroup> group);
    void AddCommandGroup(std::vector<std::shared_ptr<Command<HeartsGame>>> commands);
    void AddCommandGroup(std::vector<std::string> tags,
                         std::vector<std::shared_ptr<Command<HeartsGame>>> commands);
    virtual void SaveCommands();
    // Takes the game back to the start of the human's previous turn, plays
    // that turn's start again and saves. False, with nothing undone, when the
    // undo stack holds no "undo_point" group below its top.
    bool UndoToLastUndoPoint();
    bool CanUndoToLastUndoPoint() const;

    // ---- UI gates: the base answers !redo ----
    virtual bool ShouldShowPassUI(bool redo) { return !redo; }
    virtual bool ShouldShowHUDUI(bool redo) { return !redo; }
    virtual bool ShouldShowPauseUI(bool redo) { return !redo; }
    virtual bool ShouldShowPlayUI(bool redo) { return !redo; }
    virtual bool ShouldShowRoundOverUI(bool redo) { return !redo; }
    virtual bool ShouldShowGameOverUI(bool redo) { return !redo; }
    virtual bool ShouldShowTutorialStartUI(bool redo) { return !redo; }
    virtual bool ShouldShowRoundStartUI(bool redo) { return !redo; }
    virtual bool ShouldShowGoldenHandUI(bool redo) { return !redo; }

    // Whether a round without passing waits for the player's continue: in a
    // normal game with the Golden Hand unlocked, where the HUD offers it.
    virtual bool HoldRoundNeedsConfirmation() const;
    // Whether the player's account has the Golden Hand power-up.
    static bool IsGoldenHandUnlocked();

    // ---- seat commands ----
    void OnPassReceived(std::shared_ptr<PassCardCommand> command);
    void OnPlayReceived(std::shared_ptr<PlayCardCommand> command);
    void SendPassCardCommand(std::shared_ptr<PassCardCommand> command);
    void SendPlayCardCommand(std::shared_ptr<PlayCardCommand> command);

    // ---- queries ----
    PlayerInfo* GetHumanPlayerInfo() const;
    PlayerInfo* GetPlayerInfoByID(int id) const;
    bool IsPlayersTurn() const { return currentPlayerIndex_ == HumanPlayerIndex; }
    int GetPassPlayerID(int playerID) const;
    bool PassThisRound() const { return passDirection_ != PassDirection::None; }
    void IncrementPassDirection();
    void DecrementPassDirection();
    HeartsState* GetState(eHeartsGameStates state) const;
    bool IsGameActiveState() const;
    bool IsRoundActiveState() const;
    bool IsDealActiveState() const;
    bool IsPassActiveState() const;
    bool IsTrickActiveState() const;
    bool IsPlayActiveState() const;
    int GetPlayerIDWithCard(const CardData* card) const;
    int GetRoundStartPlayerID() const;
    Card* LeadCard(int currentPlayerID) const;
    int LeadPlayerID(int currentPlayerID) const;
    int GetTrickWinner() const;
    bool IsFirstTrick() const;
    std::vector<int> GetPlayerRoundPoints() const;
    std::vector<int> GetPlayerGamePoints() const;
    std::vector<int> GetPlayerTotalPoints() const;
    static int GetPlacement(int playerID, const std::vector<int>& scores);
    bool IsShootTheMoonPossible() const;
    bool AnyPlayerAtShootTheMoonScore() const;
    bool AreHandsEmpty() const;
    bool IsGameOver() const;
    // The tutorial games, told by the set-up's id.
    bool IsFirstGame() const;
    bool IsSecondGame() const;
    bool IsTutorialGame() const { return IsFirstGame() || IsSecondGame(); }
    std::map<int, std::vector<std::string>> GetExistingPlayerHandStrings(
        const CardContainer& humanHandContainer) const;
    std::map<int, std::vector<std::string>> GetPlayerHandStringsAfterGoldenHand();
    void OnLocationXPChanged(int currentXP, int changedAmount, int requiredXPToNextLevel);

    // ---- properties ----
    LevelInfo* GetLevelInfo() const { return levelInfo_; }
    const std::vector<std::shared_ptr<PlayerInfo>>& PlayerInfos() const { return playerInfos_; }
    HeartsDataModel* Model() const { return model_.get(); }
    const std::shared_ptr<HeartsDataModel>& ModelPtr() const { return model_; }
    CommandStack& GetCommandStack() { return commandStack_; }
    const std::vector<Card*>& Cards() const { return cards_; }
    const std::map<std::string, Card*>& Deck() const { return deck_; }
    Card* CardByID(const std::string& id) const;
    std::vector<std::shared_ptr<PassCardCommand>>& PassCardCommands() { return passCardCommands_; }
    std::vector<std::shared_ptr<PlayCardCommand>>& PlayCardCommands() { return playCardCommands_; }
    StateMachine& GetStateMachine() { return stateMachine_; }
    TransitionFactory* GetTransitionFactory() const { return transitionFactory_.get(); }
    HeartsRules* Rules() const { return rules_.get(); }
    GameEvents* Events() const { return gameEvents_; }
    GlobalKnowledge* Knowledge() const { return globalKnowledge_.get(); }
    PassDirection CurrentPassDirection() const { return passDirection_; }
    float GameStartTime() const { return gameStartTime_; }

    bool HasDealt() const { return hasDealt_; }
    void SetHasDealt(bool v) { hasDealt_ = v; }
    int CurrentPlayerIndex() const { return currentPlayerIndex_; }
    void SetCurrentPlayerIndex(int v) { currentPlayerIndex_ = v; }
    int CurrentRound() const { return currentRound_; }
    void SetCurrentRound(int v) { currentRound_ = v; }
    int CurrentTrick() const { return currentTrick_; }
    void SetCurrentTrick(int v) { currentTrick_ = v; }
    bool IsHeartsBroken() const { return isHeartsBroken_; }
    void SetIsHeartsBroken(bool v) { isHeartsBroken_ = v; }
    bool HasMoonBeenShot() const { return hasMoonBeenShot_; }
    void SetHasMoonBeenShot(bool v) { hasMoonBeenShot_ = v; }
    const std::optional<std::string>& GoldenHandUsedThisRound() const {
        return goldenHandUsedThisRound_;
    }
    void SetGoldenHandUsedThisRound(std::optional<std::string> v) {
        goldenHandUsedThisRound_ = std::move(v);
    }
    int UndoCountThisRound() const { return undoCountThisRound_; }
    void SetUndoCountThisRound(int v) { undoCountThisRound_ = v; }
    bool PointsBlockerUsedThisRound() const { return pointsBlockerUsedThisRound_; }
    void SetPointsBlockerUsedThisRound(bool v) { pointsBlockerUsedThisRound_ = v; }
    int SPEarnedThisRound() const { return spEarnedThisRound_; }
    void SetSPEarnedThisRound(int v) { spEarnedThisRound_ = v; }
    int SPEarnedThisGame() const { return spEarnedThisGame_; }

protected:
    // Builds the six flow states and enters them under their ids.
    void CreateStates();
    // Runs `action` unless the game has ended.
    void RunAction(const std::function<void()>& action);
    // Instantiates the seat's controller template, binds the controller to
    // this game and the seat's pawn, routes its commands to the intakes and
    // adds the seat's record. Null (logged) when the template has no
    // PlayerController. The controller objects go with the game.
    PlayerInfo* AddSeat(int seat, const char* controllerTemplate, bool isHuman,
                        std::shared_ptr<AIReasoningSystem> reasoningSystem,
                        std::shared_ptr<AIRewardSystem> rewardSystem);

    // Filled by the subclasses.
    std::vector<std::shared_ptr<PlayerInfo>> playerInfos_;
    std::map<eHeartsGameStates, std::shared_ptr<HeartsState>> heartsGameStates_;
    HeartsState* gameHeartsState_ = nullptr;
    HeartsState* roundHeartsState_ = nullptr;
    HeartsState* dealHeartsState_ = nullptr;
    HeartsState* passHeartsState_ = nullptr;
    HeartsState* trickHeartsState_ = nullptr;
    HeartsState* playHeartsState_ = nullptr;

private:
    // The seat that led the trick the current seat plays to, or -1.
    int LeadSeat(int currentPlayerID) const;
    LevelInfo* levelInfo_ = nullptr;
    std::shared_ptr<HeartsDataModel> model_;
    CommandStack commandStack_;
    std::vector<Card*> cards_;
    std::map<std::string, Card*> deck_;
    // The same cards for lookups by id, which every command and seat makes.
    CardIndex cardsByID_;
    std::shared_ptr<HeartsRules> rules_;
    std::shared_ptr<TransitionFactory> transitionFactory_;
    GameEvents* gameEvents_ = nullptr;
    StateMachine stateMachine_;
    std::vector<std::shared_ptr<PassCardCommand>> passCardCommands_;
    std::vector<std::shared_ptr<PlayCardCommand>> playCardCommands_;
    bool hasDealt_ = false;
    int currentPlayerIndex_ = -1;
    int currentRound_ = 0;
    int currentTrick_ = 0;
    bool isHeartsBroken_ = false;
    bool hasMoonBeenShot_ = false;
    PassDirection passDirection_ = PassDirection::Left;
    float gameStartTime_ = 0.0f;
    std::optional<std::string> goldenHandUsedThisRound_;
    int undoCountThisRound_ = 0;
    bool pointsBlockerUsedThisRound_ = false;
    int spEarnedThisRound_ = 0;
    int spEarnedThisGame_ = 0;
    std::deque<ActionItem> actionQueue_;
    std::optional<ActionItem> delayedAction_;
    float actionDelayTimer_ = 0.0f;
    std::uint64_t actionsRun_ = 0;
    std::vector<std::string> animationList_;
    // Scratch lists of GetTrickWinner, kept for their storage.
    mutable std::vector<Card*> trickScratch_;
    mutable std::vector<int> trickSeatsScratch_;
    std::shared_ptr<GlobalKnowledge> globalKnowledge_;
    platform::SubscriptionSet subscriptions_;
    platform::SubscriptionSet seatSubscriptions_;
    std::vector<platform::WeakRef<platform::GameObject>> controllerObjects_;
    bool initialized_ = false;
    bool ended_ = false;
};

}  // namespace hearts
