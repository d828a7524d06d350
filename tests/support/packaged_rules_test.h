#pragma once
// An engine over the packaged data with the strategy modifiers registered
// and the authored rules read into a rules object of the test's own: the
// scorer tests build their results by hand against it.
#include <gtest/gtest.h>

#include "ai/modifier_registry.h"
#include "game/hearts_rules.h"
#include "platform/io/application.h"
#include "platform/io/resources.h"
#include "tests/support/engine_fixture.h"

namespace testing_support {

class PackagedRulesTest : public EngineTest {
protected:
    // A subclass's SetUp calls this first and stops when it failed
    // (`HasFatalFailure()`), as an assertion here only leaves this function.
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        hearts::RegisterStrategyModifiers();
        auto data = platform::Resources::LoadJson("Databases/Rules/HeartsRules");
        ASSERT_TRUE(data);
        ASSERT_TRUE(rules_.LoadValues((*data)["heartsRules"], "Databases/Rules/HeartsRules"));
    }

    hearts::HeartsRules rules_;
};

}  // namespace testing_support
