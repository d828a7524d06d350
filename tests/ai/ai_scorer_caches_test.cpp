// What the scorers and the pick keep from one question to the next: a scorer
// object is shared by every seat and every decision, so whatever it found for
// one set of choices or one card must never answer for another, and the pick
// must order the candidates exactly as the sorted accumulators do.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_simulation_result.h"
#include "ai/modifier_registry.h"
#include "ai/reward_system.h"
#include "ai/strategy_modifier.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_rules.h"
#include "platform/core/random.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/resources.h"
#include "tests/support/packaged_rules_test.h"

namespace hearts {
namespace {

using platform::Resources;
namespace json = platform::json;

class ScorerCachesTest : public testing_support::PackagedRulesTest {
protected:
    std::shared_ptr<const CardData> DataOf(const std::string& id) {
        auto data = Resources::Load<CardData>("Cards/Cards/" + id);
        EXPECT_TRUE(data) << id;
        return data;
    }

    Card* CardOf(const std::string& id) {
        Card*& card = cards_[id];
        if (card == nullptr) {
            card = &platform::GameObject::Create(id).AddComponent<Card>();
            card->Initialize(DataOf(id));
        }
        return card;
    }

    std::vector<Card*> Cards(const std::string& ids) {
        std::vector<Card*> cards;
        std::istringstream in(ids);
        for (std::string id; in >> id;) {
            cards.push_back(CardOf(id));
        }
        return cards;
    }

    static std::unique_ptr<AISimulationResult> Result(int lead, int self,
                                                      std::vector<Card*> choices) {
        auto result = std::make_unique<AISimulationResult>(
            nullptr, lead, self, std::vector<int>{0, 0, 0, 0}, nullptr, nullptr);
        result->SetPlayerAndTrickIDs(lead, 4);
        result->SetCurrentChoices(std::move(choices));
        return result;
    }

    static std::shared_ptr<AIStrategyModifier> Make(const std::string& type,
                                                    const std::string& members = "") {
        auto scorer = json::FromJson<std::shared_ptr<AIStrategyModifier>>(
            json::Parse(R"({"$type": ")" + type + R"(", "Weight": 1, "Min": 10, "Max": 20)" +
                        (members.empty() ? "" : ", " + members) + "}"));
        EXPECT_TRUE(scorer) << type;
        return scorer;
    }

    float Play(AIStrategyModifier& scorer, const std::string& card, const std::string& trick,
               const AISimulationResult& result) {
        scorer.CacheDataForPlay(rules_, *CardOf(card), result);
        return scorer.GenerateRewardValueForPlay(rules_, *CardOf(card), Cards(trick), result);
    }

