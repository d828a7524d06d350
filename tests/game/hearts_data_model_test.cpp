/*
 * Checks that a hearts game model survives being saved and read back, that damaged save files are
 * refused, and that the authored game setups hold the expected values. A small command type is
 * registered with the JSON layer before each fixture test, so saved command groups can name it in
 * "$type" and be rebuilt as that type. SaveSample clones the Normal setup, stamps changes on it
 * and writes the save file. The tests then compare the raw JSON with what HeartsDataModel::Read
 * returns, or damage the JSON and write it back before reading.
 */
#include "game/hearts_data_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/json_logger.h"
#include "game/command.h"
#include "platform/io/json.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "tests/support/temp_data_dir.h"

namespace {

using hearts::Command;
using hearts::CommandGroup;
using hearts::HeartsDataModel;
using hearts::HeartsDataModelScriptableObject;
using hearts::HeartsGame;
using platform::LogCapture;
using platform::LogLevel;
using platform::json::Json;

// MissingSaveFileReadsAsNull looks for this name as literal text in the log, so the two must
// change together.
constexpr std::string_view kSaveFile = "hearts_save.txt";

// Records a seat, a state and cards, and checks them the way the game's
// commands check theirs.
class SeatStateCommand : public Command<HeartsGame> {
public:
    SeatStateCommand() = default;
    SeatStateCommand(int playerID, int state, std::vector<std::string> cardIDs, float delay)
        : Command(delay), PlayerID(playerID), State(state), CardIDs(std::move(cardIDs)) {}

    // -1 is not a valid seat, so a default-constructed command fails IsValidRecord until PlayerID
    // has been filled in.
    int PlayerID = -1;
    int State = 0;
    std::vector<std::string> CardIDs;

    // Neither direction touches the game, because these tests run no commands; Seat sets the
    // executed flag directly instead.
    void Do(HeartsGame&, bool) override {}
    void Undo(HeartsGame&) override {}

    // One method serves both writing and reading, so the two sides share the same keys. The base
    // call comes first because it puts HasExecuted and Delay ahead of the fields here, an order
    // the round trip test checks.
    void Serialize(platform::json::Archive& ar) override {
        Command::Serialize(ar);
        ar("PlayerID", PlayerID);
        ar("State", State);
        ar("CardIDs", CardIDs);
    }

    // The first failing check fills error and ends the method, so a single reason is reported; on
    // success error is left untouched. An empty card list passes, which the older group in
    // SaveSample needs. Delay is not looked at here.
    bool IsValidRecord(std::string& error) const override {
        if (!hearts::IsValidSeatID(PlayerID)) {
            error = "PlayerID out of range";
            return false;
        }
        if (!hearts::IsValidGameState(State)) {
            error = "State out of range";
            return false;
        }
        for (const auto& id : CardIDs) {
            if (!hearts::IsStandardCardID(id)) {
                error = "unknown card " + id;
                return false;
            }
        }
        return true;
    }
};

// Climbs two levels from the test data folder: /repo/tests/data leads to
// /repo/data/Databases/GameSetups. A trailing slash on the macro's value would use up one of the
// two steps.
std::filesystem::path SetUpsFolder() {
    return std::filesystem::path(HEARTS_TEST_DATA_DIR).parent_path().parent_path() / "data" /
           "Databases" / "GameSetups";
}

std::shared_ptr<HeartsDataModelScriptableObject> LoadSetUp(const std::string& name) {
    // A file that cannot be opened yields no characters, so Parse is then given an empty text.
    std::ifstream in(SetUpsFolder() / (name + ".json"));
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    return HeartsDataModelScriptableObject::LoadAsset(platform::json::Parse(text),
                                                      "Databases/GameSetups/" + name);
}

std::shared_ptr<SeatStateCommand> Seat(int playerID, int state, std::vector<std::string> cards,
                                       bool executed, float delay = 0.0f) {
    auto command = std::make_shared<SeatStateCommand>(playerID, state, std::move(cards), delay);
    // The constructor does not take the flag, so it is set afterwards. This lets a test save a
    // half-run group without running a command.
    command->SetHasExecuted(executed);
    return command;
}

class HeartsDataModelTest : public hearts::test_support::TempDataDirTest {
protected:
    void SetUp() override {
        // The name must equal the "$type" value in the save file, which is how a record finds its
        // class again.
        platform::json::RegisterType<SeatStateCommand, Command<HeartsGame>>("SeatStateCommand");
    }

