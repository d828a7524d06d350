/*
 * Runs one Hearts table from set-up to teardown. Initialize stores the table, rules and cards, and
 * AddSeat reads that table, so it comes second. Seats send pass and play commands through events,
 * and the accepted ones wait in two lists. Changes to the game go as command groups onto an undo
 * stack, which can queue actions. Update then either moves that queue along or updates the state
 * machine, never both in one frame. Most queries read the cards straight from the seats'
 * containers, and once ended_ is set no action, group or seat command is taken.
 */
#include "game/hearts_game.h"

#include <algorithm>
#include <utility>

#include "ai/knowledge.h"
#include "backend/backend_manager.h"
#include "foundation/composite_format.h"
#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "game/card.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/game_events.h"
#include "game/hearts_data_model.h"
#include "game/hearts_rules.h"
#include "game/hearts_states.h"
#include "game/player_controller.h"
#include "game/player_info.h"
#include "game/player_pawn.h"
#include "meta/powerup_data.h"
#include "platform/core/random.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/time.h"
#include "platform/io/log.h"
#include "table/card_container.h"
#include "table/level_info.h"
#include "table/transition_factory.h"

namespace hearts {

using platform::Log;

HeartsGame::HeartsGame() : globalKnowledge_(std::make_shared<GlobalKnowledge>(*this)) {}

HeartsGame::~HeartsGame() = default;

// Takes over the model, cards, factory and rules, while levelInfo and gameEvents stay raw pointers
// that must outlive their use here. The event lambdas hold a raw pointer to globalKnowledge_,
// which this game owns; Uninitialize clears the subscriptions. Null model, level, events or
// factory only skip their own step.
void HeartsGame::Initialize(std::shared_ptr<HeartsDataModel> model, LevelInfo* levelInfo,
                            std::vector<Card*> cards,
                            std::shared_ptr<TransitionFactory> transitionFactory,
                            std::shared_ptr<HeartsRules> rules, GameEvents* gameEvents) {
    model_ = std::move(model);
    levelInfo_ = levelInfo;
    cards_ = std::move(cards);
    transitionFactory_ = std::move(transitionFactory);
    rules_ = std::move(rules);
    gameEvents_ = gameEvents;
    initialized_ = true;

    if (gameEvents_ != nullptr) {
        GlobalKnowledge* knowledge = globalKnowledge_.get();
        subscriptions_ += gameEvents_->OnCardsDealt.Add(
            [knowledge](const SeatCardIDs& hands) { knowledge->OnCardsDealt(hands); });
        subscriptions_ += gameEvents_->OnCardsPassed.Add(
            [knowledge](const PassCommand& pass) { knowledge->OnCardsPassed(pass); });
        subscriptions_ += gameEvents_->OnCardPlayed.Add(
            [knowledge](const PlayCardCommand& play, bool brokeHearts) {
                knowledge->OnCardPlayed(play, brokeHearts);
            });
    }
    if (auto* backend = BackendManager::Instance()) {
        subscriptions_ +=
            backend->Events().OnLocationXPChanged.Add(this, &HeartsGame::OnLocationXPChanged);
    }
    // Unscaled time keeps running when the engine's time scale is changed, so a game's length
    // measured from here includes pauses made that way.
    gameStartTime_ = platform::Time::UnscaledTime();
    if (model_) {
        passDirection_ = model_->StartingPassDirection();
    }
    // Rebuilt from cards_, not from the parameter, which was moved from above. Null cards are
    // skipped, and if two cards share an id the later one stays in the map.
    deck_.clear();
    for (Card* card : cards_) {
        if (card != nullptr) {
            deck_[card->CardID()] = card;
        }
    }
    cardsByID_.Assign(cards_);
    if (levelInfo_ != nullptr && levelInfo_->DeckContainer() != nullptr && transitionFactory_) {
        levelInfo_->DeckContainer()->AddCards(nullptr, cards_,
                                              transitionFactory_->GetSnapTransition());
    }
}

// Ends the game once; a second call returns at the ended_ check. Controllers are told first, then
// the subscriptions go, then the states are reset, and only after that are the seat objects
// destroyed, so no seat event can reach this game while its objects go away.
void HeartsGame::Uninitialize() {
    if (ended_) {
        return;
    }
    // From here on no action is queued or run, so the states popped below
    // cannot start anything of this game.
    ended_ = true;
    ClearActions();
    for (const auto& info : playerInfos_) {
        if (PlayerController* controller = info ? info->GetPlayerController() : nullptr) {
            controller->Uninitialize();
        }
    }
    subscriptions_.Clear();
    seatSubscriptions_.Clear();
    stateMachine_.SetSilentMode(false);
    stateMachine_.Reset();
    // The seats belong to this game; a next game on the same table makes its own.
    for (auto& object : controllerObjects_) {
        // The handle gives null for an object that is already gone, for example when the scene was
        // torn down first, so nothing is destroyed twice.
        if (platform::GameObject* alive = object.Get()) {
            platform::GameObject::Destroy(alive);
        }
    }
    controllerObjects_.clear();
    // These pointers do not own the states; heartsGameStates_ does. With them null, every
    // Is...ActiveState query answers false.
    gameHeartsState_ = nullptr;
    roundHeartsState_ = nullptr;
    dealHeartsState_ = nullptr;
    passHeartsState_ = nullptr;
    trickHeartsState_ = nullptr;
    playHeartsState_ = nullptr;
}

// Builds the six states and keeps a raw pointer to each for the quick active-state checks, while
// the map owns them.
void HeartsGame::CreateStates() {
    auto add = [this](eHeartsGameStates id, std::shared_ptr<HeartsState> state) {
        HeartsState* raw = state.get();
        heartsGameStates_[id] = std::move(state);
        return raw;
    };
    gameHeartsState_ = add(eHeartsGameStates::Game, std::make_shared<GameHeartsState>(*this));
    roundHeartsState_ = add(eHeartsGameStates::Round, std::make_shared<RoundHeartsState>(*this));
    dealHeartsState_ = add(eHeartsGameStates::Deal, std::make_shared<DealHeartsState>(*this));
    passHeartsState_ = add(eHeartsGameStates::Pass, std::make_shared<PassHeartsState>(*this));
    trickHeartsState_ = add(eHeartsGameStates::Trick, std::make_shared<TrickHeartsState>(*this));
    playHeartsState_ = add(eHeartsGameStates::Play, std::make_shared<PlayHeartsState>(*this));
    // A second pass, after all six are in the map, so a state's Initialize can already find any
    // other state through GetState.
    for (auto& [id, state] : heartsGameStates_) {
        state->Initialize();
    }
}

// Creates a seat's controller object and wires it to this game. The returned record is owned by
// playerInfos_. On failure it returns null and records no seat. Seats should be added in order
// from 0, because many queries use the index in playerInfos_ as the seat number.
PlayerInfo* HeartsGame::AddSeat(int seat, const char* controllerTemplate, bool isHuman,
                                std::shared_ptr<AIReasoningSystem> reasoningSystem,
                                std::shared_ptr<AIRewardSystem> rewardSystem) {
    platform::GameObject* object = platform::Instantiate(controllerTemplate);
    PlayerController* controller =
        object != nullptr ? object->GetComponent<PlayerController>() : nullptr;
    if (controller == nullptr) {
        Log::Error(FormatComposite("No PlayerController in \"{0}\" for seat {1}",
                                   controllerTemplate, seat));
        // The template was created but carries no controller, so the object is removed here; it is
        // not yet in controllerObjects_, and Uninitialize would not find it.
        if (object != nullptr) {
            platform::GameObject::Destroy(object);
        }
        return nullptr;
    }
    controllerObjects_.emplace_back(object);
    // A seat beyond the level's pawns still gets a controller, but with a null pawn; the hand and
    // play area queries treat such a seat as holding nothing.
    PlayerPawn* pawn = nullptr;
    if (levelInfo_ != nullptr && seat < static_cast<int>(levelInfo_->Players().size())) {
        pawn = levelInfo_->Players()[static_cast<std::size_t>(seat)];
    }
    const int seats = model_ ? static_cast<int>(model_->Players().size()) : SeatCount;
    auto knowledge = std::make_shared<KnowledgeRepresentationModel>(seat, seats);
    controller->Initialize(*this, seat, pawn, std::move(knowledge), std::move(reasoningSystem),
                           std::move(rewardSystem));
    // Kept apart from subscriptions_, but cleared with it in Uninitialize before the controllers
    // are destroyed.
    seatSubscriptions_ += controller->OnPassCards.Add(this, &HeartsGame::OnPassReceived);
    seatSubscriptions_ += controller->OnPlayCard.Add(this, &HeartsGame::OnPlayReceived);
    playerInfos_.push_back(std::make_shared<PlayerInfo>(seat, controller, isHuman));
    return playerInfos_.back().get();
}

// ---- per-frame update and actions ----

void HeartsGame::Update(float deltaTime) {
    if (ended_) {
        return;
    }
    // A taken action goes on counting down even if cards start to move again; only taking the next
    // one from the queue waits for moves and animations. While the queue is held up by them, the
    // state machine still gets its updates.
    const bool canRunAction = delayedAction_.has_value() ||
                              (!actionQueue_.empty() && !IsInTransition() && !IsPlayingAnimation());
    if (!canRunAction) {
        stateMachine_.Update(deltaTime);
        return;
    }
    if (delayedAction_) {
        actionDelayTimer_ += deltaTime;
        // The timer starts at 0 on the frame that took the action and grows from the next one.
        // With a delay of 0.5 and frames of 0.2 it reads 0.2, 0.4 and 0.6, so the action runs on
        // the third frame after. A delay of 0 runs on the next frame.
        if (actionDelayTimer_ >= delayedAction_->Delay) {
            actionDelayTimer_ = 0.0f;
            // Moved out and the slot emptied before the call, because the action may itself call
            // ClearActions or end the game, which would otherwise destroy the function while it
            // runs.
            auto action = std::move(delayedAction_->Action);
            delayedAction_.reset();
            RunAction(action);
        }
        return;
    }
    // Taken now, run on a later frame: a taken action no longer waits for
    // moves, but it never runs in the frame that took it.
    actionDelayTimer_ = 0.0f;
    delayedAction_ = std::move(actionQueue_.front());
    actionQueue_.pop_front();
}

// The one place where stored actions are called. Empty functions and actions of an ended game are
// dropped without being counted in actionsRun_.
void HeartsGame::RunAction(const std::function<void()>& action) {
    if (!ended_ && action) {
        ++actionsRun_;
        action();
    }
}

// For a caller that does the work itself instead of handing over a function: it counts the action
// as run, and false means the game has ended and the work must not be done.
bool HeartsGame::StartActionAtOnce() {
    if (ended_) {
        return false;
    }
    ++actionsRun_;
    return true;
}

// With runImmediately the action runs inside this call, ahead of anything already queued, and the
// delay is ignored. Otherwise it joins the end of the queue and waits for Update or
// RunQueuedActions.
void HeartsGame::AddAction(std::function<void()> action, bool runImmediately, float delay) {
    if (ended_) {
        return;
    }
    if (runImmediately) {
        RunAction(action);
        return;
    }
    // Skipping transitions removes the delay but not the queue: the action keeps its place in the
    // order and still runs on a later frame.
    if (transitionFactory_ && transitionFactory_->SkipTransitions()) {
        delay = 0.0f;
    }
    actionQueue_.push_back(ActionItem{std::move(action), delay});
}

// Wraps the command in an action made by its group, then follows the same path as a plain action.
// A missing group or command is ignored.
void HeartsGame::AddAction(const std::shared_ptr<CommandGroup>& group,
                           const std::shared_ptr<Command<HeartsGame>>& command, bool runImmediately,
                           float delay) {
    if (!group || !command) {
        return;
    }
    AddAction(group->MakeQueuedAction(*this, command), runImmediately, delay);
}

// Empties the queue in this call, without delays or waiting for moves. The action already taken by
// Update goes first, as it is older than all the queued ones. Actions that are added while this
// runs are run too, and the loop stops if one of them ends the game.
void HeartsGame::RunQueuedActions() {
    if (delayedAction_) {
        auto action = std::move(delayedAction_->Action);
        delayedAction_.reset();
        actionDelayTimer_ = 0.0f;
        RunAction(action);
    }
    while (!ended_ && !actionQueue_.empty()) {
        // Taken off the queue before it runs, since the action may push to the queue or clear it.
        auto action = std::move(actionQueue_.front().Action);
        actionQueue_.pop_front();
        RunAction(action);
    }
}

void HeartsGame::ClearActions() {
    actionQueue_.clear();
    delayedAction_.reset();
}

// Ids are unique in the list: a repeated one is logged and not added, so a single RemoveAnimation
// is enough to clear it.
void HeartsGame::AddAnimation(const std::string& animationID) {
    if (transitionFactory_ && transitionFactory_->SkipTransitions()) {
        return;
    }
    if (std::find(animationList_.begin(), animationList_.end(), animationID) !=
        animationList_.end()) {
        Log::Error("duplicate animation id " + animationID);
        return;
    }
    animationList_.push_back(animationID);
}

// An unknown id is passed over in silence, which is needed because AddAnimation records nothing
// while transitions are skipped.
void HeartsGame::RemoveAnimation(const std::string& animationID) {
    if (auto it = std::find(animationList_.begin(), animationList_.end(), animationID);
        it != animationList_.end()) {
        animationList_.erase(it);
    }
}

// True while any of a pawn's four containers or the deck is moving cards. Update uses it to hold
// back the next queued action. Without a level nothing can move, so the queue is not held.
bool HeartsGame::IsInTransition() const {
    if (levelInfo_ == nullptr) {
        return false;
    }
    auto moving = [](const CardContainer* container) {
        return container != nullptr && container->IsInTransition();
    };
    for (const PlayerPawn* pawn : levelInfo_->Players()) {
        if (pawn == nullptr) {
            continue;
        }
        if (moving(pawn->HandContainer()) || moving(pawn->PlayContainer()) ||
            moving(pawn->TricksContainer()) || moving(pawn->CollectContainer())) {
            return true;
        }
    }
    return moving(levelInfo_->DeckContainer());
}

// ---- command groups ----

void HeartsGame::AddCommandGroup(std::shared_ptr<CommandGroup> group) {
    if (ended_ || !group) {
        return;
    }
    commandStack_.Do(std::move(group), *this);
}

void HeartsGame::AddCommandGroup(std::vector<std::shared_ptr<Command<HeartsGame>>> commands) {
    AddCommandGroup(std::make_shared<CommandGroup>(std::move(commands)));
}

void HeartsGame::AddCommandGroup(std::vector<std::string> tags,
                                 std::vector<std::shared_ptr<Command<HeartsGame>>> commands) {
    AddCommandGroup(std::make_shared<CommandGroup>(std::move(commands), std::move(tags)));
}

void HeartsGame::SaveCommands() {
    if (model_) {
        model_->Save(commandStack_.GroupsForSave(), gameSaveFilename);
    }
}

// Needs at least two groups, which also keeps end() - 1 valid. For example, a stack whose only
// tagged group is on top gives false, while one tagged group with an untagged one above it gives
// true.
bool HeartsGame::CanUndoToLastUndoPoint() const {
    const auto& stack = commandStack_.UndoStack();
    if (stack.size() < 2) {
        return false;
    }
    // The top group is always undone, so only an undo point below it counts.
    return std::any_of(stack.begin(), stack.end() - 1,
                       [](const auto& group) { return group->HasTag(undoTag); });
}

// Goes back to the start of an earlier turn and runs that turn's group again. With the stack
// A(tagged), B, C(tagged), D, it undoes D, finds C on top, undoes C and does it again, leaving A,
// B, C. If C itself is on top, it goes back to A. Returns false and changes nothing when there is
// no such point.
bool HeartsGame::UndoToLastUndoPoint() {
    // Undoing without an undo point below would take the whole game back to
    // its first command with nothing to start it again.
    if (ended_ || !CanUndoToLastUndoPoint()) {
        return false;
    }
    stateMachine_.SetSilentMode(true);
    while (!commandStack_.UndoStack().empty()) {
        commandStack_.Undo(*this);
        if (commandStack_.UndoStack().empty()) {
            break;
        }
        // A copy of the shared pointer, not a reference: the group has to outlive its own removal
        // from the stack, as it is done again below.
        auto top = commandStack_.UndoStack().back();
        if (top->HasTag(undoTag)) {
            commandStack_.Undo(*this);
            // The commands still carry the mark of their first run; it is cleared so that they
            // count as not yet executed when the group is done again.
            for (const auto& command : top->Commands()) {
                command->SetHasExecuted(false);
            }
            commandStack_.Do(top, *this);
            break;
        }
    }
    stateMachine_.SetSilentMode(false);
    // The undo's item is spent: the file must hold the turn it went back
    // to, not the plays it took back. The turn's group is saved queued, as
    // the next turn is after a play.
    SaveCommands();
    return true;
}

bool HeartsGame::HoldRoundNeedsConfirmation() const {
    return !IsTutorialGame() && IsGoldenHandUnlocked();
}

// False whenever the backend, the instance manager or the list of unlocked powerups is not there,
// so the power-up counts as locked until that data has been loaded.
bool HeartsGame::IsGoldenHandUnlocked() {
    auto* backend = BackendManager::Instance();
    auto* manager = GameInstanceManager::Instance();
    if (backend == nullptr || manager == nullptr || !backend->UserData().UnlockedPowerupsData) {
        return false;
    }
    return backend->UserData().UnlockedPowerupsData->Contains(
        manager->GoldenHandPowerUpData().PowerupID);
}

// ---- seat commands ----

namespace {

// The hand's own list: asked many times a turn, it is read where it is.
const std::vector<Card*>& HandCardsOf(const LevelInfo* levelInfo, int seat) {
    // Gives the cases without a hand something to refer to, as the function returns a reference. A
    // caller gets the live list, so it must not hold on to it while cards are moved.
    static const std::vector<Card*> none;
    if (levelInfo == nullptr || seat < 0 || seat >= static_cast<int>(levelInfo->Players().size())) {
        return none;
    }
    const PlayerPawn* pawn = levelInfo->Players()[static_cast<std::size_t>(seat)];
    if (pawn == nullptr || pawn->HandContainer() == nullptr) {
        return none;
    }
    return pawn->HandContainer()->Cards();
}

}  // namespace

// Checks a seat's pass and stores it in passCardCommands_, or logs it and drops it. The receiver
// is set here from the current pass direction, so the sender need not know it.
void HeartsGame::OnPassReceived(std::shared_ptr<PassCardCommand> command) {
    if (ended_ || !command) {
        return;
    }
    command->SetToPlayerID(GetPassPlayerID(command->FromPlayerID()));
    std::vector<Card*> passed;
    passed.reserve(command->CardIDs().size());
    bool known = true;
    for (const auto& id : command->CardIDs()) {
        Card* card = CardByID(id);
        // An id with no card puts a null in the list, but the && chain below stops at known before
        // the rules see it.
        known = known && card != nullptr;
        passed.push_back(card);
    }
    // One pass per seat: a second one (a repeated button press) would let the
    // pass state go on without every seat's pass.
    const bool alreadyPassed = std::any_of(
        passCardCommands_.begin(), passCardCommands_.end(),
        [&](const auto& other) { return other->FromPlayerID() == command->FromPlayerID(); });
    // In a round without passing GetPassPlayerID gives -1, so the ToPlayerID test turns down every
    // pass of that round.
    const bool valid =
        known && !alreadyPassed && IsValidSeatID(command->FromPlayerID()) &&
        command->ToPlayerID() >= 0 && rules_ &&
        rules_->IsValidCardPass(HandCardsOf(levelInfo_, command->FromPlayerID()), passed);
    if (valid) {
        passCardCommands_.push_back(std::move(command));
        return;
    }
    Log::Error(FormatComposite("i dont want that pass command, from: {0}, to {1}",
                               command->FromPlayerID(), command->ToPlayerID()));
    for (const auto& id : command->CardIDs()) {
        Log::Error("card: " + id);
    }
}

// Like OnPassReceived for a single card: the card must exist, the seat must be valid and the rules
// must allow it from that seat's current hand. A refused play is only logged, and nothing is
// stored.
void HeartsGame::OnPlayReceived(std::shared_ptr<PlayCardCommand> command) {
    if (ended_ || !command) {
        return;
    }
    Card* card = CardByID(command->CardID());
    const bool valid = card != nullptr && IsValidSeatID(command->PlayerID()) && rules_ &&
                       rules_->IsValidCardPlay(HandCardsOf(levelInfo_, command->PlayerID()), card);
    if (valid) {
        playCardCommands_.push_back(std::move(command));
        return;
    }
    Log::Error(FormatComposite("i dont want that play command player: {0}, card: {1}",
                               command->PlayerID(), command->CardID()));
}

// Stores the command without the checks of OnPassReceived and without setting its receiver, so the
// caller must pass a non-null command that already has the right ToPlayerID.
void HeartsGame::SendPassCardCommand(std::shared_ptr<PassCardCommand> command) {
    passCardCommands_.push_back(std::move(command));
}

void HeartsGame::SendPlayCardCommand(std::shared_ptr<PlayCardCommand> command) {
    playCardCommands_.push_back(std::move(command));
}

// ---- queries ----

PlayerInfo* HeartsGame::GetHumanPlayerInfo() const {
    for (const auto& info : playerInfos_) {
        if (info && info->IsHuman()) {
            return info.get();
        }
    }
    return nullptr;
}

// Finds the record by the controller's player id, or by the record's own id when it has no
// controller. The index is only a first guess and is confirmed before use; if it does not match,
// the whole list is walked. Null when no seat matches.
PlayerInfo* HeartsGame::GetPlayerInfoByID(int id) const {
    // Seats are added in order, so a seat's record is mostly at its own
    // index: every command asks, and a walk stopping at a different seat
    // each time has its branches guessed wrong.
    if (id >= 0 && static_cast<std::size_t>(id) < playerInfos_.size()) {
        if (const auto& info = playerInfos_[static_cast<std::size_t>(id)]) {
            const PlayerController* controller = info->GetPlayerController();
            if ((controller != nullptr ? controller->PlayerID() : info->ID()) == id) {
                return info.get();
            }
        }
    }
    for (const auto& info : playerInfos_) {
        if (!info) {
            continue;
        }
        const PlayerController* controller = info->GetPlayerController();
        const int seat = controller != nullptr ? controller->PlayerID() : info->ID();
        if (seat == id) {
            return info.get();
        }
    }
    return nullptr;
}

// With four seats, Left sends from 3 to 0, Right from 0 to 3 and Across from 1 to 3. Adding n
// before subtracting keeps the value from going below zero for seat 0. None gives -1, which
// callers must treat as no receiver.
int HeartsGame::GetPassPlayerID(int playerID) const {
    const int n = playerInfos_.empty() ? SeatCount : static_cast<int>(playerInfos_.size());
    switch (passDirection_) {
        case PassDirection::Left:
            return (playerID + 1) % n;
        case PassDirection::Right:
            return (playerID + n - 1) % n;
        case PassDirection::Across:
            return (playerID + n / 2) % n;
        case PassDirection::None:
            break;
    }
    return -1;
}

void HeartsGame::IncrementPassDirection() {
    passDirection_ = static_cast<PassDirection>((static_cast<int>(passDirection_) + 1) % 4);
}

// Adding 3 is one step back modulo 4 without a negative value: 0 becomes 3 and 2 becomes 1. This
// exactly reverses IncrementPassDirection.
void HeartsGame::DecrementPassDirection() {
    passDirection_ = static_cast<PassDirection>((static_cast<int>(passDirection_) + 3) % 4);
}

HeartsState* HeartsGame::GetState(eHeartsGameStates state) const {
    const auto it = heartsGameStates_.find(state);
    return it == heartsGameStates_.end() ? nullptr : it->second.get();
}

namespace {
// The null test matters when the machine has no current state: without it, two nulls would compare
// equal and a state that does not exist would count as active.
bool IsTop(const StateMachine& machine, const State* state) {
    return state != nullptr && machine.GetCurrentState() == state;
}
}  // namespace

bool HeartsGame::IsGameActiveState() const {
    return IsTop(stateMachine_, gameHeartsState_);
}
bool HeartsGame::IsRoundActiveState() const {
    return IsTop(stateMachine_, roundHeartsState_);
}
bool HeartsGame::IsDealActiveState() const {
    return IsTop(stateMachine_, dealHeartsState_);
}
bool HeartsGame::IsPassActiveState() const {
    return IsTop(stateMachine_, passHeartsState_);
}
bool HeartsGame::IsTrickActiveState() const {
    return IsTop(stateMachine_, trickHeartsState_);
}
bool HeartsGame::IsPlayActiveState() const {
    return IsTop(stateMachine_, playHeartsState_);
}

// Looks through the hands for a card of equal data, not for the same object. Cards that are
// played, collected or still in the deck are not found, and the answer is then -1.
int HeartsGame::GetPlayerIDWithCard(const CardData* card) const {
    if (card == nullptr || levelInfo_ == nullptr) {
        return -1;
    }
    for (std::size_t seat = 0; seat < playerInfos_.size(); ++seat) {
        for (const Card* held : HandCardsOf(levelInfo_, static_cast<int>(seat))) {
            if (held != nullptr && held->GetCardData() && held->GetCardData()->CompareCard(*card)) {
                const PlayerController* controller = playerInfos_[seat]->GetPlayerController();
                return controller != nullptr ? controller->PlayerID() : playerInfos_[seat]->ID();
            }
        }
    }
    return -1;
}

// The starting card has to be in a hand, so this is useful only after the deal and before that
// card is played; otherwise it is -1.
int HeartsGame::GetRoundStartPlayerID() const {
    return rules_ ? GetPlayerIDWithCard(rules_->StartingCard()) : -1;
}

namespace {

const CardContainer* PlayAreaOf(const LevelInfo* levelInfo, int seat) {
    if (levelInfo == nullptr || seat < 0 || seat >= static_cast<int>(levelInfo->Players().size())) {
        return nullptr;
    }
    const PlayerPawn* pawn = levelInfo->Players()[static_cast<std::size_t>(seat)];
    return pawn != nullptr ? pawn->PlayContainer() : nullptr;
}

}  // namespace

Card* HeartsGame::LeadCard(int currentPlayerID) const {
    const int seat = LeadSeat(currentPlayerID);
    if (seat < 0) {
        return nullptr;
    }
    // LeadSeat returns only seats whose play area exists and holds a card, so the area needs no
    // further check here.
    return PlayAreaOf(levelInfo_, seat)->Cards().front();
}

// On an empty table the current player is the one about to lead, so it is returned as it is.
int HeartsGame::LeadPlayerID(int currentPlayerID) const {
    const int seat = LeadSeat(currentPlayerID);
    return seat < 0 ? currentPlayerID : seat;
}

int HeartsGame::LeadSeat(int currentPlayerID) const {
    // The seat that played first in the trick is the first one with a card
    // when going round from the current seat. Asked several times a play.
    const int n = static_cast<int>(playerInfos_.size());
    // If seat 2 led, seat 3 followed and seat 0 is to play, the walk finds 0 and 1 empty and stops
    // at 2. Once every seat has played, it stops at once at the given seat, so for a full trick
    // currentPlayerID has to be the leader already.
    if (currentPlayerID >= 0 && currentPlayerID < n) {
        int seat = currentPlayerID;
        for (int step = 0; step < n; ++step) {
            const CardContainer* play = PlayAreaOf(levelInfo_, seat);
            if (play != nullptr && !play->Cards().empty()) {
                return seat;
            }
            seat = seat + 1 == n ? 0 : seat + 1;
        }
        return -1;
    }
    // Outside the table: the seats before it, walked back, the last one
    // found with a card.
    int lead = -1;
    int seat = currentPlayerID;
    // For the id 4 at a table of four the walk is 3, 2, 1, 0; with cards at 2 and 3 the last one
    // found is 2. With no seats the loop does not run, so there is no division by zero.
    for (int step = 0; step < n; ++step) {
        seat = (seat - 1 + n) % n;
        const CardContainer* play = PlayAreaOf(levelInfo_, seat);
        if (play != nullptr && !play->Cards().empty()) {
            lead = seat;
        }
    }
    return lead;
}

int HeartsGame::GetTrickWinner() const {
    if (!rules_) {
        return -1;
    }
    // Reused: every trick asks once, and the rules read the cards as a list.
    std::vector<Card*>& trick = trickScratch_;
    std::vector<int>& seats = trickSeatsScratch_;
    trick.clear();
    seats.clear();
    for (int seat = 0; seat < static_cast<int>(playerInfos_.size()); ++seat) {
        const CardContainer* play = PlayAreaOf(levelInfo_, seat);
        if (play != nullptr && !play->Cards().empty()) {
            trick.push_back(play->Cards().front());
            seats.push_back(seat);
        }
    }
    // The rules answer with a position in the list, not a seat, because seats without a card were
    // left out. If only seats 1 and 3 have played, position 1 means seat 3. The lead card is
    // searched from currentPlayerIndex_, which in a full trick must therefore be the seat that
    // led.
    const int index = rules_->GetTrickWinner(trick, LeadCard(currentPlayerIndex_));
    return index >= 0 && index < static_cast<int>(seats.size())
               ? seats[static_cast<std::size_t>(index)]
               : -1;
}

// Judged by the won cards on the table: as soon as one seat's tricks container holds a card, the
// first trick is over. It therefore stays true until that trick has been collected.
bool HeartsGame::IsFirstTrick() const {
    if (levelInfo_ == nullptr) {
        return true;
    }
    for (const PlayerPawn* pawn : levelInfo_->Players()) {
        if (pawn != nullptr && pawn->TricksContainer() != nullptr &&
            !pawn->TricksContainer()->Cards().empty()) {
            return false;
        }
    }
    return true;
}

std::vector<int> HeartsGame::GetPlayerRoundPoints() const {
    std::vector<int> points;
    points.reserve(playerInfos_.size());
    for (const auto& info : playerInfos_) {
        points.push_back(info->CurrentRoundScore());
    }
    return points;
}

std::vector<int> HeartsGame::GetPlayerGamePoints() const {
    std::vector<int> points;
    points.reserve(playerInfos_.size());
    for (const auto& info : playerInfos_) {
        points.push_back(info->CurrentGameScore());
    }
    return points;
}

std::vector<int> HeartsGame::GetPlayerTotalPoints() const {
    std::vector<int> points;
    points.reserve(playerInfos_.size());
    for (const auto& info : playerInfos_) {
        points.push_back(info->CurrentRoundScore() + info->CurrentGameScore());
    }
    return points;
}

// Zero-based place where the lowest score is best and ties share a place without leaving a gap.
// For the scores 10, 3, 10, 25 the distinct values are 3, 10, 25, so the places are 1, 0, 1, 2. An
// id outside the list gives -1.
int HeartsGame::GetPlacement(int playerID, const std::vector<int>& scores) {
    if (playerID < 0 || playerID >= static_cast<int>(scores.size())) {
        return -1;
    }
    std::vector<int> distinct = scores;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    const auto it = std::lower_bound(distinct.begin(), distinct.end(),
                                     scores[static_cast<std::size_t>(playerID)]);
    return static_cast<int>(it - distinct.begin());
}

// Points in two hands rule it out; with no points taken yet it is still possible.
bool HeartsGame::IsShootTheMoonPossible() const {
    const auto scored =
        std::count_if(playerInfos_.begin(), playerInfos_.end(),
                      [](const auto& info) { return info->CurrentRoundScore() > 0; });
    return scored < 2;
}

bool HeartsGame::AnyPlayerAtShootTheMoonScore() const {
    return std::any_of(playerInfos_.begin(), playerInfos_.end(), [](const auto& info) {
        return info->CurrentRoundScore() == HeartsRules::ShootTheMoonScore;
    });
}

bool HeartsGame::AreHandsEmpty() const {
    for (int seat = 0; seat < static_cast<int>(playerInfos_.size()); ++seat) {
        if (!HandCardsOf(levelInfo_, seat).empty()) {
            return false;
        }
    }
    return true;
}

// The first tutorial game is over once its cards have been dealt. Other games end when a game
// score reaches the limit; points of the current round do not count until they are part of it.
// With a limit of 100, a seat with 98 and 5 in this round does not end the game yet.
bool HeartsGame::IsGameOver() const {
    if (IsFirstGame()) {
        return hasDealt_;
    }
    const int endScore = model_ ? model_->GameEndScore() : 0;
    return std::any_of(playerInfos_.begin(), playerInfos_.end(), [endScore](const auto& info) {
        return info->CurrentGameScore() >= endScore;
    });
}

bool HeartsGame::IsFirstGame() const {
    return GameInstanceManager::IsFirstTutorialGame(model_.get());
}

bool HeartsGame::IsSecondGame() const {
    return GameInstanceManager::IsSecondTutorialGame(model_.get());
}

// Card ids by seat, as the hands are now. The human's cards come from the given container instead
// of the seat's own hand, so the caller can pass the one that currently holds them.
std::map<int, std::vector<std::string>> HeartsGame::GetExistingPlayerHandStrings(
    const CardContainer& humanHandContainer) const {
    std::map<int, std::vector<std::string>> hands;
    for (int seat = 0; seat < static_cast<int>(playerInfos_.size()); ++seat) {
        const std::vector<Card*>& cards =
            seat == HumanPlayerIndex ? humanHandContainer.Cards() : HandCardsOf(levelInfo_, seat);
        auto& ids = hands[seat];
        for (const Card* card : cards) {
            ids.push_back(card->CardID());
        }
    }
    return hands;
}

// Makes a new random deal as lists of ids and moves no cards. The golden cards go to the human and
// the rest are dealt round the other seats: with 52 cards, four seats and 13 golden ids, 39 are
// left, 13 for each of seats 1 to 3.
std::map<int, std::vector<std::string>> HeartsGame::GetPlayerHandStringsAfterGoldenHand() {
    std::vector<std::string> golden;
    if (auto* backend = BackendManager::Instance();
        backend != nullptr && backend->TitleData().GoldenHandData) {
        try {
            golden = backend->TitleData().GoldenHandData->GetNewGoldenHandIDs();
        } catch (const std::exception& e) {
            // Golden Hand data that cannot be read must not stop the deal; the list is emptied and
            // the round is dealt as a normal one.
            DebugLogger::LogException(e);
            golden.clear();
        }
    }
    const int n = static_cast<int>(playerInfos_.empty() ? SeatCount : playerInfos_.size());
    std::map<int, std::vector<std::string>> hands;
    for (int seat = 0; seat < n; ++seat) {
        // Indexing the map creates an empty entry, so each seat has a list even when no deck data
        // is found and the function returns early.
        hands[seat];
    }
    if (!rules_ || !rules_->DeckData()) {
        return hands;
    }
    // A copy, since each drawn card is erased from it and the rules' deck must stay whole.
    auto remaining = rules_->DeckData()->Cards();
    // Without a Golden Hand the human is dealt like every other seat.
    const int firstSeat = golden.empty() ? 0 : 1;
    int nextSeat = firstSeat;
    while (!remaining.empty()) {
        const int pick = platform::Random::Range(0, static_cast<int>(remaining.size()));
        const auto& card = remaining[static_cast<std::size_t>(pick)];
        if (std::find(golden.begin(), golden.end(), card->ID()) != golden.end()) {
            hands[HumanPlayerIndex].push_back(card->ID());
        } else {
            hands[nextSeat].push_back(card->ID());
            // Only an ordinary card moves the turn on, so golden cards drawn in between do not
            // upset the even deal. After the last seat it wraps to firstSeat, which leaves out
            // seat 0 when there is a Golden Hand.
            nextSeat = nextSeat + 1 < n ? nextSeat + 1 : firstSeat;
        }
        remaining.erase(remaining.begin() + pick);
    }
    return hands;
}

// Adds the change to both the round's and the game's total, so several changes in one round add
// up.
void HeartsGame::OnLocationXPChanged(int currentXP, int changedAmount, int requiredXPToNextLevel) {
    (void)currentXP;
    (void)requiredXPToNextLevel;
    spEarnedThisRound_ += changedAmount;
    spEarnedThisGame_ += changedAmount;
}

Card* HeartsGame::CardByID(const std::string& id) const {
    return cardsByID_.Find(id);
}

}  // namespace hearts
