// A deal fills every model at once; it must leave each model as adding its
// cards one by one does, through the plays, passes and undos after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ai/knowledge.h"
#include "game/card.h"
#include "game/card_data.h"
#include "tests/support/four_seat_view.h"
#include "tests/support/knowledge_records.h"
#include "tests/support/packaged_deck_test.h"

namespace hearts {
namespace knowledge_deal_test {

// Two sets of models are driven in step, one dealt through KnowledgeUpdater::CardsDealt and the
// other through single additions, and Describe turns both into text so that one string comparison
// covers their whole visible state. The fixture supplies the table view, the deck and the suit
// list that Describe needs. The first test carries both sets through three deals with passes and
// plays, then undoes every update; the second gives a single model small irregular deals. Each
// update must save one undo step on both sides, or the histories fall out of step.
constexpr int Seats = 4;

// Everything a reader of the model sees: records in order with their seats,
// each hand in order with its suits in theirs, sure suits and chances.
std::string Describe(const KnowledgeRepresentationModel& model,
                     const std::vector<const SuitData*>& suits, const std::vector<Card*>& deck) {
    std::string out = testing_support::RecordsOf(model);
    for (int seat = 0; seat < Seats; ++seat) {
        out += "|" + std::to_string(model.GetNumberOfCards(seat)) + ":";
        for (const Card* card : model.GetCardsForPlayer(seat)) {
            out += " " + card->CardID();
        }
        out += " suits";
        for (const SuitData* suit : model.GetSuitsForPlayer(seat)) {
            out +=
                " " + std::to_string(std::find(suits.begin(), suits.end(), suit) - suits.begin());
            out += model.IsGuarenteedToHaveSuit(seat, suit) ? "!" : "";
        }
        // Walks the deck rather than the hand, so a lookup for a card the seat does not hold is
        // compared too.
        for (const Card* card : deck) {
            out += model.GetPercentagePlayerHasCard(seat, *card) > 0.0f ? "+" : ".";
        }
    }
    return out;
}

class KnowledgeDealTest : public testing_support::PackagedDeckTest {
protected:
    void SetUp() override {
        PackagedDeckTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run on a fixture that is not set up.
        if (HasFatalFailure()) {
            return;
        }
        view_ = DeckTable();
        for (const auto& suit : rules_->SuitsData()) {
            suits_.push_back(suit.get());
        }
    }

    // The deal as the model took it before: card by card, in the order dealt.
    static void DealOneByOne(KnowledgeRepresentationModel& model, const SeatCardIDs& hands,
                             const testing_support::FourSeatView& view) {
        // Saved before the reset, so that one undo brings back the state from before the whole
        // deal.
        model.SaveHandKnowledge();
        model.ResetKnowledge(Seats);
        const int owner = model.PlayerID();
        // One bit per seat: 0b1111 for four seats, and owner 2 leaves 0b1011. An owner of -1 keeps
        // all four bits; the range check also keeps it out of the shift, which is undefined for a
        // negative count.
        auto others = static_cast<std::uint8_t>((1u << Seats) - 1u);
        if (owner >= 0 && owner < Seats) {
            others = static_cast<std::uint8_t>(others & ~(1u << owner));
        }
        for (const auto& [seat, ids] : hands) {
            for (const std::string& id : ids) {
                // The owner knows its own cards for certain; a card dealt elsewhere could be with
                // any of the other seats, so it is added for all of them.
                if (seat == owner) {
                    model.AddCard(owner, id, view.CardByID(id));
                } else {
                    model.AddCardForPlayers(others, id, view.CardByID(id));
                }
            }
        }
    }

    std::string DescribeAll(const std::vector<KnowledgeRepresentationModel*>& models) const {
        std::string out;
        for (const KnowledgeRepresentationModel* model : models) {
            out += Describe(*model, suits_, deck_) + "\n";
        }
        return out;
    }

