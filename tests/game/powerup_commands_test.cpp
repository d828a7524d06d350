/*
 * Runs the Golden Hand and points blocker commands through a first run, an undo and a replay, and
 * checks the table, the events and the saved form. The Golden Hand command carries the hands
 * before and after, so it can restore either, while the points blocker carries just an amount. A
 * first run leaves the golden cards in the fan and announces the use; a replay puts them in the
 * hand and announces nothing. Faulty hands are refused when the command runs, whereas reading a
 * save checks shape alone.
 */
#include "game/powerup_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/card_commands.h"
#include "game/game_events.h"
#include "platform/io/json.h"
#include "platform/io/log.h"
#include "tests/support/command_table_fixture.h"

namespace hearts::command_tests {
namespace {

using platform::json::Json;

using PowerupCommandsTest = CommandTableTest;

const std::vector<std::string> Hearts = Ids("2H 3H 4H 5H 6H 7H 8H 9H 10H JH QH KH AH");

// The hands as the HUD starts a Golden Hand: dealt, with the human's cards
// just moved into the fan, and two seats' passes already chosen.
class GoldenHandTest : public CommandTableTest {
protected:
    void SetUp() override {
        CommandTableTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // checked here before the table is used.
        if (HasFatalFailure()) {
            return;
        }
        DealCommand deal(RoundRobinDeal());
        RunFirst(deal, Game());
        // Copied first, because moving the cards into the fan empties the hand they are listed in.
        std::vector<Card*> human = HandOf(0).Cards();
        Golden().AddCards(&HandOf(0), human, std::make_shared<SnapTransition>());
        // Taken after the move, with the fan passed in, so that seat 0's entry still lists the
        // cards now lying there.
        before_ = Game().GetExistingPlayerHandStrings(Golden());
        Game().PassCardCommands().push_back(std::make_shared<PassCardCommand>(
            1, 2, std::vector<std::string>(before_[1].begin(), before_[1].begin() + 3)));
        Game().PassCardCommands().push_back(std::make_shared<PassCardCommand>(
            2, 3, std::vector<std::string>(before_[2].begin(), before_[2].begin() + 3)));
        // Subscribed after the setup deal, so dealt_ and used_ record only what a test itself
        // causes.
        subscriptions_ +=
            events_.OnCardsDealt.Add([this](const SeatCardIDs& hands) { dealt_.push_back(hands); });
        subscriptions_ += events_.OnGoldenHandWasUsed.Add([this] { ++used_; });
        for (int seat = 0; seat < SeatCount; ++seat) {
            Controller(seat).switches.clear();
        }
    }

