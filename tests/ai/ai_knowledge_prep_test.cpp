// The knowledge model against a plain model of the same (every hand a list
// in the order its cards came, every record its seats in theirs) over long
// random runs of the updates and undos the game makes, and a follow's cards
// under the plain rules against the rules asked card by card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ai/knowledge.h"
#include "ai/reasoning_system.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_rules.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/resources.h"
#include "tests/support/four_seat_view.h"
#include "tests/support/knowledge_records.h"
#include "tests/support/packaged_deck_test.h"

namespace hearts {
namespace {

using platform::Resources;

// Seat numbers run from 0 to 3 throughout; this sizes the hand arrays and bounds the random seat
// picks.
constexpr int Seats = 4;

class KnowledgePrepTest : public testing_support::PackagedDeckTest {
protected:
    void SetUp() override {
        PackagedDeckTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the table would be built from a deck that failed to load.
        if (HasFatalFailure()) {
            return;
        }
        view_ = DeckTable();
    }

    testing_support::FourSeatView view_;
};

// What the model should hold, kept the plain way.
struct PlainModel {
    // Seats stand in the order they were added. A record whose seats are all gone stays in the
    // list, so its card keeps its old place if it is added again.
    struct Record {
        Card* card = nullptr;
        std::vector<int> seats;
    };
    std::vector<Record> records;
    std::vector<Card*> hands[Seats];

