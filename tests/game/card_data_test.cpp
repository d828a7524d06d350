/*
 * Loads the packaged card assets and checks that the deck is complete, that cards share their rank
 * and suit objects, that sorting follows its asset, and that an incomplete card is refused. The
 * fixture sets the data path before a test loads anything.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/card_data.h"
#include "platform/io/application.h"
#include "platform/io/resources.h"
#include "tests/support/engine_fixture.h"

using hearts::CardData;
using hearts::DeckData;
using platform::Resources;

namespace {

class CardDataTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
    }
};

TEST_F(CardDataTest, TheDeckHoldsFiftyTwoDistinctCardsSharingTheirRankAndSuitAssets) {
    auto deck = Resources::Load<DeckData>("Cards/Deck");
    ASSERT_NE(deck, nullptr);
    ASSERT_EQ(deck->Cards().size(), 52u);
    std::set<std::string> ids;
    for (const auto& card : deck->Cards()) {
        ids.insert(card->ID());
    }
    EXPECT_EQ(ids.size(), 52u);
    EXPECT_TRUE(ids.contains("10H"));

    const CardData* qs = deck->Find("QS");
    ASSERT_NE(qs, nullptr);
    EXPECT_EQ(qs->ID(), "QS") << "built from the rank and suit ids and kept";
    EXPECT_EQ(qs->Name(), "Queen of Spades");
    EXPECT_EQ(qs->Rank(), deck->Find("QH")->Rank()) << "one asset per rank";
    EXPECT_TRUE(qs->CompareSuit(deck->Find("2S")->Suit()));
    EXPECT_FALSE(qs->CompareCard(*deck->Find("QH")));
    EXPECT_EQ(Resources::Load<CardData>("Cards/Cards/QS").get(), qs) << "one asset per card";
}

TEST_F(CardDataTest, SortingIndicesFollowTheAuthoredOrderAndDefaultToZero) {
    auto sorting = Resources::Load<hearts::CardSortingValue>("Cards/Sorting");
    ASSERT_NE(sorting, nullptr);
    auto ace = Resources::Load<hearts::RankData>("Cards/Ranks/A");
    auto hearts = Resources::Load<hearts::SuitData>("Cards/Suits/H");
    // Indices count from 0, so the last of 13 ranks is 12 and the last of 4 suits is 3.
    EXPECT_EQ(sorting->RankIndex(ace.get()), 12);
    EXPECT_EQ(sorting->SuitIndex(hearts.get()), 3);
    // A rank outside the order gets 0, which a caller cannot tell from a listed rank at 0. The
    // local variable hearts does not hide the namespace, since lookup before :: ignores variables.
    hearts::RankData stray("Z", "Nothing");
    EXPECT_EQ(sorting->RankIndex(&stray), 0);
}

TEST_F(CardDataTest, BrokenCardAssetsAreRefusedWithAnError) {
    // Has to exist before the load to catch its message.
    platform::LogCapture log;
    auto card = CardData::LoadAsset(platform::json::Parse(R"({"rank": "Cards/Ranks/Q"})"), "bad");
    EXPECT_EQ(card, nullptr);
    EXPECT_TRUE(log.ContainsText("has no \"suit\""));
}

}  // namespace