    // A normal game with two saved groups: the newest tagged "save" and
    // complete, the older one half run.
    std::shared_ptr<HeartsDataModel> SaveSample() {
        // The loaded asset is a temporary that is gone after this statement; the clone stands on
        // its own and can be changed.
        auto model = hearts::Cloner::Clone(*LoadSetUp("Normal")->Model());
        model->SetLocationID("harbour");
        model->SetPlayerDifficultyLevel(2, 7);
        auto newest = std::make_shared<CommandGroup>(
            std::vector<CommandGroup::CommandPtr>{Seat(0, 4, {"QS", "10H"}, true, 0.5f)},
            std::vector<std::string>{"save"});
        // The executed command has to come before the unexecuted one, because Read refuses a group
        // in the reverse order. No tags are passed, so this group also covers the missing-tags
        // path.
        auto older = std::make_shared<CommandGroup>(
            std::vector<CommandGroup::CommandPtr>{Seat(3, 5, {}, true), Seat(1, 2, {"2C"}, false)});
        model->Save({newest, older}, kSaveFile);
        return model;
    }

    // Needs a file saved earlier in the same test, since the read result is dereferenced without a
    // check.
    Json SavedJson() { return platform::json::Parse(*platform::FileStore::ReadText(kSaveFile)); }
};

TEST_F(HeartsDataModelTest, SaveWritesTypedRecordsThatReadBack) {
    SaveSample();

    const Json file = SavedJson();
    EXPECT_EQ(file.begin().key(), "$type");
    EXPECT_EQ(file["$type"], "HeartsDataModel");
    EXPECT_EQ(file["gameType"], "Local");
    EXPECT_EQ(file["startingPassDirection"], "Left");
    EXPECT_EQ(file["players"][0]["$type"], "HeartsPlayerDataModel");
    const Json& newest = file["commands"][0];
    EXPECT_EQ(newest["$type"], "CommandGroup");
    EXPECT_EQ(newest["Tags"], Json::array({"save"}));
    // A group built without tags is written as null, not as an empty list.
    EXPECT_TRUE(file["commands"][1]["Tags"].is_null());
    std::vector<std::string> keys;
    for (auto it = newest["Commands"][0].begin(); it != newest["Commands"][0].end(); ++it) {
        keys.push_back(it.key());
    }
    // HasExecuted before Delay is not alphabetical, so this also shows that the JSON keeps keys in
    // the order they were written.
    EXPECT_EQ(keys, (std::vector<std::string>{"$type", "HasExecuted", "Delay", "PlayerID", "State",
                                              "CardIDs"}));
    EXPECT_EQ(newest["Commands"][0]["$type"], "SeatStateCommand");

    const auto read = HeartsDataModel::Read(kSaveFile);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ID(), "Normal");
    EXPECT_EQ(read->LocationID(), "harbour");
    EXPECT_EQ(read->Players()[2].DifficultyLevel(), 7);
    EXPECT_TRUE(read->Players()[0].IsHuman());
    ASSERT_EQ(read->Commands().size(), 2u);
    EXPECT_TRUE(read->Commands()[0]->HasTag("save"));
    // The null from the file comes back as no value, which keeps "no tags" distinct from an empty
    // tag list.
    EXPECT_FALSE(read->Commands()[1]->Tags().has_value());