    testing_support::FourSeatView view_;
    std::vector<const SuitData*> suits_;
};

TEST_F(KnowledgeDealTest, AWholeDealMatchesTheCardByCardDealThroughLaterUpdatesAndUndos) {
    std::mt19937 random(11);
    // The table's seats, and a model whose seat is none of them.
    const std::vector<int> owners{0, 1, 2, 3, -1};
    std::vector<KnowledgeRepresentationModel> dealt;
    std::vector<KnowledgeRepresentationModel> oneByOne;
    for (int owner : owners) {
        dealt.emplace_back(owner, Seats);
        oneByOne.emplace_back(owner, Seats);
    }
    std::vector<KnowledgeRepresentationModel*> dealtModels;
    std::vector<KnowledgeRepresentationModel*> plainModels;
    // The pointers are taken only once both vectors are full, since a growing vector may move its
    // models.
    for (std::size_t i = 0; i < owners.size(); ++i) {
        dealtModels.push_back(&dealt[i]);
        plainModels.push_back(&oneByOne[i]);
    }
    int steps = 0;
    for (int round = 0; round < 3; ++round) {
        // Four cards stay out of the deal, for a record added after it.
        std::vector<Card*> shuffled = deck_;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        SeatCardIDs hands;
        // Adding 4 to the index, rather than taking it from the size, avoids unsigned wraparound.
        // A deck of 52 deals 48 cards, 12 to each seat.
        for (std::size_t i = 0; i + 4 < shuffled.size(); ++i) {
            hands[static_cast<int>(i % Seats)].push_back(shuffled[i]->CardID());
        }
        KnowledgeUpdater::CardsDealt(dealtModels, view_, hands);
        for (KnowledgeRepresentationModel* model : plainModels) {
            DealOneByOne(*model, hands, view_);
        }
        // Counts the updates to undo later: one for the deal, one for the passes and eight for the
        // plays make 10 a round, 30 in all. The lone AddCard below is not counted.
        ++steps;
        ASSERT_EQ(DescribeAll(dealtModels), DescribeAll(plainModels)) << "round " << round;

        // The models share the deal's ids: a record added to one is its own.
        Card* left = shuffled.back();
        // Only the pair for owner 1 takes this card; if it leaked into another dealt model, that
        // model would differ from its plain partner.
        dealt[1].AddCard(2, left->CardID(), left);
        oneByOne[1].AddCard(2, left->CardID(), left);
        ASSERT_EQ(DescribeAll(dealtModels), DescribeAll(plainModels)) << "round " << round;

        const std::vector<KnowledgeUpdater::Pass> passes{{0, 1, {hands[0][0], hands[0][1]}},
                                                         {2, 3, {hands[2][0]}}};
        KnowledgeUpdater::CardsPassed(dealtModels, view_, passes);
        KnowledgeUpdater::CardsPassed(plainModels, view_, passes);
        ++steps;
        for (int play = 0; play < 8; ++play) {
            const int seat = play % Seats;
            // The hands are not updated after the passes, so plays start at index 2, beyond the
            // passed cards at 0 and 1. The last play, 7, takes index 9 of seat 3.
            const std::string& id = hands[seat][static_cast<std::size_t>(2 + play)];
            view_.leadSeat = -1;
            KnowledgeUpdater::CardPlayed(dealtModels, view_, seat, id, false);
            KnowledgeUpdater::CardPlayed(plainModels, view_, seat, id, false);
            ++steps;
            ASSERT_EQ(DescribeAll(dealtModels), DescribeAll(plainModels))
                << "round " << round << " play " << play;
        }
    }
    // Back over every update, across the deals.
    for (int step = 0; step < steps; ++step) {
        for (std::size_t i = 0; i < owners.size(); ++i) {
            dealt[i].UndoHandKnowledge();
            oneByOne[i].UndoHandKnowledge();
        }
        ASSERT_EQ(DescribeAll(dealtModels), DescribeAll(plainModels)) << "undo " << step;
    }
    // An empty history shows that each counted update saved exactly one step.
    EXPECT_EQ(dealt[0].HistorySize(), 0u);
}

TEST_F(KnowledgeDealTest, ADealTheWholeFillCannotTakeGoesCardByCard) {
    struct Case {
        const char* name;
        SeatCardIDs hands;
        // How many cards seat 0 must hold after the deal: a repeated id counts once and an unknown
        // one not at all.
        int ownCards;
    };
    const std::vector<Case> cases = {
        {"a card dealt twice to one seat", {{0, {"2C", "3C", "2C"}}, {1, {"4C"}}}, 2},
        {"a card dealt to two seats", {{0, {"2C", "3C"}}, {1, {"4C", "3C"}}}, 2},
        {"a seat past the table", {{0, {"2C"}}, {1, {"4C"}}, {7, {"5C"}}}, 1},
        {"an unknown id", {{0, {"2C", "NOPE"}}, {1, {"4C"}}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnowledgeRepresentationModel dealt(0, Seats);
        KnowledgeRepresentationModel plain(0, Seats);
        std::vector<KnowledgeRepresentationModel*> models{&dealt};
        KnowledgeUpdater::CardsDealt(models, view_, c.hands);
        plain.SaveHandKnowledge();
        plain.ResetKnowledge(Seats);
        for (const auto& [seat, ids] : c.hands) {
            for (const std::string& id : ids) {
                Card* card = view_.CardByID(id);
                if (card == nullptr) {
                    continue;
                }
                for (int other = 0; other < Seats; ++other) {
                    // True when both are seat 0 or neither is. A card dealt to seat 7 therefore
                    // goes to seats 1, 2 and 3, like any other card seat 0 does not own.
                    if ((seat == 0) == (other == 0)) {
                        plain.AddCard(other, id, card);
                    }
                }
            }
        }
        EXPECT_EQ(Describe(dealt, suits_, deck_), Describe(plain, suits_, deck_));
        // A fixed number, so the case still fails if both models are wrong in the same way.
        EXPECT_EQ(dealt.GetNumberOfCards(0), c.ownCards);
    }
}

}  // namespace knowledge_deal_test
}  // namespace hearts
