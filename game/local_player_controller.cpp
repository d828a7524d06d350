/*
 * Lets the human act for a seat by way of the hand. The base class's check handlers call the
 * virtual switches, which first compute the seat's choice and then push the pass or play state.
 * Entering a state sets the hand's mode and listens to its selection; a play goes out on the first
 * legal selection, while a pass waits for the button. Sending ends in SwitchToIdle, whose pop runs
 * the state's exit and undoes both. Initialize must come before any switch, as it creates the
 * states.
 */
#include "game/local_player_controller.h"

#include <string>
#include <utility>

#include "game/card.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/game_events.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"

namespace hearts {

// Looked up on each call, so a seat without a pawn gives null and the states leave the hand alone.
Hand* LocalPlayerState::GetHand() const {
    return player_->GetHand();
}

// ---- pass ----

void LocalPlayerPassState::Initialize() {
    LocalPlayerState::Initialize();
    // Held from Initialize to Uninitialize rather than from enter to exit, so clicks arrive while
    // the seat is idle too; OnPassClicked has to sort those out.
    passClicked_ = PassButtonClicked.Add(this, &LocalPlayerPassState::OnPassClicked);
    if (HeartsGame* game = Player().Game(); game != nullptr && game->Events() != nullptr) {
        goldenHandUsed_ = game->Events()->OnGoldenHandWasUsed.Add(
            this, &LocalPlayerPassState::OnGoldenHandWasUsed);
    }
}

void LocalPlayerPassState::Uninitialize() {
    LocalPlayerState::Uninitialize();
    passClicked_.Reset();
    goldenHandUsed_.Reset();
}

void LocalPlayerPassState::OnEnter() {
    // The hand starts every pass with nothing selected; a selection kept from
    // an earlier round would name cards that are gone, and the HUD would
    // offer to send it.
    SetPassChoice({});
    if (Hand* hand = GetHand()) {
        hand->SwitchToPass();
        cardsSelected_ = hand->OnCardsSelected().Add(this, &LocalPlayerPassState::OnCardsSelected);
    }
}

// The choice itself is kept, so PassChoice still names the last selection until the next enter or
// a Golden Hand empties it.
void LocalPlayerPassState::OnExit() {
    if (Hand* hand = GetHand()) {
        hand->SwitchToIdle();
    }
    cardsSelected_.Reset();
}

void LocalPlayerPassState::OnCardsSelected(const std::vector<Card*>& cards) {
    SetPassChoice(cards);
}

void LocalPlayerPassState::OnPassClicked() {
    LocalPlayerController& player = Player();
    if (!player.IsPassing()) {
        return;
    }
    // The command gets card IDs instead of Card pointers, so it does not depend on the card
    // objects later.
    std::vector<std::string> cardIDs;
    cardIDs.reserve(passChoice_.size());
    for (const Card* card : passChoice_) {
        cardIDs.push_back(card->CardID());
    }
    player.OnPassCards.Invoke(
        std::make_shared<PassCardCommand>(player.PlayerID(), -1, std::move(cardIDs), 0.0f));
    // Comes after the command is handed over; from then on IsPassing is false and a second click
    // stops at the check above.
    player.SwitchToIdle();
}

void LocalPlayerPassState::OnGoldenHandWasUsed() {
    OnCardsSelected({});
}

// The one place where the choice changes. It is stored before the event, so a listener that reads
// PassChoice finds as many cards as it was told: selecting three sends 3, and a Golden Hand then
// sends 0.
void LocalPlayerPassState::SetPassChoice(std::vector<Card*> cards) {
    passChoice_ = std::move(cards);
    OnPassCardsSelected.Invoke(static_cast<int>(passChoice_.size()));
}

// ---- play ----

void LocalPlayerPlayState::OnEnter() {
    if (Hand* hand = GetHand()) {
        hand->SwitchToPlay();
        cardsSelected_ = hand->OnCardsSelected().Add(this, &LocalPlayerPlayState::OnCardsSelected);
    }
}

void LocalPlayerPlayState::OnExit() {
    if (Hand* hand = GetHand()) {
        hand->SwitchToIdle();
    }
    cardsSelected_.Reset();
}

// Selecting is playing: there is no confirming step, and cards after the first are ignored.
void LocalPlayerPlayState::OnCardsSelected(const std::vector<Card*>& cards) {
    LocalPlayerController& player = Player();
    HeartsGame* game = player.Game();
    Hand* hand = GetHand();
    if (cards.empty() || cards.front() == nullptr || game == nullptr || game->Rules() == nullptr ||
        hand == nullptr) {
        return;
    }
    Card* card = cards.front();
    // The whole hand is passed along with the card, so the rules can judge the card against what
    // else the seat holds.
    if (!game->Rules()->IsValidCardPlay(hand->Cards(), card)) {
        return;
    }
    player.OnPlayCard.Invoke(
        std::make_shared<PlayCardCommand>(player.PlayerID(), card->CardID(), 0.0f));
    // This leaves the state, and drops its subscription, from inside the hand's own event, so
    // nothing after it may rely on play mode.
    player.SwitchToIdle();
}

// ---- controller ----

LocalPlayerController::LocalPlayerController() = default;

LocalPlayerController::~LocalPlayerController() = default;

void LocalPlayerController::Initialize(HeartsGame& game, int playerID, PlayerPawn* pawn,
                                       std::shared_ptr<KnowledgeRepresentationModel> krModel,
                                       std::shared_ptr<AIReasoningSystem> reasoningSystem,
                                       std::shared_ptr<AIRewardSystem> rewardSystem) {
    // A controller kept across games starts each one idle with fresh states.
    TearDownStates();
    // The base stores the game first, because the pass state's Initialize reads it to find the
    // hub.
    PlayerController::Initialize(game, playerID, pawn, std::move(krModel),
                                 std::move(reasoningSystem), std::move(rewardSystem));
    passState_ = std::make_unique<LocalPlayerPassState>(*this);
    playState_ = std::make_unique<LocalPlayerPlayState>(*this);
    passState_->Initialize();
    playState_->Initialize();
}

void LocalPlayerController::Uninitialize() {
    // Leave pass or play while the hand is still known, so it goes idle too.
    stateMachine_.Reset();
    PlayerController::Uninitialize();
    if (passState_) {
        passState_->Uninitialize();
    }
    if (playState_) {
        playState_->Uninitialize();
    }
}

// Pops only one of the two states held here, so a repeated call, or one on an empty machine, pops
// nothing.
void LocalPlayerController::SwitchToIdle() {
    PlayerController::SwitchToIdle();
    if (IsPassing() || IsPlaying()) {
        stateMachine_.PopState();
    }
}

void LocalPlayerController::SwitchToPass() {
    PlayerController::SwitchToPass();
    Enter(passState_.get());
}

void LocalPlayerController::SwitchToPlay() {
    PlayerController::SwitchToPlay();
    Enter(playState_.get());
}

// The null test matters: before Initialize the state pointer and the current state are both null,
// and comparing them alone would report a pass.
bool LocalPlayerController::IsPassing() const {
    return passState_ && stateMachine_.GetCurrentState() == passState_.get();
}

bool LocalPlayerController::IsPlaying() const {
    return playState_ && stateMachine_.GetCurrentState() == playState_.get();
}

void LocalPlayerController::Update(float deltaTime) {
    stateMachine_.Update(deltaTime);
}

void LocalPlayerController::Enter(State* state) {
    if (state == nullptr) {
        return;
    }
    // One mode at a time: play over a still-entered pass would leave the
    // hand listening to both.
    State* current = stateMachine_.GetCurrentState();
    if (current != nullptr && current != state) {
        stateMachine_.PopState();
    }
    stateMachine_.PushState(state);
}

// The machine holds plain pointers to the states, so it is emptied before Initialize replaces
// them, and their exits still run on live objects. The first Initialize finds no states and
// returns early.
void LocalPlayerController::TearDownStates() {
    if (!passState_ && !playState_) {
        return;
    }
    stateMachine_.Reset();
    if (passState_) {
        passState_->Uninitialize();
    }
    if (playState_) {
        playState_->Uninitialize();
    }
}

}  // namespace hearts
