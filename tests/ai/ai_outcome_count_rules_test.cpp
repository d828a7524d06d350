// The play simulation counts the later seats' completions in closed form
// only while every card carries points or none and the scorers watch a few
// cards; otherwise it counts them per candidate. Whole hands under rules
// with a card worth less than nothing, and under scorers watching all three
// spade honours, must come out of the count as out of the recorded walk:
// the same candidates, the same number of completions each and the same
// totals but for the order of their float sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ai/ai_data.h"
#include "ai/knowledge.h"
#include "ai/modifier_registry.h"
#include "ai/reasoning_system.h"
#include "ai/strategy_modifier.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_rules.h"
#include "platform/core/random.h"
#include "platform/io/json.h"
#include "platform/io/resources.h"
#include "tests/support/four_seat_view.h"
#include "tests/support/packaged_deck_test.h"

namespace hearts {
namespace {

namespace json = platform::json;

using CountTable = testing_support::FourSeatView;

class OutcomeCountRulesTest : public testing_support::PackagedDeckTest {
protected:
    void SetUp() override {
        PackagedDeckTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        RegisterStrategyModifiers();
        rules_->SetMinMaxHandRankValues(deck_, 13);
    }

    // The packaged rules with the jack of diamonds worth -10.
    std::unique_ptr<HeartsRules> JackBelowZeroRules() const {
        auto json = platform::Resources::LoadJson("Databases/Rules/HeartsRules");
        if (!json) {
            return nullptr;
        }
        auto values = (*json)["heartsRules"];
        values["pointCards"].push_back(json::Json::object(
            {{"card", "Cards/Cards/JD"}, {"points", -10}, {"canBeLeadAnyTime", false}}));
        auto rules = std::make_unique<HeartsRules>();
        if (!rules->LoadValues(values, "Databases/Rules/JackBelowZero")) {
            return nullptr;
        }
        rules->SetMinMaxHandRankValues(deck_, 13);
        return rules;
    }

    struct Totals {
        Card* card = nullptr;
        float total = 0.0f;
        int count = 0;
    };

    static std::vector<Totals> Decide(AIReasoningSystem& reasoning, const CountTable& table,
                                      const KnowledgeRepresentationModel& model, int seat,
                                      bool record) {
        reasoning.SetRecordSimulationTree(record);
        platform::Random::InitState(23);
        const int lead = table.leadSeat < 0 ? seat : table.leadSeat;
        const auto& result = reasoning.GenerateRewardValuesForPlay(table, model, lead, seat);
        std::vector<Totals> totals;
        for (const auto& value : result.RewardValues()) {
            totals.push_back({value.GetCard(), value.TotalValue(), value.Count()});
        }
        return totals;
    }

