/*
 * Tests the seat side of the game: score records, seat lookup, and how controllers move between
 * idle, pass and play. The fixture builds a table from a template, with one real human controller
 * at seat 0 and three recording ones. StartGame then adds cards, rules and a game. Tests raise
 * checks on the event hub or call the controller directly, let a scripted hand choose cards, and
 * follow the resulting commands into the game. Rules must be loaded before StartGame, and
 * StartGame must run before cards are dealt, since cards are looked up in the game.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ai/knowledge.h"
#include "ai/reasoning_system.h"
#include "ai/reward_system.h"
#include "game/card.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/card_data.h"
#include "game/game_events.h"
#include "game/game_registration.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/local_player_controller.h"
#include "game/player_controller.h"
#include "game/player_info.h"
#include "game/player_pawn.h"
#include "game/seat_registration.h"
#include "game/tutorial_rules.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "table/level_info.h"
#include "table/table_registration.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/pawn_node.h"

namespace hearts {
namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::Resources;
using platform::json::Json;

// ---- seat record ----

// Every score operation announces the seat, the amount and the new score.
TEST(PlayerInfoTest, ScoreChangesAnnounceSeatAmountAndNewScore) {
    // Seat 2, with no controller: the score operations do not need one.
    PlayerInfo info(2, nullptr, false);
    std::vector<std::string> seen;
    // Each subscription is held in a named variable so that its listener stays connected until the
    // test ends.
    auto roundUpdated = info.OnRoundScoreUpdated.Add([&](int id, int amount, int score) {
        seen.push_back("round+ " + std::to_string(id) + " " + std::to_string(amount) + " " +
                       std::to_string(score));
    });
    auto roundReset = info.OnRoundScoreReset.Add([&](int id, int score) {
        seen.push_back("round= " + std::to_string(id) + " " + std::to_string(score));
    });
    auto gameUpdated = info.OnGameScoreUpdated.Add([&](int id, int amount, int score) {
        seen.push_back("game+ " + std::to_string(id) + " " + std::to_string(amount) + " " +
                       std::to_string(score));
    });

    info.AddToCurrentRoundScore(5);
    // A trick end adds to every seat; a zero still reaches the listeners.
    info.AddToCurrentRoundScore(0);
    info.AddToCurrentRoundScore(13);
    // Setting a score raises the reset event with the new score alone, not an update with an
    // amount.
    info.SetCurrentRoundScore(0);
    info.AddToCurrentGameScore(18);
    // The Points Blocker lowers the game score by a negative amount.
    info.AddToCurrentGameScore(-7);

    // The running score is the last number: 5, then 5 + 0 = 5, then 5 + 13 = 18. The game score
    // goes from 18 to 18 - 7 = 11.
    EXPECT_EQ(seen, (std::vector<std::string>{"round+ 2 5 5", "round+ 2 0 5", "round+ 2 13 18",
                                              "round= 2 0", "game+ 2 18 18", "game+ 2 -7 11"}));
    EXPECT_EQ(info.ID(), 2);
    EXPECT_FALSE(info.IsHuman());
    EXPECT_EQ(info.CurrentRoundScore(), 0);
    EXPECT_EQ(info.CurrentGameScore(), 11);
}

TEST(PlayerInfoTest, UnconstructedSeatHasNoId) {
    PlayerInfo info;
    // The id -1 lies outside the seat range, so a record without a seat cannot be mistaken for
    // seat 0.
    EXPECT_EQ(info.ID(), -1);
    EXPECT_EQ(info.GetPlayerController(), nullptr);
}

// ---- seats at a table ----

// The human's hand as the controller sees it: it records the modes it is
// switched to, and a scripted human selects cards through its callback.
class ScriptedHand : public Hand {
public:
    // The switches only note the mode and leave out the normal hand behaviour, so a test sees
    // exactly what the controller asked for.
    void SwitchToIdle() override { mode = "idle"; }
    void SwitchToPass() override { mode = "pass"; }
    void SwitchToPlay() override { mode = "play"; }

    // Raises the same callback a real selection would. Nothing here checks the mode or whether the
    // cards are in the hand; what happens next is up to the listener.
    void Select(const std::vector<Card*>& cards) { OnCardsSelected().Invoke(cards); }

    std::string mode = "idle";
};

// A computer seat without AI objects: the base's dispatch, recorded.
class RecordingController : public PlayerController {
public:
    // The base runs first in each switch, so the mode is noted only once its dispatch has
    // returned.
    void SwitchToIdle() override {
        PlayerController::SwitchToIdle();
        mode = "idle";
    }
    void SwitchToPass() override {
        PlayerController::SwitchToPass();
        mode = "pass";
    }
    void SwitchToPlay() override {
        PlayerController::SwitchToPlay();
        mode = "play";
    }

    std::string mode = "idle";
};

// A game whose seats the test builds itself.
class SeatTestGame : public HeartsGame {
public:
    // Appends without checking for duplicate ids or order, which lets the lookup test seat players
    // in any sequence.
    void AddSeat(std::shared_ptr<PlayerInfo> info) { playerInfos_.push_back(std::move(info)); }
};

TEST(SeatLookupTest, ASeatIsFoundByItsIdInWhateverOrderTheSeatsWereAdded) {
    // In the second order seat 2 sits at position 0, so a lookup by position would return the
    // wrong seat. The third order has only two seats, so ids 0 and 1 must give nothing.
    for (const std::vector<int>& order :
         {std::vector<int>{0, 1, 2, 3}, std::vector<int>{2, 0, 3, 1}, std::vector<int>{3, 2}}) {
        SeatTestGame game;
        for (int seat : order) {
            game.AddSeat(std::make_shared<PlayerInfo>(seat, nullptr, false));
        }
        // Runs from one below the first seat to one past the last, so both out-of-range ends are
        // tried as well.
        for (int id = -1; id <= SeatCount; ++id) {
            const PlayerInfo* info = game.GetPlayerInfoByID(id);
            const bool seated = std::find(order.begin(), order.end(), id) != order.end();
            ASSERT_EQ(info != nullptr, seated) << id;
            if (info != nullptr) {
                EXPECT_EQ(info->ID(), id);
            }
        }
    }
}

// The table anchor with four pawns; seat 0 holds the scripted hand.
Json SeatsTableNode() {
    Json players = Json::array();
    Json children = Json::array();
    children.push_back(
        Json{{"name", "Deck"}, {"components", {{{"type", "Deck"}, {"id", "deck"}}}}});
    for (int seat = 0; seat < SeatCount; ++seat) {
        // The players list refers to the pawns by id, so the names made here have to match the ids
        // in the pawn nodes added next to it.
        players.push_back(Json{{"$ref", "pawn" + std::to_string(seat)}});
        children.push_back(test_support::PawnNode(seat, seat == 0 ? "ScriptedHand" : "Hand"));
    }
    return Json{{"name", "Table"},
                {"components",
                 {{{"type", "LevelInfo"},
                   {"fields", {{"deckContainer", {{"$ref", "deck"}}}, {"players", players}}}}}},
                {"children", children}};
}

// Joins the ids with single spaces and keeps their order, so comparisons on the result also check
// the order.
std::string JoinedSeats(const std::vector<std::string>& ids) {
    std::string text;
    for (const auto& id : ids) {
        text += (text.empty() ? "" : " ") + id;
    }
    return text;
}

// One human seat from the stored controller template and three recording
// computer seats, on a table built from a template, with the authored rules.
class SeatsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The data folder must be known before anything is loaded by path, as the controller
        // template below is.
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        RegisterTableComponents();
        RegisterGameComponents();
        RegisterSeatComponents();
        // The name has to equal the component type that the table node gives for seat 0's hand,
        // and it must be registered before the table is instantiated.
        platform::ComponentRegistry::Register<ScriptedHand>("ScriptedHand");

        auto table = platform::ObjectTemplate::LoadAsset(SeatsTableNode(), "Tests/SeatTable");
        ASSERT_TRUE(table);
        platform::GameObject* tableObject = platform::Instantiate(*table);
        ASSERT_NE(tableObject, nullptr);
        levelInfo_ = tableObject->GetComponent<LevelInfo>();
        ASSERT_NE(levelInfo_, nullptr);
        ASSERT_EQ(levelInfo_->Players().size(), static_cast<std::size_t>(SeatCount));
        for (PlayerPawn* pawn : levelInfo_->Players()) {
            ASSERT_NE(pawn, nullptr);
            ASSERT_NE(pawn->HandContainer(), nullptr);
        }
        // The cast gives null if seat 0 received an ordinary hand, which would leave the tests
        // unable to select cards.
        hand_ = dynamic_cast<ScriptedHand*>(levelInfo_->Players()[0]->HandContainer());
        ASSERT_NE(hand_, nullptr);

        platform::GameObject* controllerObject =
            platform::Instantiate("Controllers/LocalPlayerController");
        ASSERT_NE(controllerObject, nullptr);
        human_ = controllerObject->GetComponent<LocalPlayerController>();
        ASSERT_NE(human_, nullptr);
        for (int seat = 1; seat < SeatCount; ++seat) {
            // The list starts with seat 1, so seat n is found at index n - 1.
            computers_.push_back(&platform::GameObject::Create("Seat" + std::to_string(seat))
                                      .AddComponent<RecordingController>());
        }
    }

    void TearDown() override {
        // A test may end without a game, for instance when the set-up fails early. An existing
        // game is shut down before the engine, since it works with cards and a table that belong
        // to engine objects.
        if (game_) {
            game_->Uninitialize();
            game_.reset();
        }
        EngineTest::TearDown();
    }

    // Rules read afresh from the authored asset, so no cached rules object
    // keeps pointing at a finished test's game.
    template <class Asset>
    std::shared_ptr<const Asset> LoadFresh(const std::string& path) {
        auto data = Resources::LoadJson(path);
        // A non-fatal check, because a fatal one cannot be used in a function that returns a
        // value. Callers get null and have to handle it.
        EXPECT_TRUE(data) << path;
        return data ? std::shared_ptr<const Asset>(Asset::LoadAsset(*data, path)) : nullptr;
    }

    std::shared_ptr<HeartsRules> NormalRules() {
        // The asset is kept in the fixture so that it lives on while the game uses its rules.
        rulesAsset_ = LoadFresh<HeartsRulesScriptableObject>("Databases/Rules/HeartsRules");
        return rulesAsset_ ? rulesAsset_->HeartsRules() : nullptr;
    }

    // The tutorial rules as bound to the given tutorial game's set-up.
    std::shared_ptr<HeartsRules> TutorialRules(const std::string& setup) {
        tutorialAsset_ =
            LoadFresh<TutorialHeartsRulesScriptableObject>("Databases/Rules/TutorialHeartsRules");
        auto one = LoadFresh<HeartsDataModelScriptableObject>("Databases/GameSetups/TutorialOne");
        auto two = LoadFresh<HeartsDataModelScriptableObject>("Databases/GameSetups/TutorialTwo");
        // Both set-ups are needed even when a test plays just one, because the tutorial rules are
        // bound to the pair.
        if (!tutorialAsset_ || !one || !two) {
            return nullptr;
        }
        tutorialAsset_->TutorialHeartsRules()->SetTutorialSetups(one->Model(), two->Model());
        // Any name other than "TutorialOne" selects the second set-up. StartGame reads this
        // member, so the rules have to be obtained first, as happens when this call is its
        // argument.
        tutorialModel_ = (setup == "TutorialOne" ? one : two)->Model();
        return tutorialAsset_->TutorialHeartsRules();
    }

    // Every card of the deck, the game and the seats, as the game set-up
    // does; the human seat's commands go to the game's intakes.
    // With AI objects every seat gets a belief model and the human's seat
    // also a reasoning system and a picker, whose scorers are empty.
    void StartGame(std::shared_ptr<HeartsRules> rules, bool withAI = false) {
        ASSERT_TRUE(rules);
        const auto& deck = rules->DeckData();
        ASSERT_TRUE(deck);
        std::vector<Card*> cards;
        for (const auto& data : deck->Cards()) {
            Card& card = platform::GameObject::Create(data->ID()).AddComponent<Card>();
            card.Initialize(data);
            cards.push_back(&card);
        }
        game_ = std::make_unique<SeatTestGame>();
        // The tutorial model is null with the normal rules.
        rules->Initialize(game_.get(), tutorialModel_.get());
        game_->Initialize(nullptr, levelInfo_, cards, nullptr, rules, &events_);
        for (int seat = 0; seat < SeatCount; ++seat) {
            // Seat 0 is the human, and seats 1 to 3 take computers 0 to 2.
            PlayerController* controller =
                seat == 0 ? static_cast<PlayerController*>(human_) : computers_[seat - 1];
            game_->AddSeat(std::make_shared<PlayerInfo>(seat, controller, seat == 0));
            std::shared_ptr<KnowledgeRepresentationModel> model;
            std::shared_ptr<AIReasoningSystem> reasoning;
            std::shared_ptr<AIRewardSystem> reward;
            // Without AI these three pointers stay null and the controller is initialised with
            // none of them, which is the state several tests rely on for an empty choice.
            if (withAI) {
                model = std::make_shared<KnowledgeRepresentationModel>(seat, SeatCount);
            }
            if (withAI && seat == 0) {
                reasoning = std::make_shared<AIReasoningSystem>(
                    "default", 1, std::make_shared<AIReasoningModifiers>(), AISimulationSystem{},
                    AIStrategy(AIStrategyType::AvoidPoints, {}, {}),
                    AIStrategy(AIStrategyType::PreventShootTheMoon, {}, {}),
                    AIStrategy(AIStrategyType::ShootTheMoon, {}, {}));
                reward = std::make_shared<AIRewardSystem>(1, std::make_shared<AIRewardModifiers>());
            }
            // The seat record is already in the game at this point, so the controller can find it
            // while it initialises.
            controller->Initialize(*game_, seat, levelInfo_->Players()[seat], model, reasoning,
                                   reward);
        }
        if (withAI) {
            // Done after the loop because it takes the full list of seats, which is complete only
            // now.
            game_->Knowledge()->Initialize(game_->PlayerInfos());
        }
        HeartsGame* game = game_.get();
        // The subscriptions are stored in the fixture; as local variables they would end with this
        // function and the game would receive no commands.
        passIntake_ = human_->OnPassCards.Add(game, &HeartsGame::OnPassReceived);
        playIntake_ = human_->OnPlayCard.Add(game, &HeartsGame::OnPlayReceived);
        game_->SetCurrentPlayerIndex(0);
    }

    // "2C 5D" into seat 0's hand, in that order.
    std::vector<Card*> Deal(const std::string& ids, int seat = 0) {
        std::vector<Card*> cards;
        std::istringstream in(ids);
        for (std::string id; in >> id;) {
            // An id the deck does not know is reported here by name rather than showing up later
            // as a missing card.
            Card* card = game_->CardByID(id);
            EXPECT_NE(card, nullptr) << id;
            cards.push_back(card);
        }
        // The hand keeps the order of the text, which the test for the forced tutorial pass
        // depends on.
        levelInfo_->Players()[seat]->HandContainer()->AddCards(nullptr, cards, nullptr);
        return cards;
    }

    Card* CardOf(const std::string& id) { return game_->CardByID(id); }

    // "pass idle play idle": each seat's mode in seat order.
    std::string Modes() const {
        // The human's mode comes from its real states, the others' from what the recording
        // controllers noted, so the text compares two sources in one line.
        std::string modes = human_->IsPassing() ? "pass" : human_->IsPlaying() ? "play" : "idle";
        for (const RecordingController* seat : computers_) {
            modes += " " + seat->mode;
        }
        return modes;
    }

    // Declared ahead of the game, which holds its address, so it is destroyed after it.
    GameEvents events_;
    LevelInfo* levelInfo_ = nullptr;
    ScriptedHand* hand_ = nullptr;
    LocalPlayerController* human_ = nullptr;
    std::vector<RecordingController*> computers_;
    std::shared_ptr<const HeartsRulesScriptableObject> rulesAsset_;
    std::shared_ptr<const TutorialHeartsRulesScriptableObject> tutorialAsset_;
    // Stays null unless tutorial rules were loaded.
    std::shared_ptr<const HeartsDataModel> tutorialModel_;
    std::unique_ptr<SeatTestGame> game_;
    platform::Subscription passIntake_;
    platform::Subscription playIntake_;
};

TEST_F(SeatsTest, InitializeTellsEachHandItsSeat) {
    StartGame(NormalRules());
    for (int seat = 0; seat < SeatCount; ++seat) {
        EXPECT_EQ(levelInfo_->Players()[seat]->HandContainer()->PlayerID(), seat);
    }
    EXPECT_EQ(human_->PlayerID(), 0);
    EXPECT_EQ(human_->Pawn(), levelInfo_->Players()[0]);
    // For the human seat, idle is not a state of its own: it is an empty state machine.
    EXPECT_TRUE(human_->GetStateMachine().States().empty());
}

// The hub's checks: a pass check moves every seat at once, a play check
// only the named seat.
TEST_F(SeatsTest, HubChecksSwitchSeatsBetweenIdlePassAndPlay) {
    StartGame(NormalRules());
    LogCapture log;  // no seat has AI objects: the empty choices are logged
    // Each row gives the check, whether to enter, the seat, the expected modes of all seats and
    // the mode of the human's hand. Rows build on each other: in the fourth, play passes from seat
    // 2 to seat 0 with no leaving check between, so naming one seat must also idle the rest. The
    // -1 is a filler, as pass checks carry no seat.
    const std::vector<std::tuple<std::string, bool, int, std::string, std::string>> steps = {
        {"pass", true, -1, "pass pass pass pass", "pass"},
        {"pass", false, -1, "idle idle idle idle", "idle"},
        {"play", true, 2, "idle idle play idle", "idle"},
        {"play", true, 0, "play idle idle idle", "play"},
        {"play", false, 0, "idle idle idle idle", "idle"},
        {"play", true, 3, "idle idle idle play", "idle"},
    };
    for (const auto& [check, enter, seat, modes, handMode] : steps) {
        if (check == "pass") {
            events_.OnPassStateCheck.Invoke(enter, false, false);
        } else {
            events_.OnPlayStateCheck.Invoke(enter, seat);
        }
        EXPECT_EQ(Modes(), modes) << check << " " << enter << " " << seat;
        EXPECT_EQ(hand_->mode, handMode) << check << " " << enter << " " << seat;
        // A switch replaces the current state; states never pile up over the steps.
        EXPECT_LE(human_->GetStateMachine().States().size(), 1u);
    }
}

TEST_F(SeatsTest, IdleOnAnIdleHumanChangesNothing) {
    StartGame(NormalRules());
    // A marker no switch would write. Had the mode been left at "idle", a needless call to the
    // hand would go unnoticed.
    hand_->mode = "untouched";
    human_->SwitchToIdle();
    EXPECT_EQ(hand_->mode, "untouched");
    EXPECT_TRUE(human_->GetStateMachine().States().empty());
}

TEST_F(SeatsTest, PassButtonSendsTheSelectionOnceAndReturnsToIdle) {
    StartGame(NormalRules());
    std::vector<int> counts;
    // The event belongs to the state class, not to one controller, so the test can listen before
    // the pass state is entered.
    auto countSub =
        LocalPlayerPassState::OnPassCardsSelected.Add([&](int count) { counts.push_back(count); });
    std::vector<std::shared_ptr<PassCardCommand>> sent;
    // A second listener beside the game's own intake, so the test sees the command while the game
    // still handles it.
    auto sentSub = human_->OnPassCards.Add(
        [&](std::shared_ptr<PassCardCommand> command) { sent.push_back(command); });
    Deal("2C 5D QS AH 9C");

    human_->SwitchToPass();
    EXPECT_EQ(hand_->mode, "pass");
    hand_->Select({CardOf("QS")});
    // A selection replaces the one before it: the count goes from 1 to 3, not to 4, although QS
    // appears in both.
    hand_->Select({CardOf("QS"), CardOf("AH"), CardOf("2C")});
    LocalPlayerPassState::PassButtonClicked.Invoke();
    // A second press after the pass has gone must not send it again.
    LocalPlayerPassState::PassButtonClicked.Invoke();

    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->FromPlayerID(), 0);
    // The cards go out in the order they were selected, not in the order of the hand, where 2C
    // comes first.
    EXPECT_EQ(JoinedSeats(sent[0]->CardIDs()), "QS AH 2C");
    EXPECT_FLOAT_EQ(sent[0]->Delay(), 0.0f);
    // Entering clears the HUD's count before the selections arrive.
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 3}));
    EXPECT_FALSE(human_->IsPassing());
    EXPECT_EQ(hand_->mode, "idle");
    // The game's intake filled in the receiver and kept the pass.
    ASSERT_EQ(game_->PassCardCommands().size(), 1u);
    EXPECT_EQ(game_->PassCardCommands()[0]->ToPlayerID(), 1);
}

TEST_F(SeatsTest, PassButtonWhileNotPassingSendsNothing) {
    StartGame(NormalRules());
    int sent = 0;
    auto sentSub = human_->OnPassCards.Add([&](std::shared_ptr<PassCardCommand>) { ++sent; });
    Deal("2C 5D QS");
    human_->SwitchToPass();
    hand_->Select({CardOf("2C"), CardOf("5D"), CardOf("QS")});
    // Three cards are selected when the seat leaves the pass, so the silent button is due to the
    // mode and not to an incomplete selection.
    human_->SwitchToIdle();
    LocalPlayerPassState::PassButtonClicked.Invoke();
    // Tried again in play, because being in some other active state must not make the button work
    // either.
    human_->SwitchToPlay();
    LocalPlayerPassState::PassButtonClicked.Invoke();
    EXPECT_EQ(sent, 0);
}

TEST_F(SeatsTest, NextPassStartsWithNothingSelected) {
    StartGame(NormalRules());
    Deal("2C 5D QS");
    human_->SwitchToPass();
    hand_->Select({CardOf("2C"), CardOf("5D"), CardOf("QS")});
    // Leaves with three cards chosen but unsent; they must not be carried over into the pass
    // entered next.
    human_->SwitchToIdle();
    human_->SwitchToPass();
    EXPECT_TRUE(human_->PassState()->PassChoice().empty());
}

TEST_F(SeatsTest, GoldenHandEmptiesTheSelection) {
    StartGame(NormalRules());
    std::vector<int> counts;
    auto countSub =
        LocalPlayerPassState::OnPassCardsSelected.Add([&](int count) { counts.push_back(count); });
    Deal("2C 5D QS");
    human_->SwitchToPass();
    hand_->Select({CardOf("2C"), CardOf("5D")});
    // The event clears the choice and reports a count of 0, but the seat stays in the pass so that
    // the player can choose again.
    events_.OnGoldenHandWasUsed.Invoke();
    EXPECT_TRUE(human_->PassState()->PassChoice().empty());
    EXPECT_EQ(counts.back(), 0);
    EXPECT_TRUE(human_->IsPassing());
}

TEST_F(SeatsTest, IllegalPlayIsRefusedAndTheHandStaysInPlay) {
    StartGame(NormalRules());
    std::vector<std::shared_ptr<PlayCardCommand>> sent;
    auto sentSub = human_->OnPlayCard.Add(
        [&](std::shared_ptr<PlayCardCommand> command) { sent.push_back(command); });
    // The starting card is placed second, so accepting merely the first card of the hand would not
    // pass the test.
    Deal("5D 2C QS");
    LogCapture log;
    events_.OnPlayStateCheck.Invoke(true, 0);
    ASSERT_EQ(hand_->mode, "play");

    // The holder of the starting card must lead it.
    hand_->Select({CardOf("5D")});
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(human_->IsPlaying());
    EXPECT_EQ(hand_->mode, "play");
    // An empty selection is ignored as well, and the seat keeps waiting for a card.
    hand_->Select({});
    EXPECT_TRUE(sent.empty());

    // The same play turn goes on after the refusals: a legal card sends one command and takes both
    // seat and hand to idle.
    hand_->Select({CardOf("2C")});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->PlayerID(), 0);
    EXPECT_EQ(sent[0]->CardID(), "2C");
    EXPECT_FALSE(human_->IsPlaying());
    EXPECT_EQ(hand_->mode, "idle");
    ASSERT_EQ(game_->PlayCardCommands().size(), 1u);
    EXPECT_EQ(game_->PlayCardCommands()[0]->CardID(), "2C");
    EXPECT_FALSE(log.ContainsText("i dont want that play command"));

    // The hand's callback no longer reaches an idle seat.
    hand_->Select({CardOf("QS")});
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(SeatsTest, SwitchToPlayRaisesThePlayerSwitchAndLogsAnEmptyChoice) {
    StartGame(NormalRules());
    Deal("5D 2C");
    int switches = 0;
    auto switchSub = events_.OnPlayerSwitchToPlay.Add([&] { ++switches; });
    LogCapture log;
    human_->SwitchToPlay();
    EXPECT_EQ(switches, 1);
    // With no AI objects and no scripted card there is nothing to choose from. The error is
    // logged, yet the seat still enters play, since a human can pick a card without a computed
    // choice.
    EXPECT_TRUE(human_->LastCardPlayChoice().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "AI choice bad"));
    EXPECT_TRUE(human_->IsPlaying());
}

// The first tutorial game scripts seat 0's opening card; the seat's
// computed choice is that card.
TEST_F(SeatsTest, ForcedTutorialPlayIsTheSeatsChoice) {
    StartGame(TutorialRules("TutorialOne"));
    // The hand has no 2C, and the seat has no AI, so the choice of KC can only come from the
    // tutorial script.
    Deal("2D 9H KC 3S");
    // The script goes by trick number, so the game is put at the first trick before the check.
    game_->SetCurrentTrick(0);
    LogCapture log;
    events_.OnPlayStateCheck.Invoke(true, 0);
    EXPECT_EQ(human_->LastCardPlayChoice(), "KC");
    EXPECT_FALSE(log.Contains(LogLevel::Error, "AI choice bad"));
}

TEST_F(SeatsTest, ForcedTutorialPassIsTheSeatsChoiceInHandOrder) {
    StartGame(TutorialRules("TutorialTwo"));
    Deal("KH 2C AS 7D KD");
    // The scripted pass belongs to a certain round, which is why the round is set before the
    // check.
    game_->SetCurrentRound(1);
    events_.OnPassStateCheck.Invoke(true, false, false);
    // Of KH 2C AS 7D KD the three scripted cards are taken as they lie in the hand, so AS stands
    // between the two kings.
    EXPECT_EQ(JoinedSeats(human_->LastCardPassChoices()), "KH AS KD");
    EXPECT_TRUE(human_->IsPassing());
}

// The human's seat computes the AI's choice too (for hints): a pass of the
// rules' count from its own hand, and a legal play.
TEST_F(SeatsTest, HumanSeatComputesTheAIChoiceFromItsHand) {
    StartGame(NormalRules(), true);
    // Twenty different cards, five for each seat. The human holds 2C, which decides the play
    // expected at the end.
    SeatCardIDs hands = {{0, {"5D", "2C", "QS", "AH", "9C"}},
                         {1, {"3C", "4D", "KS", "6H", "7C"}},
                         {2, {"8D", "9S", "10H", "JC", "QD"}},
                         {3, {"KD", "AS", "2H", "3S", "4C"}}};
    for (const auto& [seat, ids] : hands) {
        std::string text;
        for (const auto& id : ids) {
            text += id + " ";
        }
        Deal(text, seat);
    }
    // Announces the same hands that were just dealt, before the first check asks for a choice, so
    // that seats and listeners agree on who holds what.
    events_.OnCardsDealt.Invoke(hands);
    LogCapture log;

    events_.OnPassStateCheck.Invoke(true, false, false);
    const auto& pass = human_->LastCardPassChoices();
    ASSERT_EQ(pass.size(), 3u);
    // Each chosen card must come from the seat's own hand and appear once; three copies of one
    // card would otherwise satisfy the count.
    for (const auto& id : pass) {
        EXPECT_NE(std::find(hands[0].begin(), hands[0].end(), id), hands[0].end()) << id;
        EXPECT_EQ(std::count(pass.begin(), pass.end(), id), 1) << id;
    }
    EXPECT_TRUE(human_->IsPassing());

    // The computed pass was never sent, so the hand is still complete and 2C is available to lead.
    events_.OnPlayStateCheck.Invoke(true, 0);
    // Leading the first trick while holding the starting card.
    EXPECT_EQ(human_->LastCardPlayChoice(), "2C");
    EXPECT_FALSE(log.Contains(LogLevel::Error, "AI choice bad"));
    EXPECT_TRUE(human_->IsPlaying());
}

TEST_F(SeatsTest, UninitializedSeatLeavesPlayAndStopsAnsweringTheHub) {
    StartGame(NormalRules());
    Deal("2C 5D");
    LogCapture log;
    events_.OnPlayStateCheck.Invoke(true, 0);
    ASSERT_EQ(hand_->mode, "play");

    // Called in the middle of a play turn: the seat has to leave its state and set the hand to
    // idle by itself, without waiting for a check.
    human_->Uninitialize();
    EXPECT_EQ(hand_->mode, "idle");
    EXPECT_TRUE(human_->GetStateMachine().States().empty());

    // Both kinds of check are raised again, because either one still connected would bring the
    // seat back into an active state.
    events_.OnPassStateCheck.Invoke(true, false, false);
    events_.OnPlayStateCheck.Invoke(true, 0);
    EXPECT_EQ(hand_->mode, "idle");
    EXPECT_FALSE(human_->IsPlaying());
    EXPECT_FALSE(human_->IsPassing());
}

TEST_F(SeatsTest, DisableReturnsTheHumanToIdle) {
    StartGame(NormalRules());
    Deal("2C 5D");
    human_->SwitchToPass();
    // Disabling during a pass ends it at once, and the hand is switched along with the controller.
    human_->Disable();
    EXPECT_FALSE(human_->IsPassing());
    EXPECT_EQ(hand_->mode, "idle");
}

}  // namespace
}  // namespace hearts
