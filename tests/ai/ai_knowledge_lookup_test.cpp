// The knowledge model's own lookups (records by card object and by id, hands
// by record place, a dealt card's record made for several seats at once) and
// the random deal's pool, each against the plain way of getting the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/knowledge.h"
#include "ai/reasoning_system.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_rules.h"
#include "platform/core/random.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/resources.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/knowledge_records.h"

namespace hearts {
namespace {

using platform::Resources;

class KnowledgeLookupTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        rulesAsset_ = Resources::Load<HeartsRulesScriptableObject>("Databases/Rules/HeartsRules");
        ASSERT_TRUE(rulesAsset_);
        rules_ = rulesAsset_->HeartsRules().get();
        for (const auto& data : rules_->DeckData()->Cards()) {
            deck_.push_back(MakeCard(data));
        }
    }

    static Card* MakeCard(const std::shared_ptr<const CardData>& data) {
        Card& card = platform::GameObject::Create(data->ID()).AddComponent<Card>();
        card.Initialize(data);
        return &card;
    }

    Card* C(const std::string& id) const {
        for (Card* card : deck_) {
            if (card->CardID() == id) {
                return card;
            }
        }
        return nullptr;
    }

    const SuitData* Suit(const std::string& id) const { return rules_->GetSuit(id); }

    static std::string Cards(const KnowledgeRepresentationModel& model, int seat) {
        std::string out;
        for (const Card* card : model.GetCardsForPlayer(seat)) {
            out += (out.empty() ? "" : " ") + card->CardID();
        }
        return out;
    }

    static std::string Suits(const KnowledgeRepresentationModel& model, int seat) {
        std::string out;
        for (const SuitData* suit : model.GetSuitsForPlayer(seat)) {
            out += suit->ID();
        }
        return out;
    }

    // Every record in its order with its seats in theirs, then each hand.
    static std::string Dump(const KnowledgeRepresentationModel& model) {
        std::string out = testing_support::RecordsOf(model);
        for (int seat = 0; seat < model.PlayerCount(); ++seat) {
            out += "| " + Cards(model, seat) + " /" + Suits(model, seat);
        }
        return out;
    }

    std::shared_ptr<const HeartsRulesScriptableObject> rulesAsset_;
    const HeartsRules* rules_ = nullptr;
    std::vector<Card*> deck_;
};

TEST_F(KnowledgeLookupTest, AnotherObjectOfTheSameCardAnswersAsTheCardItself) {
    KnowledgeRepresentationModel model(0, 4);
    model.AddCard(1, "QS", C("QS"));
    model.AddCard(3, "QS", C("QS"));
    model.AddCard(2, "2C", C("2C"));
    // Not the object the model was given, but the same card.
    Card* twin = MakeCard(C("QS")->GetCardData());
    ASSERT_NE(twin, C("QS"));
    EXPECT_FLOAT_EQ(model.GetPercentagePlayerHasCard(1, *twin), 0.5f);
    EXPECT_FLOAT_EQ(model.GetPercentagePlayerHasCard(1, *C("QS")), 0.5f);
    EXPECT_EQ(model.GetPercentagePlayerHasCard(2, *twin), 0.0f);
    EXPECT_EQ(model.GetPercentagePlayerHasCard(2, *C("2C")), 1.0f);
    EXPECT_EQ(model.GetPercentagePlayerHasCard(1, *C("AH")), 0.0f) << "a card it never saw";

    // After a new deal the same objects stand for other records.
    model.SaveHandKnowledge();
    model.ResetKnowledge(4);
    model.AddCard(0, "2C", C("2C"));
    EXPECT_EQ(model.GetPercentagePlayerHasCard(2, *C("2C")), 0.0f);
    EXPECT_EQ(model.GetPercentagePlayerHasCard(0, *C("2C")), 1.0f);
    EXPECT_EQ(model.GetPercentagePlayerHasCard(1, *twin), 0.0f);
    model.UndoHandKnowledge();
    EXPECT_FLOAT_EQ(model.GetPercentagePlayerHasCard(3, *twin), 0.5f);
    EXPECT_EQ(model.GetPercentagePlayerHasCard(2, *C("2C")), 1.0f);
}

