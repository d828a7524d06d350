// The play simulation counts the later seats' completions by outcome, once
// for every candidate that leaves them the same cards, where the recorded
// walk scores them one by one. Over whole hands of seeded deals, every
// decision of every seat must come out of both with the same candidates,
// the same number of completions each and the same totals but for the order
// of their float sums. The count is closed-form only while every card
// carries points or none and the scorers watch a few cards, and per
// candidate otherwise: whole hands under rules with a card worth less than
// nothing, and under scorers watching all three spade honours, must match
// the walk too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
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
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/resources.h"
#include "tests/support/candidate_totals.h"
#include "tests/support/four_seat_view.h"
#include "tests/support/packaged_deck_test.h"

namespace hearts {
namespace {

namespace json = platform::json;

using CountTable = testing_support::FourSeatView;

using testing_support::CandidateTotals;

class OutcomeCountTest : public testing_support::PackagedScoringTest {
protected:
    static std::vector<CandidateTotals> Decide(AIReasoningSystem& reasoning,
                                               const CountTable& table,
                                               const KnowledgeRepresentationModel& model, int seat,
                                               bool record, unsigned dealOutSeed = 17) {
        reasoning.SetRecordSimulationTree(record);
        // The unknown cards of a long hand's lead are dealt out at random.
        platform::Random::InitState(dealOutSeed);
        const int lead = table.leadSeat < 0 ? seat : table.leadSeat;
        const auto& result = reasoning.GenerateRewardValuesForPlay(table, model, lead, seat);
        return testing_support::TotalsOf(result);
    }

