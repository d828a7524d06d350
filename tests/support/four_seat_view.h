/*
 * Answers the AI's questions about a game from plain public fields, so a test can pose a position
 * directly. Most queries return a field as it stands, while hearts broken, not the first trick, a
 * possible moon shot and 13 cards per player are fixed. Nothing keeps the fields consistent with
 * each other: a test fills deck, byID and the per-seat lists itself.
 */
#pragma once
// Four seats over the whole deck without a scene: what the AI reads of a
// running game, set field by field by a test.
#include <map>
#include <string>
#include <vector>

#include "ai/knowledge.h"
#include "game/card.h"
#include "game/hearts_rules.h"

namespace testing_support {

class FourSeatView : public hearts::AIGameView {
public:
    using Card = hearts::Card;

    const hearts::HeartsRules& Rules() const override { return *rules; }
    int PlayerCount() const override { return 4; }
    std::vector<Card*> DeckCards() const override { return deck; }
    Card* CardByID(const std::string& id) const override {
        const auto it = byID.find(id);
        return it == byID.end() ? nullptr : it->second;
    }
    Card* LeadCard() const override {
        // The lead is the first card played by leadSeat. It is null while leadSeat is -1 or that
        // seat has played nothing.
        return leadSeat < 0 || played[leadSeat].empty() ? nullptr : played[leadSeat].front();
    }
    bool IsFirstTrick() const override { return false; }
    bool IsHeartsBroken() const override { return true; }
    bool IsShootTheMoonPossible() const override { return true; }
    std::vector<int> PlayerTotalPoints() const override { return totals; }
    int CardsPerPlayer() const override { return 13; }
    std::vector<Card*> HandCards(int seat) const override { return hands[seat]; }
    std::vector<Card*> PlayedCards(int seat) const override { return played[seat]; }
    std::vector<Card*> WonCards(int seat) const override { return won[seat]; }

    // Must be set before Rules() is called, which dereferences it.
    const hearts::HeartsRules* rules = nullptr;
    std::vector<Card*> deck;
    std::map<std::string, Card*> byID;
    std::vector<Card*> hands[4];
    std::vector<Card*> played[4];
    std::vector<Card*> won[4];
    int leadSeat = -1;
    std::vector<int> totals{0, 0, 0, 0};
};

}  // namespace testing_support