    // The human gets the hearts; the other 39 cards go round the computer seats.
    SeatCardIDs GoldenDeal() const {
        SeatCardIDs hands{{0, Hearts}, {1, {}}, {2, {}}, {3, {}}};
        int seat = 1;
        for (const char* suit : {"C", "D", "S"}) {
            for (const char* rank :
                 {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"}) {
                hands[seat].push_back(std::string(rank) + suit);
                // Steps the seat 1, 2, 3 and back to 1: 2C goes to seat 1, 3C to seat 2, 4C to
                // seat 3, 5C to seat 1. The 39 cards come out as 13 a seat.
                seat = seat % 3 + 1;
            }
        }
        return hands;
    }

    // Clears the record after comparing, so a later call sees only the switches made since this
    // one.
    void ExpectSwitches(const std::vector<std::string>& expected) {
        for (int seat = 0; seat < SeatCount; ++seat) {
            EXPECT_EQ(Controller(seat).switches, expected) << seat;
            Controller(seat).switches.clear();
        }
    }

    SeatCardIDs before_;
    std::vector<SeatCardIDs> dealt_;
    int used_ = 0;
    platform::SubscriptionSet subscriptions_;
};

TEST_F(GoldenHandTest, GoldenHandRedealsEverySeatAndVoidsTheChosenPasses) {
    const SeatCardIDs after = GoldenDeal();
    GoldenHandCommand golden(before_, after);

    RunFirst(golden, Game());
    EXPECT_EQ(IdSetIn(Golden()), IdSet(Hearts)) << "the HUD moves the fan back to the hand";
    EXPECT_TRUE(HandOf(0).Cards().empty());
    for (int seat = 1; seat < SeatCount; ++seat) {
        EXPECT_EQ(IdSetIn(HandOf(seat)), IdSet(after.at(seat))) << seat;
        EXPECT_EQ(HandOf(seat).Cards().size(), 13u) << seat;
    }
    EXPECT_TRUE(DeckBox().Cards().empty()) << "all 52 cards are dealt";
    // The chosen passes name cards from the old hands, so the redeal has to drop them.
    EXPECT_TRUE(Game().PassCardCommands().empty());
    ExpectSwitches({"idle", "pass"});
    EXPECT_EQ(dealt_, std::vector<SeatCardIDs>{after});
    EXPECT_EQ(used_, 1);

    // Undo returns the human's old cards to the hand, not to the fan they lay in when the command
    // ran, and reports the earlier hands as a new deal.
    golden.Undo(Game());
    for (int seat = 0; seat < SeatCount; ++seat) {
        EXPECT_EQ(IdSetIn(HandOf(seat)), IdSet(before_.at(seat))) << seat;
    }
    EXPECT_TRUE(Golden().Cards().empty());
    EXPECT_TRUE(DeckBox().Cards().empty());
    ExpectSwitches({"idle", "pass"});
    ASSERT_EQ(dealt_.size(), 2u);
    EXPECT_EQ(dealt_.back(), before_);

    // A replay builds the golden hand straight in the human's hand.
    golden.Do(Game(), true);
    EXPECT_EQ(IdSetIn(HandOf(0)), IdSet(Hearts));
    EXPECT_TRUE(Golden().Cards().empty());
    EXPECT_EQ(used_, 1) << "a replay does not announce the use again";
}

// Three steps bring the direction to None. The seats then go idle without being switched to
// passing, yet the chosen passes are still dropped.
TEST_F(GoldenHandTest, RoundWithoutPassingIsNotSwitchedToPassing) {
    for (int step = 0; step < 3; ++step) {
        Game().IncrementPassDirection();
    }
    ASSERT_EQ(Game().CurrentPassDirection(), PassDirection::None);
    GoldenHandCommand golden(before_, GoldenDeal());

    RunFirst(golden, Game());
    ExpectSwitches({"idle"});
    EXPECT_TRUE(Game().PassCardCommands().empty());
}

// The Golden Hand data is outside input: its ids must make 13 distinct
// cards of the deck, or nothing of the table changes.
TEST_F(GoldenHandTest, GoldenHandThatIsNotThirteenDistinctCardsOfTheDeckIsRefused) {
    auto changed = [this](auto change) {
        SeatCardIDs hands = GoldenDeal();
        change(hands);
        return hands;
    };
    // Each entry starts from a fresh valid deal. In the first, the last heart moves to seat 1, so
    // the 52 cards stay distinct but the golden hand has twelve. In the second, that heart moves
    // as well and 2H takes its place, so the count is 13 with a repeat.
    const std::vector<std::pair<const char*, SeatCardIDs>> faults = {
        {"twelve golden cards", changed([](SeatCardIDs& h) {
             h[1].push_back(h[0].back());
             h[0].pop_back();
         })},
        {"a golden card twice", changed([](SeatCardIDs& h) {
             h[1].push_back(h[0].back());
             h[0].back() = h[0].front();
         })},
        {"a card the deck does not have", changed([](SeatCardIDs& h) { h[0].back() = "1X"; })},
        {"no human hand", changed([](SeatCardIDs& h) { h.erase(0); })},
        {"a card dealt to two seats", changed([](SeatCardIDs& h) { h[2].back() = h[1].back(); })},
        {"a fifth seat", changed([](SeatCardIDs& h) { h[4] = {}; })},
    };
    const auto fanBefore = IdsIn(Golden());
    for (const auto& [what, after] : faults) {
        platform::LogCapture log;
        GoldenHandCommand golden(before_, after);
        RunFirst(golden, Game());
        // Undoing a refused command has to change nothing either, so the checks below cover both
        // calls.
        golden.Undo(Game());
        EXPECT_TRUE(log.ContainsText("GoldenHandCommand: refused")) << what;
        EXPECT_EQ(IdsIn(Golden()), fanBefore) << what;
        for (int seat = 1; seat < SeatCount; ++seat) {
            EXPECT_EQ(IdSetIn(HandOf(seat)), IdSet(before_.at(seat))) << what;
        }
        EXPECT_EQ(Game().PassCardCommands().size(), 2u) << what;
        ExpectSwitches({});
    }
    EXPECT_TRUE(dealt_.empty());
    EXPECT_EQ(used_, 0);

    const auto& deck = Game().Deck();
    // The result reads as true when something is wrong, so the valid hand is the one expected to
    // be false. The others are too short, repeat 2H, or name 1H, which the deck lacks.
    EXPECT_FALSE(CheckGoldenHandIDs(Hearts, deck));
    EXPECT_TRUE(CheckGoldenHandIDs(Ids("2H 3H"), deck));
    EXPECT_TRUE(CheckGoldenHandIDs(Ids("2H 2H 4H 5H 6H 7H 8H 9H 10H JH QH KH AH"), deck));
    EXPECT_TRUE(CheckGoldenHandIDs(Ids("2H 3H 4H 5H 6H 7H 8H 9H 10H JH QH KH 1H"), deck));
}

TEST_F(PowerupCommandsTest, PointsBlockerTakesTheRoundsPointsOffTheHumansGameScore) {
    Info(0).AddToCurrentGameScore(23);
    Info(0).AddToCurrentGameScore(7);
    std::vector<int> amounts;
    // Subscribed after the score has reached 30, so the two setup amounts are not recorded. The
    // replay reports its -7 just as the first run does.
    auto updated =
        Info(0).OnGameScoreUpdated.Add([&](int, int amount, int) { amounts.push_back(amount); });
    BlockPointsCommand block(7);

    RunFirst(block, Game());
    EXPECT_EQ(Info(0).CurrentGameScore(), 23);
    block.Undo(Game());
    EXPECT_EQ(Info(0).CurrentGameScore(), 30);
    block.Do(Game(), true);
    EXPECT_EQ(Info(0).CurrentGameScore(), 23);
    EXPECT_EQ(amounts, (std::vector<int>{-7, 7, -7}));
    EXPECT_EQ(Info(1).CurrentGameScore(), 0);
}

TEST_F(PowerupCommandsTest, SavedPowerUpCommandsAreCheckedForShapeOnly) {
    // Hands of two cards and one card would be refused at the table, yet they have to be readable
    // from a save.
    const Json golden = WriteGroup({std::make_shared<GoldenHandCommand>(
        SeatCardIDs{{0, Ids("2C 3C")}, {1, Ids("4C")}},
        // A Golden Hand the game refused is saved like any other.
        SeatCardIDs{{0, Ids("2C")}, {1, Ids("3C 4C")}})})["Commands"][0];
    const Json block = WriteGroup({std::make_shared<BlockPointsCommand>(7)})["Commands"][0];
    ASSERT_TRUE(ReadGroup(Json{{"Commands", {golden, block}}}));

    auto with = [](Json json, const Json::json_pointer& at, Json value) {
        json[at] = std::move(value);
        return json;
    };
    using P = Json::json_pointer;
    // Each fault changes one value of a readable command. Writing 2C over seat 1's 3C repeats the
    // card seat 0 holds, and 27 is one more than the 26 points of a round.
    const std::vector<std::pair<const char*, Json>> faults = {
        {"a hand for seat 5", with(golden, P("/PlayerHandsAfter/5"), Json::array({"5C"}))},
        {"an unknown card", with(golden, P("/PlayerHandsBefore/1/0"), "ZZ")},
        {"a card in two hands", with(golden, P("/PlayerHandsAfter/1/0"), "2C")},
        {"negative points", with(block, P("/PointsBlocked"), -3)},
        {"more points than a round has", with(block, P("/PointsBlocked"), 27)},
    };
    for (const auto& [what, command] : faults) {
        EXPECT_FALSE(ReadGroup(Json{{"Commands", {command}}})) << what;
    }
}

}  // namespace
}  // namespace hearts::command_tests