    std::map<std::string, Card*> cards_;
};

TEST_F(ScorerCachesTest, ChoicesStampChangesWithTheChoicesAndBelongsToOneResult) {
    auto result = Result(0, 0, Cards("2C 5C 9C"));
    const auto first = result->ChoicesStamp();

    result->SetCurrentChoices(Cards("2C 5C 9C"));
    EXPECT_EQ(result->ChoicesStamp(), first) << "the same choices keep their stamp";

    result->SetCurrentChoices(Cards("2C 5C"));
    const auto second = result->ChoicesStamp();
    EXPECT_NE(second, first);

    auto other = Result(0, 0, Cards("2C 5C"));
    EXPECT_NE(other->ChoicesStamp(), second) << "equal choices of another result";

    AISimulationResult moved = std::move(*result);
    EXPECT_EQ(moved.ChoicesStamp(), second);
    EXPECT_NE(result->ChoicesStamp(), second) << "a moved-from result keeps no choices";

    moved.Reset(nullptr, 0, 0, {0, 0, 0, 0}, nullptr, nullptr);
    EXPECT_NE(moved.ChoicesStamp(), second);
    EXPECT_TRUE(moved.CurrentChoices().empty());
}

// One scorer object serves every seat: a placement found among one result's
// choices must not answer for another result's or for the same result's
// changed choices.
TEST_F(ScorerCachesTest, SharedPositionScorerPlacesAmongEachResultsOwnChoices) {
    auto scorer = Make("UseHighCardsStrategyModifier");
    auto wide = Result(0, 0, Cards("2C 5C 9C"));
    auto narrow = Result(0, 0, Cards("5C 9C"));

    EXPECT_FLOAT_EQ(Play(*scorer, "5C", "5C", *wide), 15.0f);
    EXPECT_FLOAT_EQ(Play(*scorer, "5C", "5C", *narrow), 10.0f);
    EXPECT_FLOAT_EQ(Play(*scorer, "5C", "5C", *wide), 15.0f);
    // A card outside the choices has no place among them.
    EXPECT_FLOAT_EQ(Play(*scorer, "KC", "KC", *wide), 10.0f);
    EXPECT_FLOAT_EQ(Play(*scorer, "9C", "9C", *wide), 20.0f);

    wide->SetCurrentChoices(Cards("5C 9C 2C KC"));
    EXPECT_FLOAT_EQ(Play(*scorer, "5C", "5C", *wide), 10.0f + 10.0f / 3.0f);

    // The pass sets aside the top club and places the rest among themselves.
    auto minusTop = Make("UseHighCardsMinusTopStrategyModifier", R"("Suit": "C")");
    auto hand = Result(0, 0, Cards("2C 5C 9C"));
    minusTop->CacheDataForPass(rules_, *hand);
    EXPECT_FLOAT_EQ(minusTop->GenerateRewardValueForPass(rules_, *CardOf("5C"), Cards("5C"), *hand),
                    20.0f);
    EXPECT_FLOAT_EQ(scorer->GenerateRewardValueForPass(rules_, *CardOf("5C"), Cards("5C"), *hand),
                    15.0f);
}

// Position scorers that place by the same kind of value share one placement
// of a result's choices, each reading it in its own order; it must follow
// each result's own choices, and still place a card outside them.
TEST_F(ScorerCachesTest, PositionScorersPlacingByOneValueShareItPerChoices) {
    auto high = Make("UseHighCardsStrategyModifier");
    auto low = Make("UseLowCardsStrategyModifier");
    auto points = Make("UsePointCardsStrategyModifier");
    auto up = Make("UseUpSuitStrategyModifier");
    auto upEarly = Make("UseUpSuitThresholdStrategyModifier");
    auto wide = Result(1, 0, Cards("2C 5C 9C 2H QS"));
    auto narrow = Result(1, 0, Cards("5C 9C"));

    // Four distinct ranks among the wide choices, three distinct points and
    // two suit lengths.
    const float third = 10.0f + 10.0f / 3.0f;
    const float twoThirds = 10.0f + 20.0f / 3.0f;
    struct Case {
        AIStrategyModifier* scorer;
        const AISimulationResult* result;
        const char* card;
        float expected;
    };
    // Interleaved as a walk asks them: scorer after scorer for each card,
    // and a second seat's result between the cards.
    const std::vector<Case> cases = {
        {high.get(), wide.get(), "5C", third},
        {low.get(), wide.get(), "5C", twoThirds},
        {points.get(), wide.get(), "5C", 10.0f},
        {up.get(), wide.get(), "5C", 10.0f},
        {upEarly.get(), wide.get(), "5C", 10.0f},
        {high.get(), narrow.get(), "5C", 10.0f},
        {low.get(), narrow.get(), "5C", 20.0f},
        {high.get(), wide.get(), "9C", twoThirds},
        {low.get(), wide.get(), "9C", third},
        {points.get(), wide.get(), "QS", 20.0f},
        {points.get(), wide.get(), "2H", 15.0f},
        {up.get(), wide.get(), "2H", 20.0f},
        {upEarly.get(), wide.get(), "QS", 20.0f},
        {high.get(), wide.get(), "2C", 10.0f},
        {low.get(), wide.get(), "2C", 20.0f},
        {low.get(), narrow.get(), "9C", 10.0f},
        // Outside the choices: a rank among them places, a suit among them
        // counts its length there, and anything else has no place.
        {high.get(), narrow.get(), "2C", 10.0f},
        {up.get(), wide.get(), "KH", 20.0f},
        {upEarly.get(), wide.get(), "KD", 10.0f},
        {points.get(), narrow.get(), "KH", 10.0f},
        {points.get(), wide.get(), "JH", 15.0f},
        {low.get(), wide.get(), "5C", twoThirds},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Play(*c.scorer, c.card, c.card, *c.result), c.expected)
            << c.card << (c.result == wide.get() ? " among the wide choices" : " among two");
    }