    const auto& older = read->Commands()[1]->Commands();
    ASSERT_EQ(older.size(), 2u);
    EXPECT_TRUE(older[0]->HasExecuted());
    EXPECT_FALSE(older[1]->HasExecuted());
    // The group holds base pointers, so the cast succeeds only if the reader built the concrete
    // type named in "$type".
    const auto* played =
        dynamic_cast<const SeatStateCommand*>(read->Commands()[0]->Commands().front().get());
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->PlayerID, 0);
    EXPECT_EQ(played->State, 4);
    EXPECT_EQ(played->CardIDs, (std::vector<std::string>{"QS", "10H"}));
    EXPECT_FLOAT_EQ(played->Delay(), 0.5f);
}

// Each case makes one change to a file that is otherwise valid, so a null result can be traced to
// that change. SaveWritesTypedRecordsThatReadBack shows that the unchanged file can be read.
TEST_F(HeartsDataModelTest, MalformedSaveFilesAreUnreadable) {
    SaveSample();
    const Json valid = SavedJson();
    auto command = [](Json& f) -> Json& { return f["commands"][0]["Commands"][0]; };

    // Several cases differ from valid data in one narrow way: "local" is wrong only in its case,
    // and the fifth player is a copy of a valid one, so just the count is wrong. A new validation
    // rule in the reader needs its own entry here.
    const std::vector<std::pair<std::string, std::function<void(Json&)>>> cases = {
        {"seat above 3", [&](Json& f) { command(f)["PlayerID"] = 4; }},
        {"seat below 0", [&](Json& f) { command(f)["PlayerID"] = -1; }},
        {"state above 5", [&](Json& f) { command(f)["State"] = 6; }},
        {"unknown card id", [&](Json& f) { command(f)["CardIDs"][0] = "1X"; }},
        {"negative delay", [&](Json& f) { command(f)["Delay"] = -1; }},
        {"unknown command type", [&](Json& f) { command(f)["$type"] = "DropTableCommand"; }},
        {"command without type", [&](Json& f) { command(f).erase("$type"); }},
        {"null command", [&](Json& f) { command(f) = nullptr; }},
        {"command not an object", [&](Json& f) { command(f) = 3; }},
        {"unknown group type", [](Json& f) { f["commands"][1]["$type"] = "Group"; }},
        {"null group", [](Json& f) { f["commands"][1] = nullptr; }},
        {"group without commands", [](Json& f) { f["commands"][0].erase("Commands"); }},
        {"commands of a group not a list", [](Json& f) { f["commands"][0]["Commands"] = "x"; }},
        {"groups not a list", [](Json& f) { f["commands"] = Json::object(); }},
        {"executed after unexecuted",
         [](Json& f) {
             // Turns the older group's flags from true, false into false, true: a command marked
             // as run after one that was not.
             f["commands"][1]["Commands"][0]["HasExecuted"] = false;
             f["commands"][1]["Commands"][1]["HasExecuted"] = true;
         }},
        {"game type not a member name", [](Json& f) { f["gameType"] = "local"; }},
        {"game type a number", [](Json& f) { f["gameType"] = 0; }},
        {"pass direction not a member name", [](Json& f) { f["startingPassDirection"] = "Up"; }},
        {"three players", [](Json& f) { f["players"].erase(3); }},
        {"five players", [](Json& f) { f["players"].push_back(f["players"][1]); }},
        {"player of unknown type", [](Json& f) { f["players"][1]["$type"] = "Robot"; }},
        {"null player", [](Json& f) { f["players"][1] = nullptr; }},
        {"too many cards per player", [](Json& f) { f["cardsPerPlayer"] = 14; }},
        {"record of another type", [](Json& f) { f["$type"] = "HeartsPlayerDataModel"; }},
    };
    for (const auto& [name, corrupt] : cases) {
        SCOPED_TRACE(name);
        // A fresh copy per case keeps earlier damage from piling up and hiding which change was
        // refused.
        Json file = valid;
        corrupt(file);
        ASSERT_TRUE(platform::FileStore::WriteText(kSaveFile, platform::json::Dump(file, true)));
        // Created after the write and inside the loop, so the count below covers this one read.
        LogCapture log;
        EXPECT_EQ(HeartsDataModel::Read(kSaveFile), nullptr);
        // Exactly one entry at this level or above: a refused file must neither fail silently nor
        // report the same problem twice.
        EXPECT_EQ(log.CountAtLeast(LogLevel::Exception), 1u);
    }

    // Text cut off in the middle cannot be expressed as a Json value, so it is written as a raw
    // string.
    ASSERT_TRUE(platform::FileStore::WriteText(kSaveFile, "{\"id\": "));
    EXPECT_EQ(HeartsDataModel::Read(kSaveFile), nullptr);
}