    // Returns null for a card not added since the last deal. The pointer goes into a vector, so it
    // must not be used after a new record is pushed.
    Record* Find(const Card* card) {
        for (Record& record : records) {
            if (record.card == card) {
                return &record;
            }
        }
        return nullptr;
    }
    // Erasing what std::remove leaves keeps the order of the remaining seats, which the comparison
    // depends on. A seat that is not listed changes nothing.
    static void Drop(std::vector<int>& seats, int seat) {
        seats.erase(std::remove(seats.begin(), seats.end(), seat), seats.end());
    }
    static void Drop(std::vector<Card*>& hand, const Card* card) {
        hand.erase(std::remove(hand.begin(), hand.end(), card), hand.end());
    }
    // Record and hand are checked separately, so adding a card twice for the same seat changes
    // neither list nor its order.
    void Add(int seat, Card* card) {
        Record* record = Find(card);
        if (record == nullptr) {
            records.push_back({card, {seat}});
        } else if (std::find(record->seats.begin(), record->seats.end(), seat) ==
                   record->seats.end()) {
            record->seats.push_back(seat);
        }
        if (std::find(hands[seat].begin(), hands[seat].end(), card) == hands[seat].end()) {
            hands[seat].push_back(card);
        }
    }
    // A card without a record is in no hand either, so there is nothing to do for it.
    void Remove(int seat, Card* card) {
        if (Record* record = Find(card)) {
            Drop(record->seats, seat);
            Drop(hands[seat], card);
        }
    }
    void RemoveFromAll(Card* card) {
        if (Record* record = Find(card)) {
            record->seats.clear();
            for (auto& hand : hands) {
                Drop(hand, card);
            }
        }
    }
    // The kept cards go to a separate list so the hand is not changed while it is walked. Find
    // cannot return null here: a card enters a hand only together with its record, and single
    // records are never erased.
    void RemoveSuit(int seat, const SuitData* suit) {
        std::vector<Card*> kept;
        for (Card* card : hands[seat]) {
            if (card->GetCardData()->Suit() == suit) {
                Drop(Find(card)->seats, seat);
            } else {
                kept.push_back(card);
            }
        }
        hands[seat] = kept;
    }
    // An undo rebuilds every hand from the records, in record order.
    void RebuildHands() {
        // Hand order can change here. After adding A and B, removing A and adding it again, the
        // hand reads B, A while the records read A, B; the rebuild gives A, B.
        for (int seat = 0; seat < Seats; ++seat) {
            hands[seat].clear();
            for (const Record& record : records) {
                if (std::find(record.seats.begin(), record.seats.end(), seat) !=
                    record.seats.end()) {
                    hands[seat].push_back(record.card);
                }
            }
        }
    }
};

// Every record in its order with its seats in theirs, then each hand.
std::string Describe(const KnowledgeRepresentationModel& model) {
    // The text must match the other overload character for character, since the test compares the
    // two strings.
    std::string out = testing_support::RecordsOf(model);
    for (int seat = 0; seat < Seats; ++seat) {
        out += "|";
        for (const Card* card : model.GetCardsForPlayer(seat)) {
            out += " " + card->CardID();
        }
    }
    return out;
}

// A card held first by seat 2 and then by seat 0 reads "QS=20 ", so a wrong seat order shows up as
// well as a wrong seat. A record with no seats still prints its ID.
std::string Describe(const PlainModel& plain) {
    std::string out;
    for (const auto& record : plain.records) {
        out += record.card->CardID() + "=";
        for (int seat : record.seats) {
            out += std::to_string(seat);
        }
        out += " ";
    }
    for (const auto& hand : plain.hands) {
        out += "|";
        for (const Card* card : hand) {
            out += " " + card->CardID();
        }
    }
    return out;
}

// The suits of a hand as a set: their order is the model's own.
std::vector<const SuitData*> SuitSet(std::vector<const SuitData*> suits) {
    // Sorting by address gives both sides of a comparison the same order. Duplicates are kept, so
    // a suit the model listed twice would fail the test.
    std::sort(suits.begin(), suits.end());
    return suits;
}

TEST_F(KnowledgePrepTest, RandomUpdatesAndUndosKeepTheModelAsThePlainOne) {
    // The fixed seed and the plain modulo, rather than a library distribution, give the same
    // sequence on every run, so a failure can be repeated.
    std::mt19937 random(77);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<const SuitData*> suits;
    for (const auto& suit : rules_->SuitsData()) {
        suits.push_back(suit.get());
    }
    for (int run = 0; run < 20; ++run) {
        KnowledgeRepresentationModel model(0, Seats);
        PlainModel plain;
        // Runs parallel to the model's own history: one copy is pushed for each save and one
        // popped for each undo. Each copy owns its lists, so later updates leave it alone.
        std::vector<PlainModel> saved;
        std::string log;
        for (int step = 0; step < 400; ++step) {
            // Card, seat and operation are drawn at every step, even for operations that ignore
            // some of them.
            Card* card = deck_[static_cast<std::size_t>(pick(static_cast<int>(deck_.size())))];
            const int seat = pick(Seats);
            const int op = pick(100);
            std::string did;
            // The ranges are weights out of 100. Saves and deals take 16 and undos 8, so the
            // history tends to grow and undos step back through states of varied age.
            if (op < 40) {
                did = "add";
                model.AddCard(seat, card->CardID(), card);
                plain.Add(seat, card);
            } else if (op < 52) {
                did = "remove";
                model.RemoveCard(seat, card->CardID());
                plain.Remove(seat, card);
            } else if (op < 62) {
                did = "remove from all";
                // Both overloads, by card and by ID, must have the same effect, so either may be
                // picked.
                if (pick(2) == 0) {
                    model.RemoveCardFromAllPlayers(*card);
                } else {
                    model.RemoveCardFromAllPlayers(card->CardID());
                }
                plain.RemoveFromAll(card);
            } else if (op < 68) {
                did = "remove suit";
                const SuitData* suit = suits[static_cast<std::size_t>(pick(4))];
                model.RemoveSuit(seat, suit);
                plain.RemoveSuit(seat, suit);
            } else if (op < 76) {
                did = "move";
                // A move leaves the seat as the sole holder. In the plain model the removal has to
                // come first, or it would take the new holder away too; a seat that already had
                // the card gets it back at the end of its hand.
                model.SetCardToPlayer(seat, card->CardID(), card);
                plain.RemoveFromAll(card);
                plain.Add(seat, card);
            } else if (op < 88) {
                did = "save";
                model.SaveHandKnowledge();
                saved.push_back(plain);
            } else if (op < 92) {
                // As a deal: saved first, then every record goes.
                did = "deal";
                model.SaveHandKnowledge();
                saved.push_back(plain);
                model.ResetKnowledge(Seats);
                plain = PlainModel{};
            } else if (!saved.empty()) {
                did = "undo";
                model.UndoHandKnowledge();
                plain = saved.back();
                saved.pop_back();
                plain.RebuildHands();
            }
            log += did + " " + card->CardID() + " " + std::to_string(seat) + "; ";
            // The first difference ends the test, and the log then lists every step of the run
            // that led to it.
            ASSERT_EQ(Describe(model), Describe(plain))
                << log << "\n"
                << "run " << run << " step " << step << " after " << did << " of " << card->CardID()
                << " for seat " << seat;
            for (int s = 0; s < Seats; ++s) {
                ASSERT_EQ(model.GetNumberOfCards(s), static_cast<int>(plain.hands[s].size()));
                std::vector<const SuitData*> held;
                for (const Card* card : plain.hands[s]) {
                    held.push_back(card->GetCardData()->Suit());
                }
                // The first unique drops only equal neighbours; sorting brings the rest together
                // for the second. Suits C, C, D, C become C, D, C and, once sorted, one C and one
                // D.
                held.erase(std::unique(held.begin(), held.end()), held.end());
                std::sort(held.begin(), held.end());
                held.erase(std::unique(held.begin(), held.end()), held.end());
                ASSERT_EQ(SuitSet(model.GetSuitsForPlayer(s)), held)
                    << "run " << run << " step " << step << " seat " << s;
                for (const SuitData* suit : suits) {
                    // A seat is sure of a suit when some card of that suit has this seat alone in
                    // its record. Seats {2} on the QS make seat 2 sure of spades; seats {2, 0}
                    // make neither sure.
                    bool sure = false;
                    for (Card* held : plain.hands[s]) {
                        const auto* record = plain.Find(held);
                        sure = sure || (held->GetCardData()->Suit() == suit &&
                                        record->seats == std::vector<int>{s});
                    }
                    ASSERT_EQ(model.IsGuarenteedToHaveSuit(s, suit), sure)
                        << "run " << run << " step " << step << " seat " << s;
                }
            }
        }
    }
}

// Rules of their own that answer each play as the plain rules do, so the
// model's lists are narrowed by asking them card by card.
class AskedCardByCard : public HeartsRules {
public:
    bool IsValidCardPlay(const std::vector<Card*>& handCards, const Card* playedCard,
                         const Card* leadCard, bool isFirstTrick, bool isHeartsBroken,
                         int playerID) const override {
        // Counted before the refusal, so a forbidden card counts as asked too.
        ++asked;
        if (forbidden != nullptr && playedCard == forbidden) {
            return false;
        }
        return HeartsRules::IsValidCardPlay(handCards, playedCard, leadCard, isFirstTrick,
                                            isHeartsBroken, playerID);
    }
    // Mutable because the override that counts is const.
    mutable int asked = 0;
    const Card* forbidden = nullptr;
};

class RulesView : public testing_support::FourSeatView {
public:
    // The own pointer must be set before the view is used, and its rules must outlive the view.
    const HeartsRules& Rules() const override { return *own; }
    const HeartsRules* own = nullptr;
};

TEST_F(KnowledgePrepTest, AFollowUnderThePlainRulesKeepsWhatTheRulesAllowCardByCard) {
    std::mt19937 random(5);
    // This model holds no cards, so it makes no seat sure of a suit.
    const KnowledgeRepresentationModel model(0, Seats);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<Card*> shuffled = deck_;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        // Short hands often miss the led suit; first tricks with them test
        // the point cards' rule, all-point hands included.
        AISimulationSystem::KnowledgeList lists(Seats);
        // Card 0 is the lead, so dealing starts at 1. Seat 0 gets one card and the others one to
        // six, which uses at most 20 cards with the lead.
        std::size_t next = 1;
        Card* lead = shuffled[0];
        for (int seat = 0; seat < Seats; ++seat) {
            lists[static_cast<std::size_t>(seat)].PlayerID = seat;
            const std::size_t size = seat == 0 ? 1 : 1 + random() % 6;
            for (std::size_t i = 0; i < size; ++i) {
                lists[static_cast<std::size_t>(seat)].Cards.push_back(shuffled[next++]);
            }
        }
        // Every trial divisible by ten is also even, so this hand always meets a first trick. Its
        // cards may also sit in another entry, but the expected answer is worked out for each
        // entry alone.
        if (trial % 10 == 0) {
            // A hand of nothing but point cards.
            lists[2].Cards.clear();
            for (Card* card : deck_) {
                if (rules_->GetPointCard(*card->GetCardData()) != nullptr && card != lead &&
                    lists[2].Cards.size() < 3) {
                    lists[2].Cards.push_back(card);
                }
            }
        }
        const bool firstTrick = trial % 2 == 0;
        AISimulationSystem::KnowledgeList plain;
        AISimulationSystem::NarrowAfterLeadPlay(view_, model, lists, lead, 0, firstTrick, false,
                                                true, plain);
        ASSERT_EQ(plain.size(), lists.size());
        EXPECT_EQ(plain[0].Cards, lists[0].Cards) << "the lead's own entry stays";
        for (std::size_t k = 1; k < lists.size(); ++k) {
            const auto expected =
                rules_->GetValidChoices(lists[k].Cards, lead, firstTrick, false, lists[k].PlayerID);
            // A list of one card is expected back unchanged, whatever GetValidChoices says about
            // it.
            const auto& kept = lists[k].Cards.size() > 1 ? expected : lists[k].Cards;
            EXPECT_EQ(plain[k].Cards, kept) << "trial " << trial << " entry " << k;
        }
    }