    // The first count cards of the deck shuffled by random, dealt round the
    // four seats; ids gets each seat's cards for its model.
    CountTable Dealt(std::mt19937& random, std::size_t count, SeatCardIDs& ids,
                     const HeartsRules* rules = nullptr) const {
        std::vector<Card*> order = deck_;
        std::shuffle(order.begin(), order.end(), random);
        CountTable table = DeckTable();
        table.totals = {12, 3, 40, 25};
        if (rules != nullptr) {
            table.rules = rules;
        }
        for (std::size_t i = 0; i < count; ++i) {
            table.hands[i % 4].push_back(order[i]);
            ids[static_cast<int>(i % 4)].push_back(order[i]->CardID());
        }
        return table;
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

    // Plays a whole hand of the deal shuffled by seed, each seat a random
    // legal card, and compares every decision of reasoning on the way.
    void PlayHandComparing(AIReasoningSystem& reasoning, unsigned seed, const char* what) {
        PlayHandComparing(*rules_, reasoning, seed, what, 17);
    }
    void PlayHandComparing(const HeartsRules& rules, AIReasoningSystem& reasoning, unsigned seed,
                           const char* what, unsigned dealOutSeed) {
        std::mt19937 random(seed);
        SeatCardIDs ids;
        CountTable table = Dealt(random, deck_.size(), ids, &rules);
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
                const std::vector<CandidateTotals> walked =
                    Decide(reasoning, table, model, seat, true, dealOutSeed);
                const std::vector<CandidateTotals> counted =
                    Decide(reasoning, table, model, seat, false, dealOutSeed);
                ASSERT_EQ(counted.size(), walked.size())
                    << what << " seed " << seed << " trick " << trick << " seat " << seat;
                for (std::size_t i = 0; i < counted.size(); ++i) {
                    EXPECT_EQ(counted[i].card, walked[i].card);
                    EXPECT_EQ(counted[i].count, walked[i].count)
                        << what << " seed " << seed << " trick " << trick << " seat " << seat
                        << " card " << walked[i].card->CardID();
                    EXPECT_NEAR(counted[i].total, walked[i].total,
                                1e-4f * std::max(1.0f, std::abs(walked[i].total)))
                        << what << " seed " << seed << " trick " << trick << " seat " << seat
                        << " card " << walked[i].card->CardID();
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

// Scorers that look for the queen of spades besides who takes the trick: the
// watched card then splits the shared counts.
std::shared_ptr<AIReasoningSystem> QueenWatchingReasoning(bool eagleEye = false) {
    ModifierList play;
    for (const char* text :
         {R"({"$type": "DontWinTrickWithCardsStrategyModifier", "Weight": 3, "Min": 0, "Max": 10})",
          R"({"$type": "LostTrickWithPointsStrategyModifier", "Weight": 1, "Min": 0, "Max": 4})"}) {
        play.push_back(json::FromJson<std::shared_ptr<AIStrategyModifier>>(json::Parse(text)));
    }
    auto strategy = [&](AIStrategyType type) { return AIStrategy(type, {}, play); };
    auto modifiers = std::make_shared<AIReasoningModifiers>();
    modifiers->EagleEye = eagleEye;
    return std::make_shared<AIReasoningSystem>(
        "watching", 1, modifiers, AISimulationSystem{}, strategy(AIStrategyType::AvoidPoints),
        strategy(AIStrategyType::PreventShootTheMoon), strategy(AIStrategyType::ShootTheMoon));
}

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

TEST_F(OutcomeCountTest, EveryDecisionOfWholeHandsCountsAsTheWalkScores) {
    auto data = AIData::LoadPackaged();
    ASSERT_TRUE(data);
    for (const unsigned seed : {1u, 2u, 3u}) {
        // One system for the whole hand, so the buffers a decision keeps
        // meet the next decision's cards.
        auto authored = data->GetAIReasoningSystem(12, "default");
        authored->SetCurrentStrategy(AIStrategyType::AvoidPoints);
        PlayHandComparing(*authored, seed, "authored");
        auto watching = QueenWatchingReasoning();
        PlayHandComparing(*watching, seed + 10, "watching");
    }
}

// A seat that sees the real hands simulates the same cards whatever its
// model says, but weighs them by the model's chances: a count kept from the
// last decision must not serve the next one once the chances moved.
TEST_F(OutcomeCountTest, ACountIsNotKeptPastItsDecision) {
    std::mt19937 random(4);
    SeatCardIDs ids;
    CountTable table = Dealt(random, 20, ids);
    auto models = [&] {
        std::vector<std::unique_ptr<KnowledgeRepresentationModel>> owned;
        std::vector<KnowledgeRepresentationModel*> raw;
        for (int seat = 0; seat < 4; ++seat) {
            owned.push_back(std::make_unique<KnowledgeRepresentationModel>(seat, 4));
            raw.push_back(owned.back().get());
        }
        KnowledgeUpdater::CardsDealt(raw, table, ids);
        return owned;
    };
    auto before = models();
    auto after = models();
    // Seat 0 learns that seat 2 lacks a card seat 3 holds: its chance with
    // seats 1 and 3 grows, and no list changes.
    Card* moved = table.hands[3].front();
    ASSERT_GT(after[0]->GetPercentagePlayerHasCard(2, *moved), 0.0f);
    after[0]->RemoveCard(2, moved->CardID());
    ASSERT_NE(after[0]->GetPercentagePlayerHasCard(3, *moved),
              before[0]->GetPercentagePlayerHasCard(3, *moved));

    for (const int seat : {0, 1}) {
        if (seat == 1) {
            // Second to play: the two later seats are counted once for every
            // card it may follow with.
            table.leadSeat = 0;
            table.played[0] = {table.hands[0].back()};
        }
        auto kept = QueenWatchingReasoning(true);
        Decide(*kept, table, *before[static_cast<std::size_t>(seat)], seat, false);
        if (seat == 1) {
            after[1]->RemoveCard(2, moved->CardID());
        }
        const auto again =
            Decide(*kept, table, *after[static_cast<std::size_t>(seat)], seat, false);
        auto fresh = QueenWatchingReasoning(true);
        const auto expected =
            Decide(*fresh, table, *after[static_cast<std::size_t>(seat)], seat, false);
        ASSERT_EQ(again.size(), expected.size());
        ASSERT_GT(expected.size(), 1u);
        for (std::size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(again[i].card, expected[i].card);
            EXPECT_EQ(again[i].count, expected[i].count);
            EXPECT_EQ(again[i].total, expected[i].total)
                << "seat " << seat << " card " << expected[i].card->CardID();
        }
    }
}

TEST_F(OutcomeCountTest, ACardBelowZeroPointsCountsAsTheWalkScores) {
    const auto rules = JackBelowZeroRules();
    ASSERT_TRUE(rules);
    ASSERT_EQ(rules->GetPointsForCard(*byID_.at("JD")->GetCardData()), -10);
    auto data = AIData::LoadPackaged();
    ASSERT_TRUE(data);
    for (const unsigned seed : {5u, 6u}) {
        auto authored = data->GetAIReasoningSystem(12, "default");
        authored->SetCurrentStrategy(AIStrategyType::AvoidPoints);
        PlayHandComparing(*rules, *authored, seed, "authored", 23);
        PlayHandComparing(*rules, *HonoursWatchingReasoning(), seed + 10, "honours", 23);
    }
}

TEST_F(OutcomeCountTest, ScorersWatchingTheSpadeHonoursCountAsTheWalkScores) {
    // Among these deals a second seat follows with a spade honour while the
    // later seats may hold the other two: three marks besides the points.
    for (const unsigned seed : {7u, 11u, 13u, 20u}) {
        auto reasoning = HonoursWatchingReasoning();
        PlayHandComparing(*rules_, *reasoning, seed, "honours", 23);
    }
}

}  // namespace
}  // namespace hearts
