/*
 * Sets up a complete card table on which a single game command can be run and its effect read
 * back. SetUp loads the table from a JSON template, creates the cards from the rules' deck data,
 * and ties game, model, rules and seats together. Tests then arrange cards with Place, run a
 * command with RunFirst, and look at the containers, the knowledge models and the recorded
 * controller switches. ReadGroup and WriteGroup take command groups through their saved JSON form.
 * The scene objects belong to the engine, so the game is shut down before the engine goes.
 */
#pragma once
// A table for the game commands: the authored rules, cards and transition
// timings, a deck, a Golden Hand fan and four pawns built from a template,
// and a game whose four seats the fixture builds itself, each with a
// knowledge model and a controller that records how it was switched.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/knowledge.h"
#include "game/card.h"
#include "game/card_containers.h"
#include "game/command.h"
#include "game/command_registry.h"
#include "game/game_events.h"
#include "game/game_registration.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/player_controller.h"
#include "game/player_info.h"
#include "game/player_pawn.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/resources.h"
#include "table/card_transition.h"
#include "table/golden_hand_container.h"
#include "table/level_info.h"
#include "table/table_registration.h"
#include "table/transition_factory.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/pawn_node.h"

namespace hearts::command_tests {

// A game whose seats the test builds.
class CommandTestGame : public HeartsGame {
public:
    // Info(seat) looks a seat up by its position, so seats must be added in the order 0, 1, 2, 3.
    void AddSeat(std::shared_ptr<PlayerInfo> info) { playerInfos_.push_back(std::move(info)); }
};

// Records the switches a command makes, without any AI.
class SwitchRecordingController : public PlayerController {
public:
    // None of the three overrides calls the base class, so a switch leaves a name in the list and
    // does nothing else.
    void SwitchToIdle() override { switches.push_back("idle"); }
    void SwitchToPass() override { switches.push_back("pass"); }
    void SwitchToPlay() override { switches.push_back("play"); }

    std::vector<std::string> switches;
};

// Splits on any whitespace, so "2C  10H QS" gives 2C, 10H and QS, and blank text gives an empty
// list.
inline std::vector<std::string> Ids(const std::string& text) {
    std::vector<std::string> ids;
    std::istringstream in(text);
    for (std::string id; in >> id;) {
        ids.push_back(id);
    }
    return ids;
}

// Order and duplicates are lost, so a test that cares about either must compare the list or its
// size too.
inline std::set<std::string> IdSet(const std::vector<std::string>& ids) {
    return {ids.begin(), ids.end()};
}

// A null transition gives false, because dynamic_cast of a null pointer is null.
inline bool IsSnap(const std::shared_ptr<CardTransition>& transition) {
    return dynamic_cast<const SnapTransition*>(transition.get()) != nullptr;
}

class CommandTableTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Replaces the test data folder that EngineTest configured, and must come before the rules
        // and the transition settings are loaded, as both are authored data.
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        // The template names its components by type, such as "Deck" and "LevelInfo", so the types
        // are registered before it is loaded.
        RegisterTableComponents();
        RegisterGameComponents();
        RegisterGameCommands();

        auto table = platform::ObjectTemplate::LoadAsset(TableNode(), "Tests/CommandTable");
        ASSERT_TRUE(table);
        platform::GameObject* tableObject = platform::Instantiate(*table);
        ASSERT_NE(tableObject, nullptr);
        level_ = tableObject->GetComponent<LevelInfo>();
        ASSERT_NE(level_, nullptr);
        ASSERT_NE(level_->DeckContainer(), nullptr);
        ASSERT_NE(level_->GetGoldenHandContainer(), nullptr);
        // Pawn(seat) and the container accessors index this list without a check, so its size is
        // settled here.
        ASSERT_EQ(level_->Players().size(), static_cast<std::size_t>(SeatCount));

        // Read afresh: a cached rules object would still point at the last
        // test's game.
        auto rulesData = platform::Resources::LoadJson("Databases/Rules/HeartsRules");
        ASSERT_TRUE(rulesData);
        rulesAsset_ =
            HeartsRulesScriptableObject::LoadAsset(*rulesData, "Databases/Rules/HeartsRules");
        ASSERT_TRUE(rulesAsset_ && rulesAsset_->HeartsRules());
        auto rules = rulesAsset_->HeartsRules();

        std::vector<Card*> cards;
        for (const auto& data : rules->DeckData()->Cards()) {
            Card& card = platform::GameObject::Create(data->ID()).AddComponent<Card>();
            card.Initialize(data);
            cards.push_back(&card);
        }
        ASSERT_EQ(cards.size(), 52u);

        factory_ = std::make_shared<TransitionFactory>();
        factory_->Initialize();
        ASSERT_TRUE(factory_->Settings());

