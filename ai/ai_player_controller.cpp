/*
 * Turns a seat's computed choice into a command. A switch to pass or play runs the base switch,
 * then pushes the matching state, whose OnEnter builds the command, invokes the controller's event
 * with it and calls SwitchToIdle to pop the state again. The choice methods fall back on the hand
 * when the computed choice is empty or short. Initialize has to run before the switches, since it
 * creates both states.
 */
#include "ai/ai_player_controller.h"

#include <algorithm>

#include "foundation/debug_logger.h"
#include "game/card.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"

namespace hearts {

void AIPlayerPassState::OnEnter() {
    AIPlayerController& player = Player();
    auto command =
        std::make_shared<PassCardCommand>(player.PlayerID(), -1, player.PassChoiceToSend(), 0.0f);
    player.OnPassCards.Invoke(command);
    player.SwitchToIdle();
}

void AIPlayerPlayState::OnEnter() {
    AIPlayerController& player = Player();
    auto command =
        std::make_shared<PlayCardCommand>(player.PlayerID(), player.PlayChoiceToSend(), 0.0f);
    player.OnPlayCard.Invoke(command);
    player.SwitchToIdle();
}

AIPlayerController::~AIPlayerController() = default;

void AIPlayerController::Initialize(HeartsGame& game, int playerID, PlayerPawn* pawn,
                                    std::shared_ptr<KnowledgeRepresentationModel> krModel,
                                    std::shared_ptr<AIReasoningSystem> reasoningSystem,
                                    std::shared_ptr<AIRewardSystem> rewardSystem) {
    // The three shared pointers are moved into the base here, so they are empty for the rest of
    // this method.
    PlayerController::Initialize(game, playerID, pawn, std::move(krModel),
                                 std::move(reasoningSystem), std::move(rewardSystem));
    // The machine must not point at the states about to be replaced.
    stateMachine_.Reset();
    passState_ = std::make_unique<AIPlayerPassState>(*this);
    playState_ = std::make_unique<AIPlayerPlayState>(*this);
}

void AIPlayerController::SwitchToIdle() {
    PlayerController::SwitchToIdle();
    const State* top = stateMachine_.GetCurrentState();
    // Pops only this controller's own states, so going idle with anything else on top leaves the
    // stack alone. The unique_ptr members keep the state alive while its OnEnter is still running.
    if (top != nullptr && (top == passState_.get() || top == playState_.get())) {
        stateMachine_.PopState();
    }
}

void AIPlayerController::SwitchToPass() {
    PlayerController::SwitchToPass();
    // Before Initialize there is no state to push, so only the base switch takes effect.
    if (passState_) {
        stateMachine_.PushState(passState_.get());
    }
}

void AIPlayerController::SwitchToPlay() {
    PlayerController::SwitchToPlay();
    if (playState_) {
        stateMachine_.PushState(playState_.get());
    }
}

void AIPlayerController::Update(float deltaTime) {
    stateMachine_.Update(deltaTime);
}

namespace {

std::vector<Card*> HandOf(const AIPlayerController& player) {
    const Hand* hand = player.GetHand();
    return hand != nullptr ? hand->Cards() : std::vector<Card*>{};
}

}  // namespace

std::string AIPlayerController::PlayChoiceToSend() const {
    if (!LastCardPlayChoice().empty()) {
        return LastCardPlayChoice();
    }
    // An empty play would be refused and the seat would never be asked
    // again, so the game would wait for ever.
    const std::vector<Card*> hand = HandOf(*this);
    std::vector<Card*> legal;
    if (const HeartsGame* game = Game(); game != nullptr && game->Rules() != nullptr) {
        legal = game->Rules()->GetValidChoices(hand);
    }
    // With no rules, or no valid choice found, the whole hand becomes the pool, so a seat holding
    // cards still names one.
    const std::vector<Card*>& pool = legal.empty() ? hand : legal;
    if (pool.empty()) {
        return {};
    }
    DebugLogger::LogWarning("AI seat " + std::to_string(PlayerID()) + " plays " +
                            pool.front()->CardID() + " in place of an empty choice");
    return pool.front()->CardID();
}

std::vector<std::string> AIPlayerController::PassChoiceToSend() const {
    std::vector<std::string> choices = LastCardPassChoices();
    const HeartsGame* game = Game();
    const HeartsRules* rules = game != nullptr ? game->Rules() : nullptr;
    // A choice that is long enough goes out unchanged, even if it exceeds the count; without rules
    // the count is unknown.
    if (rules == nullptr || static_cast<int>(choices.size()) >= rules->PassCardCount()) {
        return choices;
    }
    // A short pass would be refused and the round could not start; make it
    // up with the highest cards left, the ones a seat is gladdest to lose.
    std::vector<Card*> rest;
    for (Card* card : HandOf(*this)) {
        // Matching by card ID keeps a card already chosen from being passed twice.
        if (std::find(choices.begin(), choices.end(), card->CardID()) == choices.end()) {
            rest.push_back(card);
        }
    }
    // Sorts highest rank first; equal ranks keep their hand order, so the same hand gives the same
    // pass.
    std::stable_sort(rest.begin(), rest.end(), [rules](const Card* x, const Card* y) {
        return rules->CompareCardRank(x, y) > 0;
    });
    // With a count of 3 and one card chosen, the first two of rest are added. A hand that runs out
    // sooner leaves the pass short.
    for (const Card* card : rest) {
        if (static_cast<int>(choices.size()) >= rules->PassCardCount()) {
            break;
        }
        choices.push_back(card->CardID());
    }
    DebugLogger::LogError("AI seat " + std::to_string(PlayerID()) +
                          " pass choice was short; made up to " + std::to_string(choices.size()));
    return choices;
}

}  // namespace hearts
