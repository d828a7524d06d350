#include "ai/strategy_modifier.h"

#include <algorithm>

#include "ai/ai_simulation_result.h"
#include "game/card.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "platform/mathf.h"

namespace hearts {

namespace {

// The tuning balanced its weights against the number of scorers in a list, so
// a scorer with weight 0, or one without an answer for this phase, still
// enlarges the divisor.
template <class Answer>
float WeightedAverage(const ModifierList& modifiers, Answer answer) {
    if (modifiers.empty()) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (const auto& modifier : modifiers) {
        if (modifier) {
            sum += answer(*modifier) * modifier->Weight();
        }
    }
    return sum / static_cast<float>(modifiers.size());
}

}  // namespace

void AIStrategyModifier::CacheDataForPass(const HeartsRules&, const AISimulationResult&) {}

float AIStrategyModifier::GenerateRewardValueForPass(const HeartsRules&, const Card&,
                                                     const TrickCards&, const AISimulationResult&) {
    return 0.0f;
}

void AIStrategyModifier::CacheDataForPlay(const HeartsRules&, const Card&,
                                          const AISimulationResult&) {}

float AIStrategyModifier::GenerateRewardValueForPlay(const HeartsRules&, const Card&,
                                                     const TrickCards&, const AISimulationResult&) {
    return 0.0f;
}

void AIStrategyModifier::Serialize(platform::json::Archive& ar) {
    ar("Weight", weight_);
    ar("Min", min_);
    ar("Max", max_);
}

float AIStrategyModifier::Lerp(float t) const {
    return platform::Lerp(min_, max_, t);
}

AIStrategy::AIStrategy(AIStrategyType strategyType, ModifierList passModifiers,
                       ModifierList playModifiers)
    : strategyType_(strategyType),
      passModifiers_(std::move(passModifiers)),
      playModifiers_(std::move(playModifiers)) {}

void AIStrategy::CacheDataForPassSimulation(const HeartsRules& rules,
                                            const AISimulationResult& result) {
    for (const auto& modifier : passModifiers_) {
        if (modifier) {
            modifier->CacheDataForPass(rules, result);
        }
    }
}

float AIStrategy::CalculateRewardValueForPass(const HeartsRules& rules, const Card& simulatedCard,
                                              const TrickCards& trick,
                                              const AISimulationResult& result) {
    return WeightedAverage(passModifiers_, [&](AIStrategyModifier& modifier) {
        return modifier.GenerateRewardValueForPass(rules, simulatedCard, trick, result);
    });
}

void AIStrategy::CacheDataForTrickSimulation(const HeartsRules& rules, const Card& simulatedCard,
                                             const AISimulationResult& result) {
    for (const auto& modifier : playModifiers_) {
        if (modifier) {
            modifier->CacheDataForPlay(rules, simulatedCard, result);
        }
    }
}

float AIStrategy::CalculateRewardValueForTrick(const HeartsRules& rules, const Card& simulatedCard,
                                               const TrickCards& trick,
                                               const AISimulationResult& result) {
    return WeightedAverage(playModifiers_, [&](AIStrategyModifier& modifier) {
        return modifier.GenerateRewardValueForPlay(rules, simulatedCard, trick, result);
    });
}

namespace modifier_facts {

int TrickWinner(const HeartsRules& rules, const TrickCards& trick,
                const AISimulationResult& result) {
    if (trick.empty()) {
        return -1;
    }
    const int position = rules.GetTrickWinner(trick, trick.front());
    const auto& seats = result.PlayerIDForTrickIndex();
    const auto it = seats.find(position);
    return it == seats.end() ? -1 : it->second;
}

bool TrickCarriesPoints(const HeartsRules& rules, const TrickCards& trick) {
    return rules.GetPointsForTrick(trick) > 0;
}

bool DecidingSeatLeads(const AISimulationResult& result) {
    return result.LeadPlayerID() == result.PlayerIDToSim();
}

bool DecidingSeatWins(const HeartsRules& rules, const TrickCards& trick,
                      const AISimulationResult& result) {
    return TrickWinner(rules, trick, result) == result.PlayerIDToSim();
}

bool HasID(const Card& card, std::string_view cardID) {
    return card.GetCardData() != nullptr && card.GetCardData()->ID() == cardID;
}

bool HasSuitID(const Card& card, std::string_view suitID) {
    return card.Suit() != nullptr && card.Suit()->ID() == suitID;
}

bool ContainsID(const std::vector<Card*>& cards, std::string_view cardID) {
    return std::any_of(cards.begin(), cards.end(),
                       [&](const Card* card) { return card != nullptr && HasID(*card, cardID); });
}

int TrickOfRound(const HeartsRules& rules) {
    constexpr int tricksPerRound = 13;
    const HeartsGame* game = rules.Game();
    return game == nullptr ? 0 : game->CurrentTrick() % tricksPerRound;
}

}  // namespace modifier_facts

}  // namespace hearts