    // A whole hand of the deal shuffled by seed under rules, each seat a
    // random legal card, every decision of reasoning compared on the way.
    void PlayHandComparing(const HeartsRules& rules, AIReasoningSystem& reasoning, unsigned seed) {
        std::mt19937 random(seed);
        std::vector<Card*> order = deck_;
        std::shuffle(order.begin(), order.end(), random);
        CountTable table;
        table.totals = {12, 3, 40, 25};
        table.rules = &rules;
        table.deck = deck_;
        table.byID = byID_;
        SeatCardIDs ids;
        for (std::size_t i = 0; i < order.size(); ++i) {
            table.hands[i % 4].push_back(order[i]);
            ids[static_cast<int>(i % 4)].push_back(order[i]->CardID());
        }
        std::vector<std::unique_ptr<KnowledgeRepresentationModel>> owned;
        std::vector<KnowledgeRepresentationModel*> models;
        for (int seat = 0; seat < 4; ++seat) {
            owned.push_back(std::make_unique<KnowledgeRepresentationModel>(seat, 4));
            models.push_back(owned.back().get());
        }
        KnowledgeUpdater::CardsDealt(models, table, ids);

        int leader = static_cast<int>(seed % 4);
        for (int trick = 0; trick < 13; ++trick) {
            table.leadSeat = -1;
            std::vector<Card*> cards;
            for (int step = 0; step < 4; ++step) {
                const int seat = (leader + step) % 4;
                const auto& model = *models[static_cast<std::size_t>(seat)];
                const auto walked = Decide(reasoning, table, model, seat, true);
                const auto counted = Decide(reasoning, table, model, seat, false);
                ASSERT_EQ(counted.size(), walked.size())
                    << "seed " << seed << " trick " << trick << " seat " << seat;
                for (std::size_t i = 0; i < counted.size(); ++i) {
                    EXPECT_EQ(counted[i].card, walked[i].card);
                    EXPECT_EQ(counted[i].count, walked[i].count)
                        << "seed " << seed << " trick " << trick << " seat " << seat << " card "
                        << walked[i].card->CardID();
                    EXPECT_NEAR(counted[i].total, walked[i].total,
                                1e-4f * std::max(1.0f, std::abs(walked[i].total)))
                        << "seed " << seed << " trick " << trick << " seat " << seat << " card "
                        << walked[i].card->CardID();
                }

                auto& hand = table.hands[seat];
                const std::vector<Card*> valid = rules.GetValidChoices(
                    hand, table.LeadCard(), table.IsFirstTrick(), table.IsHeartsBroken(), seat);
                ASSERT_FALSE(valid.empty());
                Card* card =
                    valid[std::uniform_int_distribution<std::size_t>(0, valid.size() - 1)(random)];
                hand.erase(std::find(hand.begin(), hand.end(), card));
                if (table.leadSeat < 0) {
                    table.leadSeat = seat;
                }
                table.played[seat].push_back(card);
                cards.push_back(card);
                KnowledgeUpdater::CardPlayed(models, table, seat, card->CardID(), false);
            }
            leader = (leader + rules.GetTrickWinner(cards, cards.front())) % 4;
            for (int seat = 0; seat < 4; ++seat) {
                table.played[seat].clear();
            }
            table.won[leader].insert(table.won[leader].end(), cards.begin(), cards.end());
        }
    }
};

// Scorers that look for the queen, ace and king of spades, with points.
std::shared_ptr<AIReasoningSystem> HonoursWatchingReasoning() {
    ModifierList play;
    for (const char* text :
         {R"({"$type": "DumpQueenAceKingSpadesModifier", "Weight": 3, "Min": 0, "Max": 1})",
          R"({"$type": "DontWinTrickWithCardsStrategyModifier", "Weight": 2, "Min": 0, "Max": 10})",
          R"({"$type": "LostTrickWithPointsStrategyModifier", "Weight": 1, "Min": 0, "Max": 4})"}) {
        play.push_back(json::FromJson<std::shared_ptr<AIStrategyModifier>>(json::Parse(text)));
    }
    auto strategy = [&](AIStrategyType type) { return AIStrategy(type, {}, play); };
    return std::make_shared<AIReasoningSystem>(
        "honours", 1, std::make_shared<AIReasoningModifiers>(), AISimulationSystem{},
        strategy(AIStrategyType::AvoidPoints), strategy(AIStrategyType::PreventShootTheMoon),
        strategy(AIStrategyType::ShootTheMoon));
}

TEST_F(OutcomeCountRulesTest, ACardBelowZeroPointsCountsAsTheWalkScores) {
    const auto rules = JackBelowZeroRules();
    ASSERT_TRUE(rules);
    ASSERT_EQ(rules->GetPointsForCard(*byID_.at("JD")->GetCardData()), -10);
    auto data = AIData::LoadPackaged();
    ASSERT_TRUE(data);
    for (const unsigned seed : {5u, 6u}) {
        auto authored = data->GetAIReasoningSystem(12, "default");
        authored->SetCurrentStrategy(AIStrategyType::AvoidPoints);
        PlayHandComparing(*rules, *authored, seed);
        PlayHandComparing(*rules, *HonoursWatchingReasoning(), seed + 10);
    }
}

TEST_F(OutcomeCountRulesTest, ScorersWatchingTheSpadeHonoursCountAsTheWalkScores) {
    // Among these deals a second seat follows with a spade honour while the
    // later seats may hold the other two: three marks besides the points.
    for (const unsigned seed : {7u, 11u, 13u, 20u}) {
        auto reasoning = HonoursWatchingReasoning();
        PlayHandComparing(*rules_, *reasoning, seed);
    }
}

}  // namespace
}  // namespace hearts
