#pragma once
// An engine over the packaged data with the authored rules loaded and the
// whole deck made as cards, with nothing dealt: the AI tests build their
// seats' hands from it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/modifier_registry.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_rules.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/resources.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/four_seat_view.h"

namespace testing_support {

class PackagedDeckTest : public EngineTest {
protected:
    // A subclass's SetUp calls this first and stops when it failed
    // (`HasFatalFailure()`), as an assertion here only leaves this function.
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        rulesAsset_ = platform::Resources::Load<hearts::HeartsRulesScriptableObject>(
            "Databases/Rules/HeartsRules");
        ASSERT_TRUE(rulesAsset_);
        rules_ = rulesAsset_->HeartsRules().get();
        for (const auto& data : rules_->DeckData()->Cards()) {
            auto& card = platform::GameObject::Create(data->ID()).AddComponent<hearts::Card>();
            card.Initialize(data);
            deck_.push_back(&card);
            byID_[data->ID()] = &card;
        }
    }

    // Four seats over the whole deck and the rules, with nothing dealt.
    FourSeatView DeckTable() const {
        FourSeatView table;
        table.rules = rules_;
        table.deck = deck_;
        table.byID = byID_;
        return table;
    }

    std::shared_ptr<const hearts::HeartsRulesScriptableObject> rulesAsset_;
    hearts::HeartsRules* rules_ = nullptr;
    std::vector<hearts::Card*> deck_;
    std::map<std::string, hearts::Card*> byID_;
};

// The same with the strategy modifiers registered and the rules' hand rank
// range set for the whole deck: the AI tests that play decisions through.
class PackagedScoringTest : public PackagedDeckTest {
protected:
    void SetUp() override {
        PackagedDeckTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        hearts::RegisterStrategyModifiers();
        rules_->SetMinMaxHandRankValues(deck_, 13);
    }
};

}  // namespace testing_support
