/*
 * Runs the deal, pass and play commands on a test table and checks what each leaves in the hands,
 * the deck, the current seat, the knowledge models and the events. Several tests take a command
 * through first run, undo and redo, since a redo must repeat what the command recorded and not
 * work it out again from the table. Seat 0 is the human, which affects whether a move animates or
 * snaps. The closing tests write commands to JSON or to the save file and read them back, with
 * records that must be refused among them.
 */
#include "game/card_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/game_events.h"
#include "game/powerup_commands.h"
#include "game/scoring_commands.h"
#include "platform/io/json.h"
#include "tests/support/command_table_fixture.h"
#include "tests/support/temp_data_dir.h"

namespace hearts::command_tests {
namespace {

using platform::json::Json;

using CardCommandsTest = CommandTableTest;

// Undo returns the cards in a shuffled order, so a redo that drew from the top of the deck would
// give other hands than the first run. Only the hands stored in the command make the redo
// repeatable.
TEST_F(CardCommandsTest, DealGivesThirteenDistinctCardsPerSeatAndRedoReusesTheRecordedHands) {
    const SeatCardIDs hands = RoundRobinDeal();
    const std::vector<std::string> deckOrderBefore = IdsIn(DeckBox());
    int dealtEvents = 0;
    auto dealt = events_.OnCardsDealt.Add([&](const SeatCardIDs& seen) {
        EXPECT_EQ(seen, hands);
        ++dealtEvents;
    });
    DealCommand deal(hands);

    RunFirst(deal, Game());
    std::set<std::string> all;
    for (int seat = 0; seat < SeatCount; ++seat) {
        const auto held = IdsIn(HandOf(seat));
        // The size is checked beside the set because a set would swallow a card that was dealt
        // twice to one hand.
        EXPECT_EQ(held.size(), 13u) << seat;
        EXPECT_EQ(IdSet(held), IdSet(hands.at(seat))) << seat;
        all.insert(held.begin(), held.end());
        EXPECT_EQ(Knowledge(seat).HistorySize(), 1u) << "noted the deal";
    }
    // Four hands of 13 make 52 ids only if no card sits in two of them; one shared card would
    // leave 51.
    EXPECT_EQ(all.size(), 52u);
    EXPECT_TRUE(DeckBox().Cards().empty());
    EXPECT_FALSE(IsSnap(HandOf(0).CurrentTransition())) << "the human's cards are dealt face up";
    EXPECT_FALSE(IsSnap(HandOf(2).CurrentTransition()));

    deal.Undo(Game());
    EXPECT_EQ(DeckBox().Cards().size(), 52u);
    for (int seat = 0; seat < SeatCount; ++seat) {
        EXPECT_TRUE(HandOf(seat).Cards().empty()) << seat;
        EXPECT_EQ(Knowledge(seat).HistorySize(), 0u) << "stepped back over the deal";
    }
    EXPECT_NE(IdsIn(DeckBox()), deckOrderBefore) << "the deck shuffles what comes back";

    // The deck's new order must not leak into the redo.
    deal.Do(Game(), true);
    for (int seat = 0; seat < SeatCount; ++seat) {
        EXPECT_EQ(IdSet(IdsIn(HandOf(seat))), IdSet(hands.at(seat))) << seat;
        EXPECT_TRUE(IsSnap(HandOf(seat).CurrentTransition())) << seat;
    }
    // One event from the first run and one from the redo. The undo in between must raise none, or
    // the count would be 3.
    EXPECT_EQ(dealtEvents, 2) << "a replayed deal tells the knowledge models again";
}

// One pass between two seats. The redo flag goes straight to Do, and snaps says whether the
// receiving hand must end with a snap transition instead of an animated one.
struct PassCase {
    const char* name;
    int from;
    int to;
    bool redo;
    bool snaps;
};

class PassTransitionTest : public CommandTableTest,
                           public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassTransitionTest, PassMovesTheCardsWithTheTransitionOfItsSeatsAndUndoReturnsThem) {
    const auto [name, from, to, redo, snaps] = GetParam();
    // Each hand also holds a card that is not passed, 2C and 3D, so moving a whole hand or
    // replacing the receiver's cards would show in the sets.
    Place(HandOf(from), "AS KS QS 2C");
    Place(HandOf(to), "3D");
    PassCardCommand pass(from, to, Ids("AS KS QS"));

    pass.Do(Game(), redo);
    EXPECT_EQ(IdSetIn(HandOf(from)), IdSet(Ids("2C")));
    EXPECT_EQ(IdSetIn(HandOf(to)), IdSet(Ids("3D AS KS QS")));
    EXPECT_EQ(IsSnap(HandOf(to).CurrentTransition()), snaps);

    pass.Undo(Game());
    EXPECT_EQ(IdSetIn(HandOf(from)), IdSet(Ids("AS KS QS 2C")));
    EXPECT_EQ(IdSetIn(HandOf(to)), IdSet(Ids("3D")));
    // Undo snaps the cards back even where the pass itself was animated.
    EXPECT_TRUE(IsSnap(HandOf(from).CurrentTransition()));
}

// A pass with seat 0 at either end animates, and one from 1 to 2 snaps. The last case repeats the
// seats of the first with redo set, so the flag alone changes the result. The names become test
// name suffixes, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(SeatsAndRuns, PassTransitionTest,
                         ::testing::Values(PassCase{"HumanSends", 0, 1, false, false},
                                           PassCase{"HumanReceives", 3, 0, false, false},
                                           PassCase{"NobodyWatches", 1, 2, false, true},
                                           PassCase{"RedoNeverAnimates", 0, 1, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The starting card 2C moves from seat 0 to seat 1, so the leader has to be looked up after the
// hands have changed; looked up before the pass it would be seat 0.
TEST_F(CardCommandsTest, PassHandingOverTheStartingCardGivesTheLeadToItsNewHolder) {
    Place(HandOf(0), "2C AH KH");
    Place(HandOf(1), "3C 4C 5C");
    Place(HandOf(2), "6C 7C 8C");
    Place(HandOf(3), "9C 10C JC");
    // Gives each seat one history entry from before the pass. The final count of 1 then shows that
    // the undo took back one entry and not the whole history.
    for (int seat = 0; seat < SeatCount; ++seat) {
        Knowledge(seat).SaveHandKnowledge();
    }
    const PassCommand* passed = nullptr;
    auto passedEvent = events_.OnCardsPassed.Add([&](const PassCommand& pass) { passed = &pass; });
    auto pass = std::make_shared<PassCommand>(std::vector<std::shared_ptr<PassCardCommand>>{
        std::make_shared<PassCardCommand>(0, 1, Ids("2C AH KH")),
        std::make_shared<PassCardCommand>(1, 2, Ids("3C 4C 5C"))});
    PassToTrickCommand toTrick(pass);
    Game().SetCurrentPlayerIndex(-1);

    RunFirst(toTrick, Game());
    // Compares addresses: the listener gets the very command that toTrick holds, not a copy.
    EXPECT_EQ(passed, pass.get());
    EXPECT_EQ(toTrick.PreviousCurrentPlayerIndex(), -1);
    EXPECT_EQ(toTrick.NewCurrentPlayerIndex(), 1);
    EXPECT_EQ(Game().CurrentPlayerIndex(), 1);

    toTrick.Undo(Game());
    EXPECT_EQ(Game().CurrentPlayerIndex(), -1);
    EXPECT_EQ(IdSetIn(HandOf(0)), IdSet(Ids("2C AH KH")));
    EXPECT_EQ(IdSetIn(HandOf(1)), IdSet(Ids("3C 4C 5C")));
    EXPECT_EQ(IdSetIn(HandOf(2)), IdSet(Ids("6C 7C 8C")));
    for (int seat = 0; seat < SeatCount; ++seat) {
        // One snapshot of the pass itself, one of the test's own.
        EXPECT_EQ(Knowledge(seat).HistorySize(), 1u) << "stepped back over the pass";
    }
}

// A pass that moves no cards still has to raise its event once and to set the leader, here seat 2
// as the holder of 2C.
TEST_F(CardCommandsTest, RoundWithoutPassingOnlyAnnouncesTheEmptyPass) {
    int passedEvents = 0;
    auto passed = events_.OnCardsPassed.Add([&](const PassCommand&) { ++passedEvents; });
    Place(HandOf(2), "2C");
    PassToTrickCommand toTrick(std::make_shared<PassCommand>());

    RunFirst(toTrick, Game());
    EXPECT_EQ(passedEvents, 1);
    EXPECT_EQ(Game().CurrentPlayerIndex(), 2);
}

struct PlayRecord {
    int seat;
    bool brokeHearts;
    int current;
};

// The three plays cover a card without points, the card that breaks hearts, and a point card after
// that. Each command remembers whether it did the breaking, and only the one that did may clear
// the flag on undo.
TEST_F(CardCommandsTest, FirstPointCardBreaksHeartsAndOnlyItsUndoUnbreaksThem) {
    Place(HandOf(1), "4C");
    Place(HandOf(2), "QS 5C");
    Place(HandOf(3), "2H 6C");
    std::vector<int> brokenBy;
    std::vector<PlayRecord> played;
    auto broken = events_.OnHeartsBroken.Add([&](int seat) { brokenBy.push_back(seat); });
    auto cardPlayed = events_.OnCardPlayed.Add([&](const PlayCardCommand& play, bool brokeHearts) {
        played.push_back({play.PlayerID(), brokeHearts, Game().CurrentPlayerIndex()});
    });

    PlayCardCommand club(1, "4C");
    RunFirst(club, Game());
    EXPECT_FALSE(Game().IsHeartsBroken());
    EXPECT_FALSE(IsSnap(PlayOf(1).CurrentTransition()));

    // The queen is no heart, but any point card breaks them.
    PlayCardCommand queen(2, "QS");
    RunFirst(queen, Game());
    EXPECT_TRUE(queen.WasHeartsBrokenThisTrick());
    EXPECT_TRUE(Game().IsHeartsBroken());
    EXPECT_EQ(brokenBy, std::vector<int>{2});

    PlayCardCommand heart(3, "2H");
    RunFirst(heart, Game());
    EXPECT_FALSE(heart.WasHeartsBrokenThisTrick()) << "already broken";
    EXPECT_EQ(brokenBy, std::vector<int>{2});

    // This command found hearts already broken, so its undo must leave the flag set; the queen
    // that broke them is still played.
    heart.Undo(Game());
    EXPECT_TRUE(Game().IsHeartsBroken());
    EXPECT_EQ(IdSetIn(HandOf(3)), IdSet(Ids("2H 6C")));
    EXPECT_TRUE(PlayOf(3).Cards().empty());

    queen.Undo(Game());
    EXPECT_FALSE(Game().IsHeartsBroken());
    EXPECT_TRUE(queen.WasHeartsBrokenThisTrick()) << "kept for the redo";
    EXPECT_EQ(IdSetIn(HandOf(2)), IdSet(Ids("QS 5C")));

    queen.Do(Game(), true);
    EXPECT_TRUE(Game().IsHeartsBroken());
    EXPECT_TRUE(IsSnap(PlayOf(2).CurrentTransition()));
    EXPECT_EQ(brokenBy, std::vector<int>{2}) << "a redo raises no hearts-broken event";
    // Stops the test before the indexing below if an event is missing. The entries are club,
    // queen, heart and the queen's redo, at 0 to 3; the two undos add none.
    ASSERT_EQ(played.size(), 4u);
    EXPECT_TRUE(played[1].brokeHearts);
    EXPECT_FALSE(played[2].brokeHearts);
    EXPECT_TRUE(played[3].brokeHearts) << "the redo reports what the first run did";
}

// The turn moves on before the card is played, so a listener to OnCardPlayed already sees the next
// seat. Seat 3 is followed by 0, as the seats wrap round.
TEST_F(CardCommandsTest, PlayEndPassesTheTurnBeforeTheCardIsPlayed) {
    Place(HandOf(3), "7D 8D");
    int currentSeenByListeners = -1;
    auto played = events_.OnCardPlayed.Add([&](const PlayCardCommand&, bool) {
        currentSeenByListeners = Game().CurrentPlayerIndex();
    });
    Game().SetCurrentPlayerIndex(3);
    PlayEndCommand end(std::make_shared<PlayCardCommand>(3, "7D"));

    RunFirst(end, Game());
    EXPECT_EQ(currentSeenByListeners, 0);
    EXPECT_EQ(end.PreviousCurrentPlayerIndex(), 3);
    EXPECT_EQ(end.CurrentPlayerIndex(), 0);
    EXPECT_EQ(IdsIn(PlayOf(3)), Ids("7D"));

    end.Undo(Game());
    EXPECT_EQ(Game().CurrentPlayerIndex(), 3);
    EXPECT_EQ(IdSetIn(HandOf(3)), IdSet(Ids("7D 8D")));

    // Puts the table on another seat before the redo: counting on from 1 would give 2, while the
    // recorded value gives 0.
    Game().SetCurrentPlayerIndex(1);
    end.Do(Game(), true);
    EXPECT_EQ(Game().CurrentPlayerIndex(), 0) << "the recorded next seat";
}

// The edited save names seat 3 as leader although the pass leaves 2C with seat 1. Asking the rules
// again would therefore give 1, and only the recorded value gives 3.
TEST_F(CardCommandsTest, SavedCardCommandsReplayWhatTheyRecordedWithoutAskingTheRules) {
    Place(HandOf(0), "2C 3C 4C");
    auto deal = std::make_shared<DealCommand>(SeatCardIDs{{1, Ids("AS KD")}, {3, Ids("10H")}});
    auto toTrick = std::make_shared<PassToTrickCommand>(
        std::make_shared<PassCommand>(std::vector<std::shared_ptr<PassCardCommand>>{
            std::make_shared<PassCardCommand>(0, 1, Ids("2C 3C 4C"))}));
    Json saved = WriteGroup({deal, toTrick});
    // These commands have never run, so they are marked as executed by hand. That makes the group
    // redo them at once instead of queueing them as new.
    for (auto& command : saved["Commands"]) {
        command["HasExecuted"] = true;
    }
    // The seat that led when the game was saved, whoever holds the starting
    // card on this table.
    saved["Commands"][1]["PreviousCurrentPlayerIndex"] = 0;
    saved["Commands"][1]["NewCurrentPlayerIndex"] = 3;

    const auto group = ReadGroup(saved);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Commands().size(), 2u);
    const auto* readDeal = dynamic_cast<const DealCommand*>(group->Commands()[0].get());
    ASSERT_NE(readDeal, nullptr);
    EXPECT_EQ(readDeal->PlayerHands(), deal->PlayerHands());

    group->Do(Game());
    EXPECT_EQ(IdSetIn(HandOf(1)), IdSet(Ids("AS KD 2C 3C 4C")));
    EXPECT_EQ(IdsIn(HandOf(3)), Ids("10H"));
    EXPECT_EQ(Game().CurrentPlayerIndex(), 3);
}

// A save is outside input: whatever it says is later used to index seats
// and look cards up, so anything the game could not have written is refused.
TEST_F(CardCommandsTest, SavedCardCommandsTheGameCouldNotHaveWrittenAreRefused) {
    const Json play = WriteGroup({std::make_shared<PlayEndCommand>(
        std::make_shared<PlayCardCommand>(2, "QS"))})["Commands"][0];
    const Json pass = WriteGroup({std::make_shared<PassToTrickCommand>(
        std::make_shared<PassCommand>(std::vector<std::shared_ptr<PassCardCommand>>{
            std::make_shared<PassCardCommand>(0, 1, Ids("2C 3C 4C"))}))})["Commands"][0];
    const Json deal = WriteGroup({std::make_shared<DealCommand>(
        SeatCardIDs{{0, Ids("2C")}, {1, Ids("3C")}})})["Commands"][0];
    // The control case: if these records were refused as they stand, the refusals below would
    // prove nothing.
    ASSERT_TRUE(ReadGroup(Json{{"Commands", {play, pass, deal}}})) << "the untouched records";

    struct Fault {
        const char* what;
        Json command;
    };
    // Takes the record by value, so each fault starts from an undamaged copy. The write can also
    // add a member that was not there, as with /PlayerHands/7.
    auto with = [](Json json, const Json::json_pointer& at, Json value) {
        json[at] = std::move(value);
        return json;
    };
    using P = Json::json_pointer;
    // The duplicates come from single edits: the pass 2C 3C 4C becomes 2C 2C 4C, and seat 1's
    // dealt 3C becomes the 2C that seat 0 already has. A pass of an unknown class must sink the
    // whole record, because skipping the entry would quietly lose that pass.
    const std::vector<Fault> faults = {
        {"an unknown card", with(play, P("/PlayCardCommand/CardID"), "1X")},
        {"seat 4", with(play, P("/PlayCardCommand/PlayerID"), 4)},
        {"no play inside", with(play, P("/PlayCardCommand"), nullptr)},
        {"an inner play of another class", with(play, P("/PlayCardCommand/$type"), "DealCommand")},
        {"an executed play without its seats",
         with(with(play, P("/HasExecuted"), true), P("/CurrentPlayerIndex"), -1)},
        {"a pass to a seat outside the table",
         with(pass, P("/PassCommand/PassCardCommands/0/ToPlayerID"), -1)},
        {"a pass of an unknown class dropped from its list",
         with(pass, P("/PassCommand/PassCardCommands/0/$type"), "NoSuchCommand")},
        {"a null pass", with(pass, P("/PassCommand/PassCardCommands/0"), nullptr)},
        {"a card passed twice", with(pass, P("/PassCommand/PassCardCommands/0/CardIDs/1"), "2C")},
        {"a pass list that is no list", with(pass, P("/PassCommand/PassCardCommands"), 3)},
        {"a card dealt twice", with(deal, P("/PlayerHands/1/0"), "2C")},
        {"a hand for seat 7", with(deal, P("/PlayerHands/7"), Json::array({"4C"}))},
        {"a seat that is no number", with(deal, P("/PlayerHands/north"), Json::array({"4C"}))},
    };
    for (const auto& fault : faults) {
        EXPECT_FALSE(ReadGroup(Json{{"Commands", {fault.command}}})) << fault.what;
    }
}

// Every card, scoring and power-up command survives the save file under its
// own class name.
TEST_F(CardCommandsTest, TheSaveFileKeepsEveryGameCommandUnderItsClassName) {
    test_support::TempDataDir dataDir;
    auto setup =
        platform::Resources::Load<HeartsDataModelScriptableObject>("Databases/GameSetups/Normal");
    ASSERT_TRUE(setup);
    auto model = std::make_shared<HeartsDataModel>(*setup->Model());
    auto pass = [](int from, const char* card) {
        return std::make_shared<PassCardCommand>(from, from + 1, Ids(card));
    };
    auto passes = [&](int from, const char* card) {
        return std::make_shared<PassCommand>(
            std::vector<std::shared_ptr<PassCardCommand>>{pass(from, card)});
    };
    // These commands are only written and read back, never run, so their cards and seats need not
    // fit together as a game.
    const std::vector<std::shared_ptr<Command<HeartsGame>>> commands = {
        std::make_shared<DealCommand>(SeatCardIDs{{0, Ids("2C")}}),
        pass(0, "3C"),
        passes(1, "4C"),
        std::make_shared<PassToTrickCommand>(passes(2, "5C")),
        std::make_shared<PlayCardCommand>(1, "6C"),
        std::make_shared<PlayEndCommand>(std::make_shared<PlayCardCommand>(0, "7C")),
        std::make_shared<TrickEndCommand>(0),
        std::make_shared<TrickCollectCommand>(0),
        std::make_shared<RoundEndCommand>(0.0f),
        std::make_shared<ResetDeckCommand>(0.0f),
        std::make_shared<GoldenHandCommand>(SeatCardIDs{}, SeatCardIDs{}),
        std::make_shared<BlockPointsCommand>(3)};
    model->Save({std::make_shared<CommandGroup>(commands)}, HeartsGame::gameSaveFilename);

    const auto read = HeartsDataModel::Read(HeartsGame::gameSaveFilename);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Commands().size(), 1u);
    std::vector<std::string> names;
    for (const auto& command : read->Commands()[0]->Commands()) {
        // A class without a registered name becomes "?", which shows as a mismatch in the list
        // below instead of ending the test here.
        names.push_back(
            platform::json::RegisteredName<Command<HeartsGame>>(*command).value_or("?"));
    }
    // Ids splits its text at the blanks, so it serves for class names too. Wrapped commands, such
    // as the play inside the PlayEndCommand, add no entry of their own.
    EXPECT_EQ(names, Ids("DealCommand PassCardCommand PassCommand PassToTrickCommand "
                         "PlayCardCommand PlayEndCommand TrickEndCommand TrickCollectCommand "
                         "RoundEndCommand ResetDeckCommand GoldenHandCommand BlockPointsCommand"));
}

}  // namespace
}  // namespace hearts::command_tests
