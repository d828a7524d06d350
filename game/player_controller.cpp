/*
 * Links a seat to its game and works out which cards the seat should pass or play. The hub's pass
 * and play checks arrive here and become SwitchToPass, SwitchToPlay or SwitchToIdle, which derived
 * controllers extend. A switch stores a choice as card IDs and sends no command itself. Each
 * choice asks the rules for forced cards first and turns to the reasoning and reward systems only
 * if there are none. Initialize must run before a switch can choose, and Uninitialize cuts the
 * link again.
 */
#include "game/player_controller.h"

#include <utility>

#include "ai/knowledge.h"
#include "ai/reasoning_system.h"
#include "ai/reward_system.h"
#include "foundation/debug_logger.h"
#include "game/card.h"
#include "game/card_containers.h"
#include "game/game_events.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/player_pawn.h"
#include "table/card_container.h"

namespace hearts {

PlayerController::~PlayerController() = default;

void PlayerController::Initialize(HeartsGame& game, int playerID, PlayerPawn* pawn,
                                  std::shared_ptr<KnowledgeRepresentationModel> krModel,
                                  std::shared_ptr<AIReasoningSystem> reasoningSystem,
                                  std::shared_ptr<AIRewardSystem> rewardSystem) {
    game_ = &game;
    playerID_ = playerID;
    pawn_ = pawn;
    krModel_ = std::move(krModel);
    reasoningSystem_ = std::move(reasoningSystem);
    rewardSystem_ = std::move(rewardSystem);
    // A controller can be initialized again for another game. Dropping the old subscriptions first
    // means that a game without a hub leaves the seat with none, instead of still hearing the
    // previous one.
    passStateCheck_.Reset();
    playStateCheck_.Reset();
    if (GameEvents* events = game.Events()) {
        passStateCheck_ = events->OnPassStateCheck.Add(this, &PlayerController::OnPassStateCheck);
        playStateCheck_ = events->OnPlayStateCheck.Add(this, &PlayerController::OnPlayStateCheck);
    }
    if (Hand* hand = GetHand()) {
        hand->SetPlayerID(playerID);
    }
}

void PlayerController::Uninitialize() {
    krModel_.reset();
    reasoningSystem_.reset();
    rewardSystem_.reset();
    passStateCheck_.Reset();
    playStateCheck_.Reset();
    // The game ends after this; nothing may reach it through the seat.
    game_ = nullptr;
}

// Without a game the earlier choice is left as it was; otherwise it is replaced, even by an empty
// one.
void PlayerController::SwitchToPass() {
    if (game_ == nullptr) {
        return;
    }
    lastCardPassChoices_ = ComputePassChoices(*game_, HandCards());
}

void PlayerController::SwitchToPlay() {
    if (game_ == nullptr) {
        return;
    }
    lastCardPlayChoice_ = ComputePlayChoice(*game_, HandCards());
    // Raised after the choice is stored, so a listener that looks at the seat finds this turn's
    // card and not the last one.
    if (GameEvents* events = game_->Events()) {
        events->OnPlayerSwitchToPlay.Invoke();
    }
    if (lastCardPlayChoice_.empty()) {
        DebugLogger::LogError(AIChoiceBadMessage);
    }
}

// SwitchToIdle is virtual, so a derived controller leaves its mode first; then card moves still
// running in the seat's containers are cancelled.
void PlayerController::Disable() {
    SwitchToIdle();
    PlayerPawn* pawn = Pawn();
    if (pawn == nullptr) {
        return;
    }
    // The cast gives the braced list a single element type, which the loop needs because the hand
    // has a type of its own.
    for (CardContainer* container : {static_cast<CardContainer*>(pawn->HandContainer()),
                                     pawn->PlayContainer(), pawn->TricksContainer()}) {
        if (container != nullptr) {
            container->CancelTransition();
        }
    }
}

void PlayerController::OnPassStateCheck(bool shouldEnterPass, bool showGoldenHand, bool showPause) {
    (void)showGoldenHand;
    (void)showPause;
    if (shouldEnterPass) {
        SwitchToPass();
    } else {
        SwitchToIdle();
    }
}

// Every seat hears the same check. With true and player 2, seat 2 starts to play and the others go
// idle; with false, all go idle.
void PlayerController::OnPlayStateCheck(bool shouldEnterPlay, int playerID) {
    if (shouldEnterPlay && playerID == playerID_) {
        SwitchToPlay();
    } else {
        SwitchToIdle();
    }
}

Hand* PlayerController::GetHand() const {
    PlayerPawn* pawn = Pawn();
    return pawn != nullptr ? pawn->HandContainer() : nullptr;
}

// The reference is to the hand's live list, so it changes as cards move and must not be kept
// beyond the decision. Without a hand it is a shared empty list.
const std::vector<Card*>& PlayerController::HandCards() const {
    // Read in place: every decision reads the hand.
    static const std::vector<Card*> noCards;
    const Hand* hand = GetHand();
    return hand != nullptr ? hand->Cards() : noCards;
}

std::vector<std::string> PlayerController::ComputePassChoices(
    HeartsGame& game, const std::vector<Card*>& handCards) const {
    std::vector<std::string> choices;
    HeartsRules* rules = game.Rules();
    if (rules == nullptr) {
        return choices;
    }
    // Forced cards win over the AI and work without any tuning. An empty forced list counts as
    // none and falls through.
    if (auto forced = rules->GetForcedCardsToPass(handCards, playerID_);
        forced && !forced->empty()) {
        for (const Card* card : *forced) {
            choices.push_back(card->CardID());
        }
        return choices;
    }
    // A seat whose AI id had no tuning set gets no systems and no choice.
    if (!krModel_ || !reasoningSystem_ || !rewardSystem_) {
        return choices;
    }
    // The strategy is checked before the values are generated, so that they rest on the strategy
    // for the present hand.
    reasoningSystem_->CheckStrategyForPass(game, *krModel_, playerID_);
    const int leadPlayerID = game.LeadPlayerID(game.CurrentPlayerIndex());
    const AISimulationResult& result =
        reasoningSystem_->GenerateRewardValuesForPass(game, *krModel_, leadPlayerID, playerID_);
    return rewardSystem_->ChooseCardsToPass(result, rules->PassCardCount());
}

// Follows the same steps as the pass choice but yields one ID. An empty string means no choice:
// there were no rules, a system was missing, or the reward system named no card.
std::string PlayerController::ComputePlayChoice(HeartsGame& game,
                                                const std::vector<Card*>& handCards) const {
    HeartsRules* rules = game.Rules();
    if (rules == nullptr) {
        return {};
    }
    if (const Card* forced = rules->GetForcedCardToPlay(handCards, playerID_)) {
        return forced->CardID();
    }
    if (!krModel_ || !reasoningSystem_ || !rewardSystem_) {
        return {};
    }
    reasoningSystem_->CheckStrategyForPlay(game, *krModel_, playerID_);
    const int leadPlayerID = game.LeadPlayerID(game.CurrentPlayerIndex());
    const AISimulationResult& result =
        reasoningSystem_->GenerateRewardValuesForPlay(game, *krModel_, leadPlayerID, playerID_);
    // Leading and following are chosen by different methods. If the result names seat 2 as leader,
    // seat 2 picks a card to lead and seat 3 a card to follow.
    return result.LeadPlayerID() == playerID_ ? rewardSystem_->ChooseCardToLead(result)
                                              : rewardSystem_->ChooseCardToFollow(result);
}

}  // namespace hearts
