// Scorers that count or place what the deciding seat's choices hold keep
// what they found for one set of choices. One scorer object serves every
// seat, so a count made for one result's choices, or for choices since
// changed, must never answer for others; and a place must come out the same
// whatever the values placed by.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_simulation_result.h"
#include "ai/modifier_registry.h"
#include "ai/strategy_modifier.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_rules.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/resources.h"
#include "tests/support/packaged_cards.h"
#include "tests/support/packaged_rules_test.h"

namespace hearts {
namespace {

using platform::Resources;
namespace json = platform::json;

class ChoiceCountsTest : public testing_support::PackagedRulesTest {
protected:
    Card* CardOf(const std::string& id) { return cards_.Of(id); }

    // "2C 3D QS" gives those cards, in that order.
    std::vector<Card*> Cards(const std::string& ids) { return cards_.List(ids); }

    std::unique_ptr<AISimulationResult> Result(const std::string& choices) {
        auto result = std::make_unique<AISimulationResult>(
            nullptr, 0, 0, std::vector<int>{0, 0, 0, 0}, nullptr, nullptr);
        result->SetPlayerAndTrickIDs(0, 4);
        result->SetCurrentChoices(Cards(choices));
        return result;
    }

    static std::shared_ptr<AIStrategyModifier> Make(const std::string& type,
                                                    const std::string& members) {
        auto scorer = json::FromJson<std::shared_ptr<AIStrategyModifier>>(json::Parse(
            R"({"$type": ")" + type + R"(", "Weight": 1, "Min": 10, "Max": 20, )" + members + "}"));
        EXPECT_TRUE(scorer) << type;
        return scorer;
    }

    float Play(AIStrategyModifier& scorer, const std::string& card,
               const AISimulationResult& result) {
        scorer.CacheDataForPlay(rules_, *CardOf(card), result);
        return scorer.GenerateRewardValueForPlay(rules_, *CardOf(card), Cards(card), result);
    }
    float Pass(AIStrategyModifier& scorer, const std::string& card,
               const AISimulationResult& result) {
        scorer.CacheDataForPass(rules_, result);
        return scorer.GenerateRewardValueForPass(rules_, *CardOf(card), Cards(card), result);
    }

    testing_support::PackagedCards cards_;
};

TEST_F(ChoiceCountsTest, SuitMajorityIsCountedAmongEachResultsCurrentChoices) {
    auto scorer = Make("DontUseSuitMajorityStrategyModifier", R"("SuitMajorityThreshold": 3)");
    auto wide = Result("2C 5C 9C 3H");
    auto narrow = Result("5C 9C 3H");

    EXPECT_FLOAT_EQ(Play(*scorer, "5C", *wide), 10.0f) << "three clubs are a majority";
    EXPECT_FLOAT_EQ(Play(*scorer, "3H", *wide), 20.0f);
    EXPECT_FLOAT_EQ(Play(*scorer, "5C", *narrow), 20.0f) << "another result's choices";
    EXPECT_FLOAT_EQ(Pass(*scorer, "9C", *wide), 10.0f);
    EXPECT_FLOAT_EQ(Pass(*scorer, "9C", *narrow), 20.0f);
    // A card outside the choices is counted against them all the same.
    EXPECT_FLOAT_EQ(Play(*scorer, "KC", *wide), 10.0f);

    wide->SetCurrentChoices(Cards("5C 9C 3H 4H 8H"));
    EXPECT_FLOAT_EQ(Play(*scorer, "5C", *wide), 20.0f) << "the same result's changed choices";
    EXPECT_FLOAT_EQ(Play(*scorer, "3H", *wide), 10.0f);
}

TEST_F(ChoiceCountsTest, SpadeGuardLooksForAnotherListedCardAmongTheCurrentChoices) {
    auto scorer = Make("SpadesSpecialConditionStrategyModifier", R"("Cards": ["QS", "KS"])");
    auto guarding = Result("QS 3S 5H");
    auto bare = Result("3S 5H");

    EXPECT_FLOAT_EQ(Play(*scorer, "3S", *guarding), 10.0f) << "3S guards the queen";
    EXPECT_FLOAT_EQ(Play(*scorer, "QS", *guarding), 20.0f) << "the queen guards nothing else";
    EXPECT_FLOAT_EQ(Play(*scorer, "5H", *guarding), 20.0f) << "not a spade";
    EXPECT_FLOAT_EQ(Play(*scorer, "3S", *bare), 20.0f) << "another result's choices";
    EXPECT_FLOAT_EQ(Pass(*scorer, "3S", *guarding), 10.0f);

    guarding->SetCurrentChoices(Cards("QS KS 3S"));
    EXPECT_FLOAT_EQ(Play(*scorer, "QS", *guarding), 10.0f) << "the king is listed too";
    guarding->SetCurrentChoices(Cards("3S 5H"));
    EXPECT_FLOAT_EQ(Play(*scorer, "3S", *guarding), 20.0f) << "the same result's changed choices";
}

// Points of any size: the usual ones are placed as bits, others by sorting,
// and both give the same places.
TEST_F(ChoiceCountsTest, PointPlacesHoldForPointsOfAnySize) {
    auto data = Resources::LoadJson("Databases/Rules/HeartsRules");
    ASSERT_TRUE(data);
    json::Json values = (*data)["heartsRules"];
    for (json::Json& pointCard : values["pointCards"]) {
        if (pointCard["card"] == "Cards/Cards/QS") {
            pointCard["points"] = 100;
        }
    }
    values["pointCards"].push_back(
        {{"card", "Cards/Cards/JD"}, {"points", -10}, {"canBeLeadAnyTime", true}});
    HeartsRules wide;
    ASSERT_TRUE(wide.LoadValues(values, "Databases/Rules/HeartsRules"));

    auto scorer = Make("UsePointCardsStrategyModifier", R"("Weight": 1)");
    auto result = Result("JD 2C 3H QS 4H");
    auto place = [&](const HeartsRules& rules, const std::string& card) {
        scorer->CacheDataForPlay(rules, *CardOf(card), *result);
        return scorer->GenerateRewardValueForPlay(rules, *CardOf(card), Cards(card), *result);
    };
    // JD and 2C carry none under the usual rules.
    const std::vector<std::pair<std::string, std::pair<float, float>>> cases = {
        {"JD", {10.0f, 10.0f}},
        {"2C", {10.0f, 10.0f + 10.0f / 3.0f}},
        {"3H", {15.0f, 10.0f + 20.0f / 3.0f}},
        {"4H", {15.0f, 10.0f + 20.0f / 3.0f}},
        {"QS", {20.0f, 20.0f}},
    };
    for (const auto& [card, expected] : cases) {
        EXPECT_FLOAT_EQ(place(rules_, card), expected.first) << card << " under the usual rules";
        EXPECT_FLOAT_EQ(place(wide, card), expected.second) << card << " under wide points";
    }
    // A card outside the choices is placed by its value among theirs.
    EXPECT_FLOAT_EQ(place(wide, "KD"), 10.0f + 10.0f / 3.0f);
}

}  // namespace
}  // namespace hearts
