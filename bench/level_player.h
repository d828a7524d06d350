/*
 * Turns the reasoning system's reward values into cards that can really be played. Pass and Play
 * both run the strategy check, generate rewards from the shared model, let the reward system name
 * card IDs and look these up on the table. The results are checked against the hand or the valid
 * cards before they are returned. Neither method moves a card, so the caller applies the choice to
 * the table.
 */
#pragma once
// The computer seat under test at a bare table, choosing as its seat
// controller does: a pass made up to the count and an illegal play replaced
// by a legal card, each counted, so the hand goes on.
#include <algorithm>
#include <string>
#include <vector>

#include "ai/knowledge.h"
#include "ai/reasoning_system.h"
#include "ai/reward_system.h"
#include "game/card.h"
#include "hand_table.h"
#include "heuristic_player.h"

namespace bench {

// Holds references only, so all four objects must outlive it.
struct LevelPlayer {
    hearts::KnowledgeRepresentationModel& model;
    hearts::AIReasoningSystem& reasoning;
    hearts::AIRewardSystem& reward;
    HeuristicPlayer& heuristic;

    std::vector<hearts::Card*> Pass(HandTable& t, int seat, int count, int& madeUp) {
        const auto& hand = t.hands[static_cast<std::size_t>(seat)];
        std::vector<hearts::Card*> cards;
        reasoning.CheckStrategyForPass(t, model, seat);
        const auto& result = reasoning.GenerateRewardValuesForPass(t, model, seat, seat);
        for (const std::string& id : reward.ChooseCardsToPass(result, count)) {
            hearts::Card* card = t.CardByID(id);
            // Drops an ID that is unknown, not in this hand or already taken, so no card is passed
            // twice.
            if (card != nullptr && std::find(hand.begin(), hand.end(), card) != hand.end() &&
                std::find(cards.begin(), cards.end(), card) == cards.end()) {
                cards.push_back(card);
            }
        }
        // madeUp rises once per short pass, not once per missing card.
        if (static_cast<int>(cards.size()) < count) {
            ++madeUp;
            // Asking for the whole hand, not just count cards, leaves enough to fill up from when
            // the top ones are already chosen.
            for (hearts::Card* card : heuristic.Pass(hand, HandSize)) {
                if (static_cast<int>(cards.size()) < count &&
                    std::find(cards.begin(), cards.end(), card) == cards.end()) {
                    cards.push_back(card);
                }
            }
        }
        return cards;
    }

    hearts::Card* Play(HandTable& t, const std::vector<hearts::Card*>& valid, int seat,
                       int& madeUp) {
        reasoning.CheckStrategyForPlay(t, model, seat);
        // A negative leadSeat means no card lies on the table, so this seat leads.
        const int lead = t.leadSeat < 0 ? seat : t.leadSeat;
        const auto& result = reasoning.GenerateRewardValuesForPlay(t, model, lead, seat);
        const std::string id = result.LeadPlayerID() == seat ? reward.ChooseCardToLead(result)
                                                             : reward.ChooseCardToFollow(result);
        hearts::Card* card = t.CardByID(id);
        if (card == nullptr || std::find(valid.begin(), valid.end(), card) == valid.end()) {
            ++madeUp;
            // Needs at least one valid card.
            return valid.front();
        }
        return card;
    }
};

}  // namespace bench
