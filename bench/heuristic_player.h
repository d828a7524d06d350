#pragma once
// The strength benchmarks' simple opponent.
#include <algorithm>
#include <vector>

#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_rules.h"
#include "hand_table.h"

namespace bench {

// The opponent: no memory, no reading of the others, a few fixed habits.
class HeuristicPlayer {
public:
    explicit HeuristicPlayer(const hearts::HeartsRules& rules) : rules_(&rules) {}

    // Its three highest cards, the point cards first among equals.
    std::vector<hearts::Card*> Pass(std::vector<hearts::Card*> hand, int count) const {
        std::sort(hand.begin(), hand.end(), [this](const hearts::Card* a, const hearts::Card* b) {
            const int ra = Rank(a), rb = Rank(b);
            if (ra != rb) {
                return ra > rb;
            }
            return Points(a) > Points(b);
        });
        hand.resize(static_cast<std::size_t>(std::min<int>(count, static_cast<int>(hand.size()))));
        return hand;
    }

    hearts::Card* Play(const bench::HandTable& table, const std::vector<hearts::Card*>& valid,
                       int seat) const {
        const hearts::Card* lead = table.LeadCard();
        if (lead == nullptr) {
            return Lowest(valid);
        }
        const hearts::SuitData* led = lead->GetCardData()->Suit();
        if (!valid.front()->GetCardData()->CompareSuit(led)) {
            return Discard(valid);
        }
        // The card to stay under: the highest of the led suit so far.
        const hearts::Card* winning = lead;
        int playedCount = 0;
        for (int s = 0; s < bench::Seats; ++s) {
            for (const hearts::Card* card : table.played[static_cast<std::size_t>(s)]) {
                ++playedCount;
                if (card->GetCardData()->CompareSuit(led) && Rank(card) > Rank(winning)) {
                    winning = card;
                }
            }
        }
        std::vector<hearts::Card*> safe;
        for (hearts::Card* card : valid) {
            if (Rank(card) < Rank(winning)) {
                safe.push_back(card);
            }
        }
        if (!safe.empty()) {
            return Lowest(safe);
        }
        // Last to play takes the trick anyway: out with the highest card,
        // though never the queen of spades onto its own trick.
        if (playedCount == bench::Seats - 1) {
            hearts::Card* best = nullptr;
            for (hearts::Card* card : valid) {
                if (!IsQueenOfSpades(card) && (best == nullptr || Rank(card) > Rank(best))) {
                    best = card;
                }
            }
            if (best != nullptr) {
                return best;
            }
        }
        (void)seat;
        return Lowest(valid);
    }

private:
    int Rank(const hearts::Card* card) const {
        return rules_->GetRankValue(card->GetCardData()->Rank());
    }
    int Points(const hearts::Card* card) const {
        return rules_->GetPointsForCard(*card->GetCardData());
    }
    static bool IsQueenOfSpades(const hearts::Card* card) { return card->CardID() == "QS"; }
    static bool IsHeart(const hearts::Card* card) {
        return card->GetCardData()->Suit()->ID() == "H";
    }

    // The lowest card; among equals a card without points.
    hearts::Card* Lowest(const std::vector<hearts::Card*>& cards) const {
        return *std::min_element(cards.begin(), cards.end(),
                                 [this](const hearts::Card* a, const hearts::Card* b) {
                                     const int ra = Rank(a), rb = Rank(b);
                                     if (ra != rb) {
                                         return ra < rb;
                                     }
                                     return Points(a) < Points(b);
                                 });
    }

    // Void in the led suit: the queen of spades, else the highest heart,
    // else the highest card.
    hearts::Card* Discard(const std::vector<hearts::Card*>& valid) const {
        for (hearts::Card* card : valid) {
            if (IsQueenOfSpades(card)) {
                return card;
            }
        }
        hearts::Card* heart = nullptr;
        hearts::Card* highest = nullptr;
        for (hearts::Card* card : valid) {
            if (IsHeart(card) && (heart == nullptr || Rank(card) > Rank(heart))) {
                heart = card;
            }
            if (highest == nullptr || Rank(card) > Rank(highest)) {
                highest = card;
            }
        }
        return heart != nullptr ? heart : highest;
    }

    const hearts::HeartsRules* rules_;
};

}  // namespace bench