    // Rules of another class are asked card by card, and what they refuse
    // is left out.
    AskedCardByCard own;
    const auto data = Resources::LoadJson("Databases/Rules/HeartsRules");
    ASSERT_TRUE(data);
    ASSERT_TRUE(own.LoadValues((*data)["heartsRules"], "Databases/Rules/HeartsRules"));
    RulesView view;
    view.rules = rules_;
    view.own = &own;
    Card* lead = deck_[0];
    AISimulationSystem::KnowledgeList lists(2);
    lists[0] = {0, {lead}};
    lists[1] = {1, {}};
    // All three cards follow the lead's suit, so the refusal expected below comes from the
    // forbidden card.
    for (Card* card : deck_) {
        if (card != lead && card->GetCardData()->Suit() == lead->GetCardData()->Suit() &&
            lists[1].Cards.size() < 3) {
            lists[1].Cards.push_back(card);
        }
    }
    // Forbidding the middle card also shows that the cards around it keep their order.
    own.forbidden = lists[1].Cards[1];
    AISimulationSystem::KnowledgeList narrowed;
    AISimulationSystem::NarrowAfterLeadPlay(view, model, lists, lead, 0, false, true, true,
                                            narrowed);
    // One question for each card of entry 1, the refused one included, and none for the lead's own
    // entry.
    EXPECT_EQ(own.asked, 3);
    EXPECT_EQ(narrowed[1].Cards, (std::vector<Card*>{lists[1].Cards[0], lists[1].Cards[2]}));
}

// Narrowing the same lists for the next lead answers the entries whose
// cards changed: the walk keeps the steps of the others.
TEST_F(KnowledgePrepTest, NarrowingAgainAnswersTheEntriesThatChanged) {
    const KnowledgeRepresentationModel model(0, Seats);
    const auto cards = [&](std::initializer_list<const char*> ids) {
        std::vector<Card*> out;
        // An unknown ID makes at() throw, which fails the test instead of passing on a null card.
        for (const char* id : ids) {
            out.push_back(byID_.at(id));
        }
        return out;
    };
    AISimulationSystem::KnowledgeList lists(Seats);
    // Seat 0 holds both cards led below. The lists stay the same throughout; only the lead
    // changes.
    lists[0] = {0, cards({"2C", "3S"})};
    lists[1] = {1, cards({"4C", "5S", "6C", "7S"})};
    // Void in both led suits: every card both times.
    lists[2] = {2, cards({"8H", "9H", "10H"})};
    lists[3] = {3, cards({"JD"})};
    struct Lead {
        const char* card;
        // Bit k is set when entry k differs from what the storage held before the call, so 0b0010
        // means entry 1 alone.
        std::uint64_t changed;
    };
    // Seat 1 keeps 4C and 6C under the 2C, and 5S and 7S under the 3S, so each switch of lead
    // changes its entry. The other entries come out the same under both leads.
    const Lead leads[] = {
        {"2C", 0b1111},  // all new to the empty storage
        {"2C", 0b0000},  // the same again
        {"3S", 0b0010},  // only the seat with both suits
        {"3S", 0b0000}, {"2C", 0b0010},
    };
    // Declared outside the loop because each call compares with the result the previous one left
    // here.
    AISimulationSystem::KnowledgeList narrowed;
    for (const Lead& lead : leads) {
        Card* card = byID_.at(lead.card);
        const std::uint64_t changed = AISimulationSystem::NarrowAfterLeadPlay(
            view_, model, lists, card, 0, false, false, true, narrowed);
        EXPECT_EQ(changed, lead.changed) << lead.card;
        // Empty storage forces a full answer, so an entry wrongly kept from the previous lead
        // shows up as a difference.
        AISimulationSystem::KnowledgeList fresh;
        AISimulationSystem::NarrowAfterLeadPlay(view_, model, lists, card, 0, false, false, true,
                                                fresh);
        ASSERT_EQ(narrowed.size(), fresh.size());
        for (std::size_t k = 0; k < fresh.size(); ++k) {
            EXPECT_EQ(narrowed[k].PlayerID, fresh[k].PlayerID);
            EXPECT_EQ(narrowed[k].Cards, fresh[k].Cards) << lead.card << " entry " << k;
        }
    }
}

}  // namespace
}  // namespace hearts