TEST_F(HeartsDataModelTest, MissingSaveFileReadsAsNull) {
    LogCapture log;
    EXPECT_EQ(HeartsDataModel::Read(kSaveFile), nullptr);
    EXPECT_TRUE(log.ContainsText("hearts_save.txt"));
}

TEST_F(HeartsDataModelTest, StampingACloneLeavesTheAssetAlone) {
    const auto asset = LoadSetUp("Normal");
    ASSERT_NE(asset, nullptr);
    auto copy = hearts::Cloner::Clone(*asset->Model());
    copy->SetPlayerDifficultyLevel(1, 9);
    copy->SetGameEndScore(50);

    // Capturing starts after the valid calls above. Seats 4 and -1 lie just outside the range 0 to
    // 3, and each must log one error.
    LogCapture log;
    copy->SetPlayerDifficultyLevel(4, 9);
    copy->SetPlayerDifficultyLevel(-1, 9);
    EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 2u);

    EXPECT_EQ(copy->Players()[1].DifficultyLevel(), 9);
    // The players must be copied along with the model; if the clone shared them, the asset would
    // show 9 here.
    EXPECT_EQ(asset->Model()->Players()[1].DifficultyLevel(), 1);
    EXPECT_EQ(asset->Model()->GameEndScore(), 100);
}

TEST(GameSetUps, AuthoredSetUpsDescribeTheirGames) {
    struct Case {
        std::string name;
        hearts::GameType type;
        hearts::PassDirection pass;
        bool humanAtSeatZero;
    };
    const std::vector<Case> cases = {
        {"Normal", hearts::GameType::Local, hearts::PassDirection::Left, true},
        {"TutorialOne", hearts::GameType::Local, hearts::PassDirection::None, true},
        {"TutorialTwo", hearts::GameType::Local, hearts::PassDirection::Left, true},
        {"Auto", hearts::GameType::Auto, hearts::PassDirection::Left, false},
    };
    // Shared ownership keeps each model alive after its asset goes out of scope at the end of the
    // loop pass, which the final check relies on.
    std::vector<std::shared_ptr<const HeartsDataModel>> models;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto asset = LoadSetUp(c.name);
        ASSERT_NE(asset, nullptr);
        const auto& model = *asset->Model();
        EXPECT_EQ(model.GameType(), c.type);
        EXPECT_EQ(model.StartingPassDirection(), c.pass);
        EXPECT_EQ(model.CardsPerPlayer(), 13);
        EXPECT_EQ(model.GameEndScore(), 100);
        EXPECT_TRUE(model.Commands().empty());
        // Stops the test on a wrong count, because the loop below indexes seats 0 to 3.
        ASSERT_EQ(model.Players().size(), 4u);
        for (std::size_t seat = 0; seat < 4; ++seat) {
            // Seat 0 alone can be human, and in Auto not even that one, so all four seats are
            // expected to be computer players there.
            EXPECT_EQ(model.Players()[seat].IsHuman(), seat == 0 && c.humanAtSeatZero);
            EXPECT_EQ(model.Players()[seat].DifficultyLevel(), 1);
        }
        // The tutorial games are recognised by id alone.
        EXPECT_FALSE(model.CompareID(models));
        // Added only after the comparison, since a model would otherwise match its own id. The
        // first pass therefore compares against an empty list, which must give false.
        models.push_back(asset->Model());
    }
    // The positive case: the second model finds its own id in the list. Raw pointers are passed
    // here and shared pointers in the loop, so both forms are used.
    EXPECT_TRUE(models[1]->CompareID({models[0].get(), models[1].get()}));
}

}  // namespace