        model_ = std::make_shared<HeartsDataModel>();
        game_ = std::make_unique<CommandTestGame>();
        rules->Initialize(game_.get(), model_.get());
        game_->Initialize(model_, level_, cards, factory_, rules, &events_);
        // Each seat gets its controller, knowledge model and player info in step, so the same
        // index finds all three. The info is added before the controller is initialized with the
        // game and its pawn.
        for (int seat = 0; seat < SeatCount; ++seat) {
            auto& controller = platform::GameObject::Create("Seat" + std::to_string(seat))
                                   .AddComponent<SwitchRecordingController>();
            controllers_.push_back(&controller);
            models_.push_back(std::make_shared<KnowledgeRepresentationModel>(seat, SeatCount));
            game_->AddSeat(std::make_shared<PlayerInfo>(seat, &controller, seat == 0));
            controller.Initialize(*game_, seat, level_->Players()[static_cast<std::size_t>(seat)],
                                  models_.back(), nullptr, nullptr);
        }
        // Runs after the loop because it takes the finished list of seats.
        game_->Knowledge()->Initialize(game_->PlayerInfos());
    }

    void TearDown() override {
        // Google Test calls TearDown even when an ASSERT stopped SetUp early, so the game may not
        // exist yet.
        if (game_) {
            // The game lets go of the table while the engine and its objects are still there.
            game_->Uninitialize();
            game_.reset();
        }
        EngineTest::TearDown();
    }

    HeartsGame& Game() { return *game_; }
    CardContainer& DeckBox() { return *level_->DeckContainer(); }
    CardContainer& Golden() { return *level_->GetGoldenHandContainer(); }
    PlayerPawn& Pawn(int seat) { return *level_->Players()[static_cast<std::size_t>(seat)]; }
    CardContainer& HandOf(int seat) { return *Pawn(seat).HandContainer(); }
    CardContainer& PlayOf(int seat) { return *Pawn(seat).PlayContainer(); }
    CardContainer& CollectOf(int seat) { return *Pawn(seat).CollectContainer(); }
    CardContainer& TricksOf(int seat) { return *Pawn(seat).TricksContainer(); }
    PlayerInfo& Info(int seat) { return *Game().PlayerInfos()[static_cast<std::size_t>(seat)]; }
    SwitchRecordingController& Controller(int seat) {
        return *controllers_[static_cast<std::size_t>(seat)];
    }
    KnowledgeRepresentationModel& Knowledge(int seat) {
        return *models_[static_cast<std::size_t>(seat)];
    }

    static std::vector<std::string> IdsIn(const CardContainer& container) {
        std::vector<std::string> ids;
        for (const Card* card : container.Cards()) {
            ids.push_back(card->CardID());
        }
        return ids;
    }
    static std::set<std::string> IdSetIn(const CardContainer& container) {
        return IdSet(IdsIn(container));
    }

    // Puts the cards named by `ids` into `container` at once.
    void Place(CardContainer& container, const std::string& ids) {
        std::vector<Card*> cards;
        for (const auto& id : Ids(ids)) {
            Card* card = Game().CardByID(id);
            EXPECT_NE(card, nullptr) << id;
            cards.push_back(card);
        }
        container.AddCards(nullptr, cards, std::make_shared<SnapTransition>());
    }

    // The deck's current order dealt out to seats 0, 1, 2, 3, 0, ...
    SeatCardIDs RoundRobinDeal() {
        // Only reads the deck and moves no card. With 52 cards, positions 0, 4, 8 and so on go to
        // seat 0, and each seat ends with 13.
        SeatCardIDs hands;
        int seat = 0;
        for (const Card* card : DeckBox().Cards()) {
            hands[seat].push_back(card->CardID());
            seat = (seat + 1) % SeatCount;
        }
        return hands;
    }

    // The queue's first run of a command, then its executed mark.
    static void RunFirst(Command<HeartsGame>& command, HeartsGame& game) {
        command.Do(game, false);
        // Marked after Do returns, so the command is not yet marked as executed while it runs for
        // the first time.
        command.SetHasExecuted(true);
    }

    // Reads a group as a save file holds it; null when the read is refused.
    static std::shared_ptr<CommandGroup> ReadGroup(const platform::json::Json& json) {
        std::shared_ptr<CommandGroup> group;
        try {
            // The type names in the JSON tell which command class each entry is, so this option
            // must match the one in WriteGroup.
            platform::json::FromJson(json, group, {.typeNames = true});
        } catch (const platform::json::Error&) {
            return nullptr;
        }
        return group;
    }

    static platform::json::Json WriteGroup(
        std::vector<std::shared_ptr<Command<HeartsGame>>> commands) {
        auto group = std::make_shared<CommandGroup>(std::move(commands));
        return platform::json::ToJson(group, {.typeNames = true});
    }

    GameEvents events_;
    std::shared_ptr<HeartsDataModel> model_;

private:
    // Builds the scene as data: one object each for the deck, the fan and the four pawns, under a
    // table whose LevelInfo points to them by "$ref". The ids must agree on both sides: "deck" and
    // "golden" are set here, while "pawn0" to "pawn3" have to match what PawnNode gives its pawns.
    // Players are listed in seat order, which the accessors rely on.
    static platform::json::Json TableNode() {
        using platform::json::Json;
        Json players = Json::array();
        Json children = Json::array();
        children.push_back(
            Json{{"name", "Deck"}, {"components", {{{"type", "Deck"}, {"id", "deck"}}}}});
        children.push_back(
            Json{{"name", "GoldenHand"},
                 {"components", {{{"type", "GoldenHandContainer"}, {"id", "golden"}}}}});
        for (int seat = 0; seat < SeatCount; ++seat) {
            players.push_back(Json{{"$ref", "pawn" + std::to_string(seat)}});
            children.push_back(test_support::PawnNode(seat));
        }
        return Json{{"name", "Table"},
                    {"components",
                     {{{"type", "LevelInfo"},
                       {"fields",
                        {{"deckContainer", {{"$ref", "deck"}}},
                         {"goldenHandContainer", {{"$ref", "golden"}}},
                         {"players", players}}}}}},
                    {"children", children}};
    }

    // Owned by the table object in the engine's scene, not by the fixture, and not to be used once
    // EngineTest::TearDown has run.
    LevelInfo* level_ = nullptr;
    std::shared_ptr<HeartsRulesScriptableObject> rulesAsset_;
    std::shared_ptr<TransitionFactory> factory_;
    std::unique_ptr<CommandTestGame> game_;
    // Components of the "Seat0" to "Seat3" objects, indexed by seat and owned by those objects.
    std::vector<SwitchRecordingController*> controllers_;
    std::vector<std::shared_ptr<KnowledgeRepresentationModel>> models_;
};

}  // namespace hearts::command_tests
