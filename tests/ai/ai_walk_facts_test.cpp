// The play simulation keeps what the rules answer for each card object from
// decision to decision. A card object that is given other data in between
// (the table deals its cards objects anew) must be read again: its next
// decision must come out as a fresh system's.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ai/ai_data.h"
#include "ai/knowledge.h"
#include "ai/modifier_registry.h"
#include "ai/reasoning_system.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_rules.h"
#include "platform/core/random.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/resources.h"
#include "tests/support/candidate_totals.h"
#include "tests/support/four_seat_view.h"
#include "tests/support/packaged_deck_test.h"

namespace hearts {
namespace {

using Table = testing_support::FourSeatView;
using Models = std::vector<std::unique_ptr<KnowledgeRepresentationModel>>;

using testing_support::CandidateTotals;

class WalkFactsTest : public testing_support::PackagedScoringTest {
protected:
    void SetUp() override {
        PackagedScoringTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        data_ = AIData::LoadPackaged();
        ASSERT_TRUE(data_);
    }

    // The deck's first count cards dealt round the seats, and each seat's
    // model of them.
    Table Deal(std::size_t count, Models& models) const {
        Table table;
        table.totals = {12, 3, 40, 25};
        table.rules = rules_;
        table.deck = deck_;
        SeatCardIDs ids;
        for (Card* card : deck_) {
            table.byID[card->CardID()] = card;
        }
        for (std::size_t i = 0; i < count; ++i) {
            table.hands[i % 4].push_back(deck_[i]);
            ids[static_cast<int>(i % 4)].push_back(deck_[i]->CardID());
        }
        models.clear();
        std::vector<KnowledgeRepresentationModel*> raw;
        for (int seat = 0; seat < 4; ++seat) {
            models.push_back(std::make_unique<KnowledgeRepresentationModel>(seat, 4));
            raw.push_back(models.back().get());
        }
        KnowledgeUpdater::CardsDealt(raw, table, ids);
        return table;
    }

    static std::vector<CandidateTotals> Decide(AIReasoningSystem& reasoning, const Table& table,
                                               const KnowledgeRepresentationModel& model,
                                               int seat) {
        platform::Random::InitState(17);
        const int lead = table.leadSeat < 0 ? seat : table.leadSeat;
        const auto& result = reasoning.GenerateRewardValuesForPlay(table, model, lead, seat);
        return testing_support::TotalsOf(result);
    }

    // When seat 1 decides, seat 0 has led a card that leaves it a choice.
    void Lead(Table& table, int seat) const {
        if (seat != 1) {
            return;
        }
        table.leadSeat = 0;
        for (Card* lead : table.hands[0]) {
            table.played[0] = {lead};
            if (rules_->GetValidChoices(table.hands[1], lead, false, true, 1).size() > 1) {
                return;
            }
        }
    }

    std::shared_ptr<AIData> data_;
};

TEST_F(WalkFactsTest, ACardObjectGivenOtherDataIsReadAgain) {
    std::mt19937 random(5);
    // Seat 0 leads, and seat 1 follows second: both walks meet every card
    // object of the deal.
    for (const int seat : {0, 1}) {
        std::vector<std::shared_ptr<const CardData>> datas;
        for (Card* card : deck_) {
            datas.push_back(card->GetCardData());
        }
        std::shuffle(datas.begin(), datas.end(), random);
        for (std::size_t i = 0; i < deck_.size(); ++i) {
            deck_[i]->Initialize(datas[i]);
        }
        Models models;
        Table table = Deal(32, models);
        Lead(table, seat);
        auto kept = data_->GetAIReasoningSystem(12, "default");
        kept->SetCurrentStrategy(AIStrategyType::AvoidPoints);
        Decide(*kept, table, *models[static_cast<std::size_t>(seat)], seat);

        // The same card objects, dealt the deck's data in another order.
        std::shuffle(datas.begin(), datas.end(), random);
        for (std::size_t i = 0; i < deck_.size(); ++i) {
            deck_[i]->Initialize(datas[i]);
        }
        table = Deal(32, models);
        Lead(table, seat);
        const auto again = Decide(*kept, table, *models[static_cast<std::size_t>(seat)], seat);
        auto fresh = data_->GetAIReasoningSystem(12, "default");
        fresh->SetCurrentStrategy(AIStrategyType::AvoidPoints);
        const auto expected = Decide(*fresh, table, *models[static_cast<std::size_t>(seat)], seat);
        ASSERT_EQ(again.size(), expected.size()) << "seat " << seat;
        ASSERT_GT(expected.size(), 1u) << "seat " << seat;
        for (std::size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(again[i].card, expected[i].card);
            EXPECT_EQ(again[i].count, expected[i].count);
            EXPECT_EQ(again[i].total, expected[i].total)
                << "seat " << seat << " card " << expected[i].card->CardID();
        }
    }
}

}  // namespace
}  // namespace hearts