    wide->SetCurrentChoices(Cards("5C 9C QS"));
    EXPECT_FLOAT_EQ(Play(*low, "5C", "5C", *wide), 20.0f);
    EXPECT_FLOAT_EQ(Play(*high, "5C", "5C", *wide), 10.0f);
    EXPECT_FLOAT_EQ(Play(*up, "QS", "QS", *wide), 20.0f);
}

// A card keeps its object when it is dealt new data; what a scorer knows of
// the simulated card must follow the data, not the object.
TEST_F(ScorerCachesTest, SpadeHonourScorersFollowACardsNewData) {
    auto dontPlayQueen = Make("DontPlayQueenOfSpadesStrategyModifier");
    auto dump = Make("DumpQueenAceKingSpadesModifier");
    Card* card = CardOf("QS");
    auto result = Result(1, 0, Cards("QS 3S"));

    EXPECT_FALSE(dontPlayQueen->PlayAnswerReadsNoTrick(*card, *result));
    EXPECT_FALSE(dump->PlayAnswerReadsNoTrick(*card, *result));
    // Led 3S, the deciding seat drops the queen under the king: safe.
    EXPECT_FLOAT_EQ(Play(*dump, "QS", "3S KS QS", *result), 20.0f);

    card->Initialize(DataOf("3S"));
    EXPECT_TRUE(dontPlayQueen->PlayAnswerReadsNoTrick(*card, *result));
    EXPECT_TRUE(dump->PlayAnswerReadsNoTrick(*card, *result));
    EXPECT_TRUE(dump->PlayAnswerWatchedCards(*card, *result).empty());
    EXPECT_FLOAT_EQ(dump->GenerateRewardValueForPlay(rules_, *card, Cards("3S"), *result), 10.0f);
}

// The pick orders the accumulators without copying them; with the same draw
// it must land on the card the sorted list gives, NaN and ties included, for
// a hand's worth of candidates and for more.
TEST_F(ScorerCachesTest, PickMatchesTheSortedAccumulatorsForTheSameDraw) {
    const std::vector<std::string> ids = {"2C", "3C",  "4C", "5C", "6C", "7C", "8C",
                                          "9C", "10C", "JC", "QC", "KC", "AC", "2D",
                                          "3D", "4D",  "5D", "6D", "7D", "8D"};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> totals = {3, 1, nan, 1, 7, -2, 5, 5, 0,  9,
                                       4, 2, 6,   8, 1, 3,  3, 7, -1, 2};
    auto modifiers = std::make_shared<AIRewardModifiers>();
    modifiers->LeadRange = {0.0f, 1.0f, false};
    modifiers->FollowRange = {0.2f, 0.9f, true};
    modifiers->PassRange = {0.0f, 1.0f, false};
    const AIRewardSystem rewards(1, modifiers);

    for (const std::size_t count : {std::size_t{5}, std::size_t{13}, ids.size()}) {
        SCOPED_TRACE(count);
        AISimulationResult result(nullptr, 0, 0, {0, 0, 0, 0}, nullptr, nullptr);
        for (std::size_t i = 0; i < count; ++i) {
            result.GetOrAddRewardValue(CardOf(ids[i])).AddValues(totals[i], 1 + (i % 3 == 0));
        }
        for (int seed = 1; seed <= 6; ++seed) {
            platform::Random::InitState(seed);
            const auto sorted = result.GetSortedRewardValues();
            const AISimulationRewardValue* expected =
                AIRewardSystem::ChooseCard(sorted, modifiers->FollowRange, std::nullopt);
            ASSERT_NE(expected, nullptr);
            platform::Random::InitState(seed);
            EXPECT_EQ(rewards.ChooseCardToFollow(result), expected->GetCard()->CardID());

            platform::Random::InitState(seed);
            auto remaining = result.GetSortedRewardValues();
            std::vector<std::string> expectedPass;
            for (int pick = 0; pick < 3; ++pick) {
                const auto index = AIRewardSystem::ChooseCardIndex(remaining, modifiers->PassRange);
                ASSERT_TRUE(index);
                expectedPass.push_back(remaining[*index].GetCard()->CardID());
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(*index));
            }
            platform::Random::InitState(seed);
            EXPECT_EQ(rewards.ChooseCardsToPass(result, 3), expectedPass);
        }
    }

    AISimulationResult empty(nullptr, 0, 0, {0, 0, 0, 0}, nullptr, nullptr);
    EXPECT_EQ(rewards.ChooseCardToLead(empty), "");
    EXPECT_TRUE(rewards.ChooseCardsToPass(empty, 3).empty());
}

}  // namespace
}  // namespace hearts
