// The game's lookup of its cards by id, against a plain search of the list
// it was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/card.h"
#include "game/card_index.h"
#include "platform/engine/game_object.h"
#include "tests/support/engine_fixture.h"

namespace hearts {
namespace {

class CardIndexTest : public testing_support::EngineTest {
protected:
    Card* MakeCard(const std::string& id) {
        Card& card = platform::GameObject::Create("card " + id).AddComponent<Card>();
        card.SetCardID(id);
        return &card;
    }

    // The last card of the id, as the index should answer.
    static Card* Plain(const std::vector<Card*>& cards, const std::string& id) {
        Card* found = nullptr;
        for (Card* card : cards) {
            if (card != nullptr && card->CardID() == id) {
                found = card;
            }
        }
        return found;
    }
};

TEST_F(CardIndexTest, FindsWhatAPlainSearchFinds) {
    // A whole deck's ids, and the ids a packed key could confuse: the empty
    // id, ids of seven and eight characters, ids that differ only in length
    // or in their last character, and one id given twice.
    std::vector<Card*> cards;
    for (const char* rank : {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"}) {
        for (const char* suit : {"C", "D", "S", "H"}) {
            cards.push_back(MakeCard(std::string(rank) + suit));
        }
    }
    for (const char* id : {"", "1234567", "12345678", "123456789abc", "A", "AS\x01", "10S"}) {
        cards.push_back(MakeCard(id));
    }
    cards.push_back(nullptr);

    CardIndex index;
    index.Assign(cards);
    std::vector<std::string> asked;
    for (Card* card : cards) {
        if (card != nullptr) {
            asked.push_back(card->CardID());
        }
    }
    for (const char* missing : {"1C", "AS\x02", "123456", "12345679", "10", "S"}) {
        asked.emplace_back(missing);
    }
    for (const std::string& id : asked) {
        EXPECT_EQ(index.Find(id), Plain(cards, id)) << "id \"" << id << "\"";
    }
    EXPECT_NE(index.Find("10S"), cards[8 * 4 + 2]) << "the later 10S is found";
}

TEST_F(CardIndexTest, AssignForgetsWhatWasIndexedBefore) {
    CardIndex index;
    EXPECT_EQ(index.Find("QS"), nullptr);
    Card* queen = MakeCard("QS");
    Card* joker = MakeCard("BIG-JOKER");
    index.Assign({queen, joker});
    EXPECT_EQ(index.Find("QS"), queen);
    EXPECT_EQ(index.Find("BIG-JOKER"), joker);

    Card* two = MakeCard("2C");
    index.Assign({two});
    EXPECT_EQ(index.Find("QS"), nullptr);
    EXPECT_EQ(index.Find("BIG-JOKER"), nullptr);
    EXPECT_EQ(index.Find("2C"), two);
    index.Clear();
    EXPECT_EQ(index.Find("2C"), nullptr);
}

}  // namespace
}  // namespace hearts