// A remembered record place is only a guess: a place of another card, of
// another model, of the last deal or past the records must still answer
// the card's own chance.
TEST_F(KnowledgeLookupTest, AHolderCountThroughAStaleHintAnswersAsTheChance) {
    KnowledgeRepresentationModel model(0, 4);
    KnowledgeRepresentationModel other(1, 4);
    model.AddCard(1, "QS", C("QS"));
    model.AddCard(3, "QS", C("QS"));
    model.AddCard(2, "2C", C("2C"));
    other.AddCard(1, "2C", C("2C"));
    other.AddCard(2, "AH", C("AH"));
    other.AddCard(3, "AH", C("AH"));
    other.AddCard(1, "AH", C("AH"));
    other.AddCard(0, "QS", C("QS"));
    Card* twin = MakeCard(C("QS")->GetCardData());
    const std::vector<Card*> cards = {C("QS"), C("2C"), C("AH"), twin};
    const auto check = [&](const KnowledgeRepresentationModel& asked, std::int32_t& hint,
                           const std::string& when) {
        for (Card* card : cards) {
            for (int seat = 0; seat < 4; ++seat) {
                const float chance = asked.GetPercentagePlayerHasCard(seat, *card);
                const int holders = asked.HolderCountIfHeldBy(seat, *card, hint);
                EXPECT_EQ(holders == 0 ? 0.0f : 1.0f / static_cast<float>(holders), chance)
                    << when << ": " << card->CardID() << " seat " << seat;
            }
        }
    };
    // One hint carried from card to card and model to model, as a walk keeps it.
    for (const std::int32_t start : {-1, 0, 1, 2, 3, 999, -7}) {
        std::int32_t hint = start;
        check(model, hint, "model from " + std::to_string(start));
        check(other, hint, "other from " + std::to_string(start));
        check(model, hint, "model again from " + std::to_string(start));
    }
    std::int32_t hint = -1;
    check(model, hint, "before the new deal");
    model.SaveHandKnowledge();
    model.ResetKnowledge(4);
    model.AddCard(2, "AH", C("AH"));
    model.AddCard(0, "2C", C("2C"));
    check(model, hint, "after the new deal");
    model.UndoHandKnowledge();
    check(model, hint, "after the undo");
}

TEST_F(KnowledgeLookupTest, AHandKeepsItsOrderAndSuitsThroughRemovalsAndMoves) {
    KnowledgeRepresentationModel model(0, 4);
    for (const std::string id : {"2C", "3D", "4C", "5H", "6D"}) {
        model.AddCard(1, id, C(id));
        model.AddCard(2, id, C(id));
    }
    EXPECT_FALSE(model.AddCard(1, "4C", C("4C"))) << "a card held already is refused";
    model.RemoveCard(1, "4C");
    EXPECT_EQ(Cards(model, 1), "2C 3D 5H 6D");
    // Set to seat 1 alone, the card goes to the end of its hand.
    model.SetCardToPlayer(1, "3D", C("3D"));
    EXPECT_EQ(Cards(model, 1), "2C 5H 6D 3D");
    EXPECT_EQ(Cards(model, 2), "2C 4C 5H 6D");
    EXPECT_TRUE(model.IsGuarenteedToHaveSuit(1, Suit("D")));
    EXPECT_FALSE(model.IsGuarenteedToHaveSuit(2, Suit("D")));
    // The suit goes with its last card, and comes back after it.
    model.RemoveCardFromAllPlayers("5H");
    EXPECT_EQ(Suits(model, 1), "CD");
    model.RemoveSuit(2, Suit("C"));
    EXPECT_EQ(Cards(model, 2), "6D");
    EXPECT_EQ(Suits(model, 2), "D");
    EXPECT_TRUE(model.IsGuarenteedToHaveSuit(1, Suit("C"))) << "2C left seat 2's hand";
    EXPECT_EQ(model.GetPercentagePlayerHasCard(2, *C("2C")), 0.0f);
    model.AddCard(2, "7H", C("7H"));
    EXPECT_EQ(Suits(model, 2), "DH");
}

