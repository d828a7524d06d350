// Which seat led the trick under way, as the seats and the human's hand ask
// it at every turn, and the push of the play state read back from a save.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow_commands.h"
#include "platform/io/json.h"
#include "tests/support/command_table_fixture.h"

namespace hearts::command_tests {
namespace {

using TrickLeadTest = CommandTableTest;

TEST_F(TrickLeadTest, TheLeadIsTheFirstSeatWithACardGoingRoundFromTheCurrentSeat) {
    struct Case {
        const char* name;
        std::vector<int> seatsWithCards;  // in the order they played
        int current;
        int lead;  // -1: nobody has played
    };
    const std::vector<Case> cases = {
        {"empty trick", {}, 2, -1},
        {"one card, next seat to play", {3}, 0, 3},
        {"two cards across the wrap", {3, 0}, 1, 3},
        {"two cards, the current seat the last one", {1, 2}, 3, 1},
        {"three cards from seat 1", {1, 2, 3}, 0, 1},
        {"three cards from seat 0", {0, 1, 2}, 3, 0},
        {"trick full, winner about to lead", {2, 3, 0, 1}, 2, 2},
    };
    const char* ids[] = {"2C", "9C", "KC", "AC"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.seatsWithCards.size(); ++i) {
            Place(PlayOf(c.seatsWithCards[i]), ids[i]);
        }
        const Card* expected = c.lead >= 0 ? Game().CardByID(ids[0]) : nullptr;
        EXPECT_EQ(Game().LeadCard(c.current), expected);
        EXPECT_EQ(Game().LeadPlayerID(c.current), c.lead >= 0 ? c.lead : c.current);
        // A current seat outside the table still finds the trick's lead.
        if (c.lead >= 0) {
            EXPECT_EQ(Game().LeadPlayerID(c.current + SeatCount), c.lead);
        }
        Place(DeckBox(), "2C 9C KC AC");
    }
}

TEST_F(TrickLeadTest, PushOfThePlayStateWritesAndReadsItsInnerPushLikeAnyOther) {
    RegisterFlowCommands();
    auto first = std::make_shared<PushPlayCommand>();
    auto second = std::make_shared<PushPlayCommand>();
    ASSERT_NE(first->GetPushStateCommand(), nullptr);
    EXPECT_NE(first->GetPushStateCommand().get(), second->GetPushStateCommand().get());
    EXPECT_EQ(first->GetPushStateCommand()->PushState(), eHeartsGameStates::Play);

    // Two of them in one group: each inner push is written out in full, not
    // as a reference to the other.
    const platform::json::Json json = WriteGroup({first, second});
    const auto& commands = json.at("Commands");
    ASSERT_EQ(commands.size(), 2u);
    for (const auto& command : commands) {
        EXPECT_EQ(command.at("PushStateCommand").at("PushState"), 4);
    }
    const auto read = ReadGroup(json);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Commands().size(), 2u);
    const auto* back = dynamic_cast<const PushPlayCommand*>(read->Commands()[0].get());
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetPushStateCommand(), nullptr);
    EXPECT_EQ(back->GetPushStateCommand()->PushState(), eHeartsGameStates::Play);
    std::string error;
    EXPECT_TRUE(read->IsValidRecord(error)) << error;
}

}  // namespace
}  // namespace hearts::command_tests