// A dealt card added for several seats at once ends as AddCard for each
// seat in turn leaves it: records, their seats, hands, suits and undo.
TEST_F(KnowledgeLookupTest, AddingForSeveralSeatsAtOnceMatchesAddingSeatBySeat) {
    struct Step {
        std::uint8_t seats;
        std::string id;
    };
    const std::vector<Step> steps = {
        {0b1110, "2C"},  // a new card for three seats
        {0b0001, "3C"},  // for one seat
        {0b0110, "2C"},  // known already, to both seats: nothing changes
        {0b1001, "3C"},  // known to seat 0, seat 3 added
        {0b0000, "4C"},  // for no seat: nothing changes
        {0b0101, "QS"},
    };
    KnowledgeRepresentationModel atOnce(0, 4);
    KnowledgeRepresentationModel oneByOne(0, 4);
    atOnce.SaveHandKnowledge();
    oneByOne.SaveHandKnowledge();
    for (const Step& step : steps) {
        atOnce.AddCardForPlayers(step.seats, step.id, C(step.id));
        for (int seat = 0; seat < 4; ++seat) {
            if ((step.seats >> seat & 1u) != 0) {
                oneByOne.AddCard(seat, step.id, C(step.id));
            }
        }
        EXPECT_EQ(Dump(atOnce), Dump(oneByOne)) << step.id;
    }
    EXPECT_FLOAT_EQ(atOnce.GetPercentagePlayerHasCard(2, *C("QS")), 0.5f);
    atOnce.UndoHandKnowledge();
    oneByOne.UndoHandKnowledge();
    EXPECT_EQ(Dump(atOnce), Dump(oneByOne));
    EXPECT_EQ(atOnce.GetNumberOfCards(1), 0);
}

// The random deal over lists of any length: each card of the pool ends with
// exactly one of the seats whose lists held it, each list in pool order (the
// order the cards were first listed in), and a card listed twice by one seat
// counts once.
TEST_F(KnowledgeLookupTest, TheRandomDealGivesEveryPooledCardToOneOfItsHolders) {
    platform::Random::InitState(7u);
    for (const std::size_t poolSize : {std::size_t{24}, std::size_t{100}, std::size_t{150}}) {
        // More cards than a deck: copies of its cards, each its own object.
        std::vector<Card*> pool;
        for (std::size_t i = 0; i < poolSize; ++i) {
            pool.push_back(i < deck_.size() ? deck_[i]
                                            : MakeCard(deck_[i % deck_.size()]->GetCardData()));
        }
        AISimulationSystem::KnowledgeList lists(4);
        for (int seat = 0; seat < 4; ++seat) {
            lists[static_cast<std::size_t>(seat)].PlayerID = (seat + 2) % 4;
        }
        // Seat 0 of the lists holds two cards of its own; the others share
        // the rest, each card with two or three of them.
        lists[0].Cards = {pool[0], pool[1]};
        for (std::size_t i = 2; i < pool.size(); ++i) {
            for (std::size_t li = 1; li < 4; ++li) {
                if ((i + li) % 4 != 0) {
                    lists[li].Cards.push_back(pool[i]);
                }
            }
        }
        lists[2].Cards.push_back(pool[5]);  // listed twice by one seat
        std::vector<const Card*> poolOrder;
        for (const auto& list : lists) {
            for (const Card* card : list.Cards) {
                if (std::find(poolOrder.begin(), poolOrder.end(), card) == poolOrder.end()) {
                    poolOrder.push_back(card);
                }
            }
        }
        const auto reduced = AISimulationSystem().ReduceFilteredKnowledge(lists, 2);
        ASSERT_EQ(reduced.size(), 4u) << poolSize;
        std::multiset<const Card*> dealt;
        for (std::size_t li = 0; li < 4; ++li) {
            EXPECT_EQ(reduced[li].PlayerID, lists[li].PlayerID);
            std::size_t at = 0;
            for (Card* card : reduced[li].Cards) {
                dealt.insert(card);
                EXPECT_NE(std::find(lists[li].Cards.begin(), lists[li].Cards.end(), card),
                          lists[li].Cards.end())
                    << poolSize << " list " << li << " got a card it did not hold";
                while (at < poolOrder.size() && poolOrder[at] != card) {
                    ++at;
                }
                EXPECT_LT(at, poolOrder.size()) << poolSize << " list " << li << " out of order";
            }
        }
        EXPECT_EQ(reduced[0].Cards, lists[0].Cards) << poolSize;
        EXPECT_EQ(dealt.size(), pool.size()) << poolSize;
        for (const Card* card : pool) {
            EXPECT_EQ(dealt.count(card), 1u) << poolSize << " " << card->CardID();
        }
    }
}

}  // namespace
}  // namespace hearts
