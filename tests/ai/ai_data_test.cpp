/*
 * Checks how an authored AI record turns into per-level modifier sets, seat ids, difficulty steps
 * and the systems that drive computer seats. The helpers build a small three-level JSON record;
 * tests pass it, whole or edited, to AIData::Load and query the result, while one test loads the
 * packaged record. The fixture registers the scorer classes before a record is loaded, because
 * records name those classes as text. Load still returns an object for broken data and reports the
 * problem in the log, so a LogCapture is opened before the call it watches. The last test covers
 * the player's stored difficulty alone.
 */
#include "ai/ai_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/modifier_registry.h"
#include "platform/core/random.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "tests/support/engine_fixture.h"

namespace hearts {
namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::json::Json;

// Min and Max are the same for each scorer, so the records differ only in type and weight.
Json Scorer(const std::string& type, float weight) {
    return Json{{"$type", type}, {"Weight", weight}, {"Min", 0.0f}, {"Max", 1.0f}};
}

// Builds one complete modifier set. passMin becomes the lower bound of the pass, lead and follow
// ranges alike, so a test can tell from a range's Min which set it came from. RoundDown is true
// here because the tab-separated ranges have no cell for it.
Json Set(int id, float passMin) {
    auto range = [](float min) { return Json{{"Min", min}, {"Max", 1.0f}, {"RoundDown", true}}; };
    return Json{{"ID", id},
                {"AvoidPointsPassModifiers", {Scorer("UseHighCardsStrategyModifier", 2.0f)}},
                {"AvoidPointsPlayModifiers",
                 {Scorer("LostTrickWithPointsStrategyModifier", 3.0f),
                  Scorer("LeadLowStrategyModifier", 1.0f)}},
                {"PreventShootTheMoonPassModifiers", Json::array()},
                {"PreventShootTheMoonPlayModifiers", {Scorer("WonTrickStrategyModifier", 1.0f)}},
                {"ShootTheMoonPassModifiers", Json::array()},
                {"ShootTheMoonPlayModifiers", {Scorer("WonTrickStrategyModifier", 1.0f)}},
                {"ReasoningModifiers", {{"EagleEye", false}, {"ShootTheMoonThreshold", 0.5f}}},
                {"RewardModifiers",
                 {{"PassRange", range(passMin)},
                  {"LeadRange", range(passMin)},
                  {"FollowRange", range(passMin)}}}};
}

// Each tuple is (lowest level, highest level, odds) and becomes one entry of LevelRanges in the
// order given. That order matters: where two ranges overlap, the later one wins.
Json Adjustment(int step, std::vector<std::tuple<int, int, float>> ranges) {
    Json levelRanges = Json::array();
    for (const auto& [min, max, odds] : ranges) {
        levelRanges.push_back({{"MinLevel", min}, {"MaxLevel", max}, {"Odds", odds}});
    }
    return Json{{"LevelRanges", levelRanges}, {"DifficultyAdjustment", step}};
}

// Three levels, given partly bare and partly as variant maps; the range
// groups are out of order on purpose: each fills the level its first cell names.
Json ThreeLevels() {
    // The range text holds 21 cells, seven per level: the level, then Min and Max for pass, lead
    // and follow. The first group therefore gives level 3 a pass Min of 0.9, a lead Min of 0.8 and
    // a follow Min of 0.7. The difficulty table holds 15 cells, five per row: the level, then the
    // set id for seats 0 to 3. Row 1 reads 1, 1, 1, 2 and row 2 reads 2, 2, 2, 3.
    return Json{
        {"AiDifficultyLevelCount", 3},
        {"RewardModifiersTSV",
         {"3\t0.9\t1\t0.8\t1\t0.7\t1\t1\t0.1\t0.2\t0.3\t0.4\t0.5\t0.6\t2\t0.5\t1\t0.5\t1\t0.5\t1"}},
        {"StrategyModifiersTSV", Json::array()},
        {"DifficultyTable",
         {{"default",
           {{"TableTSV", "1\t1\t1\t1\t2\t2\t2\t2\t2\t3\t3\t3\t3\t3\t3"},
            {"Place1stInGame", Adjustment(-1, {{1, 10, 50.0f}, {5, 20, 100.0f}})},
            {"Place2ndInGame", Adjustment(-1, {{1, 99, 0.0f}})},
            {"Place3rdInGame", Adjustment(1, {{1, 99, 100.0f}})},
            {"Place4thInGame", Adjustment(1, {{1, 99, 100.0f}})},
            {"ForfeitGame", Adjustment(2, {{1, 99, 100.0f}})}}}}},
        {"FtueAIModifiers", Set(7, 0.25f)},
        {"AIModifiers", {{"livetest1", {Set(5, 0.0f), Set(6, 0.0f)}}}}};
}

// Pairs each scorer list with its JSON member name, so the same entry can index the authored
// record. The order is fixed, which lets entry l of one set be compared with entry l of another.
// The pointers lead into the given set and are valid only while it lives.
std::vector<std::pair<const char*, const ModifierList*>> ListsOf(const AIModifiers& set) {
    return {{"AvoidPointsPassModifiers", &set.AvoidPointsPassModifiers},
            {"AvoidPointsPlayModifiers", &set.AvoidPointsPlayModifiers},
            {"PreventShootTheMoonPassModifiers", &set.PreventShootTheMoonPassModifiers},
            {"PreventShootTheMoonPlayModifiers", &set.PreventShootTheMoonPlayModifiers},
            {"ShootTheMoonPassModifiers", &set.ShootTheMoonPassModifiers},
            {"ShootTheMoonPlayModifiers", &set.ShootTheMoonPlayModifiers}};
}

class AIDataTest : public testing_support::EngineTest {
protected:
    // The base class goes first, then the data path that LoadPackaged reads from, then the scorer
    // classes that the "$type" names must resolve to.
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        RegisterStrategyModifiers();
    }
};

// The authored record is what every game builds its computer seats from.
TEST_F(AIDataTest, PackagedRecordGivesTwelveRisingLevelsOverOneScorerSet) {
    // Opened before loading, so that a warning raised while the record is read counts against it.
    LogCapture log;
    const auto data = AIData::LoadPackaged();
    ASSERT_TRUE(data);
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0u);

    const auto& sets = data->AIModifierSets().at(AIData::liveTestKey);
    ASSERT_EQ(sets.size(), 12u);
    const auto json = platform::Resources::LoadJson(AIData::packagedResourcePath);
    ASSERT_TRUE(json);
    // Only the first authored set is compared, since its scorers are the ones each level receives.
    const Json& authored = (*json)["AIModifiers"][AIData::liveTestKey][0];
    // Starts below the expected range so that level 1 passes the first comparison.
    float previousFollowMin = -1.0f;
    for (int level = 1; level <= 12; ++level) {
        const AIModifiers& set = *sets[static_cast<std::size_t>(level - 1)];
        EXPECT_EQ(set.ID, level);
        // Every authored scorer resolved to its own class, nothing dropped,
        // and every level holds the first level's very objects.
        const auto lists = ListsOf(set);
        const auto firstLists = ListsOf(*sets[0]);
        for (std::size_t l = 0; l < lists.size(); ++l) {
            const auto& [name, list] = lists[l];
            ASSERT_EQ(list->size(), authored[name].size()) << name;
            for (std::size_t i = 0; i < list->size(); ++i) {
                // Looks up the name registered for the object's actual class, so a scorer built as
                // some other class would show here even when the list lengths agree.
                EXPECT_EQ(platform::json::RegisteredName<AIStrategyModifier>(*(*list)[i]),
                          authored[name][i]["$type"].get<std::string>());
                EXPECT_EQ((*list)[i].get(), (*firstLists[l].second)[i].get());
            }
        }
        const AIRewardModifiers& ranges = *set.RewardModifiers;
        // Equal neighbours are allowed: the lower bound may stay level from one difficulty to the
        // next but must not fall.
        EXPECT_GE(ranges.FollowRange.Min, previousFollowMin) << level;
        previousFollowMin = ranges.FollowRange.Min;
        EXPECT_TRUE(ranges.FollowRange.RoundDown);
        EXPECT_LE(ranges.PassRange.Min, ranges.PassRange.Max);
        EXPECT_FALSE(set.ReasoningModifiers->EagleEye) << "computer seats play fair";
    }
    // Scorers are shared but these two objects are not. Each level needs its own ranges, and
    // filling one shared object would overwrite the values of the other levels.
    EXPECT_NE(sets[0]->RewardModifiers.get(), sets[1]->RewardModifiers.get());
    EXPECT_NE(sets[0]->ReasoningModifiers.get(), sets[1]->ReasoningModifiers.get());
    // A lower bound of 1 points at the end of the list sorted by score, so the top level takes its
    // best-scored card.
    const AIRewardModifiers& best = *sets[11]->RewardModifiers;
    EXPECT_EQ(best.LeadRange.Min, 1.0f);
    EXPECT_EQ(best.FollowRange.Min, 1.0f);
    EXPECT_EQ(best.PassRange.Min, 1.0f);

    const auto& table = data->DifficultyTable().at("default").Table;
    ASSERT_EQ(table.size(), 12u);
    for (const auto& [difficulty, seats] : table) {
        ASSERT_EQ(seats.size(), 4u);
        // The ids must stay within 1 to 12, or a seat would ask for a set that was not built.
        for (const auto& [seat, id] : seats) {
            EXPECT_GE(id, 1);
            EXPECT_LE(id, 12);
        }
    }
    // The first tutorial game's seats never go for the moon.
    const auto& ftue = *data->FtueAIModifiers().at("default");
    EXPECT_GT(ftue.ReasoningModifiers->HighRankValueThreshold, 1.0f);
    EXPECT_GT(ftue.ReasoningModifiers->ShootTheMoonThreshold, 1.0f);
}

// The record lists sets with ids 5 and 6, yet three sets come out, numbered 1 to 3. The level
// count decides how many there are, and each takes the scorers of the first authored set, which
// the pointer comparison confirms.
TEST_F(AIDataTest, LoadingCopiesTheFirstSetPerLevelAndFillsRangesByTheirLevelCell) {
    const auto data = AIData::Load(ThreeLevels());
    ASSERT_TRUE(data);
    const auto& sets = data->AIModifierSets().at(AIData::liveTestKey);
    ASSERT_EQ(sets.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sets[static_cast<std::size_t>(i)]->ID, i + 1);
        EXPECT_EQ(sets[static_cast<std::size_t>(i)]->AvoidPointsPlayModifiers.front().get(),
                  sets[0]->AvoidPointsPlayModifiers.front().get());
    }
    // Level 1 is the second group of the text, cells 8 to 14: "1 0.1 0.2 0.3 0.4 0.5 0.6". That
    // makes pass 0.1 to 0.2, lead 0.3 to 0.4 and follow 0.5 to 0.6.
    const AIRewardModifiers& one = *sets[0]->RewardModifiers;
    EXPECT_FLOAT_EQ(one.PassRange.Min, 0.1f);
    EXPECT_FLOAT_EQ(one.PassRange.Max, 0.2f);
    EXPECT_FLOAT_EQ(one.LeadRange.Min, 0.3f);
    EXPECT_FLOAT_EQ(one.FollowRange.Max, 0.6f);
    EXPECT_TRUE(one.FollowRange.RoundDown) << "kept from the first set";
    EXPECT_FLOAT_EQ(sets[1]->RewardModifiers->LeadRange.Min, 0.5f);
    EXPECT_FLOAT_EQ(sets[2]->RewardModifiers->PassRange.Min, 0.9f);
    EXPECT_FLOAT_EQ(sets[2]->RewardModifiers->FollowRange.Min, 0.7f);
    // Bare members are the "default" variant; the tutorial set keeps its own ranges.
    EXPECT_EQ(data->AiDifficultyLevelCount().at("default"), 3);
    EXPECT_FLOAT_EQ(data->FtueAIModifiers().at("default")->RewardModifiers->PassRange.Min, 0.25f);
}

// Each case spoils a fresh copy of the valid record in one way. Load returns an object every time,
// so the logged text is the only sign a caller gets of what was wrong.
TEST_F(AIDataTest, BadDataFailsTheLoadNamingTheCulprit) {
    // spoil edits the record in place, and logged is a fragment that the log must contain
    // afterwards.
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"no ranges", [](Json& j) { j.erase("RewardModifiersTSV"); }, "RewardModifiersTSV"},
        {"no sets", [](Json& j) { j.erase("AIModifiers"); }, "AIModifiers"},
        {"no table", [](Json& j) { j.erase("DifficultyTable"); }, "DifficultyTable"},
        {"text cell",
         [](Json& j) {
             // Still 21 cells, so the count check passes and the "x" in the first level's pass Min
             // is what gets reported.
             j["RewardModifiersTSV"][0] =
                 "1\tx\t1\t0\t1\t0\t1\t2\t0\t1\t0\t1\t0\t1\t3\t0\t1\t0\t1\t0\t1";
         },
         "is not a number"},
        {"short ranges", [](Json& j) { j["RewardModifiersTSV"][0] = "1\t0\t1\t0\t1\t0\t1"; },
         "reward range table has 7 cells for 3 levels"},
        {"level outside",
         [](Json& j) {
             // The cell count is right again, but the third group names level 4 of a three-level
             // record.
             j["RewardModifiersTSV"][0] =
                 "1\t0\t1\t0\t1\t0\t1\t2\t0\t1\t0\t1\t0\t1\t4\t0\t1\t0\t1\t0\t1";
         },
         "outside 1..3"},
        {"repeated row",
         [](Json& j) {
             // Fifteen cells as required, but the second row also starts with 1, so level 1
             // appears twice and level 2 not at all.
             j["DifficultyTable"]["default"]["TableTSV"] =
                 "1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t3\t3\t3\t3\t3";
         },
         "repeats level 1"},
        {"short table",
         [](Json& j) { j["DifficultyTable"]["default"]["TableTSV"] = "1\t1\t1\t1\t1"; },
         "difficulty table default has 5 cells"},
    };
    for (const Case& c : cases) {
        Json json = ThreeLevels();
        c.spoil(json);
        // A new capture per case keeps a message from an earlier case from satisfying this one.
        LogCapture log;
        const auto data = AIData::Load(json);
        EXPECT_TRUE(data) << c.name << ": the loader keeps the record";
        EXPECT_TRUE(log.ContainsText(c.logged)) << c.name;
    }
}

// First place has two overlapping ranges: levels 1 to 10 at odds 50 and levels 5 to 20 at odds
// 100, both with step -1.
TEST_F(AIDataTest, DifficultyStepUsesTheLastMatchingRangeAndItsOdds) {
    const auto data = AIData::Load(ThreeLevels());
    ASSERT_TRUE(data);
    // A fixed seed makes the rolls, and so the set collected below, the same on each run.
    platform::Random::InitState(7);
    std::set<int> atLevel2;
    for (int i = 0; i < 200; ++i) {
        // Level 5 is in both ranges; the later one (odds 100) applies.
        EXPECT_EQ(data->GetDifficultyAdjustment(AIData::gamePlacementFirst, 5), -1);
        // Level 2 lies only in the first range, so its odds of 50 apply and the result is
        // sometimes -1 and sometimes 0.
        atLevel2.insert(data->GetDifficultyAdjustment(AIData::gamePlacementFirst, 2));
        EXPECT_EQ(data->GetDifficultyAdjustment(AIData::gamePlacementThird, 2), 1);
    }
    EXPECT_EQ(atLevel2, (std::set<int>{-1, 0})) << "odds 50 both takes and skips the step";
    EXPECT_EQ(data->GetDifficultyAdjustment(AIData::gamePlacementForfeit, 3), 2);

    LogCapture log;
    // Level 30 is past the end of both ranges. No match means no step, with a log entry instead of
    // a failure.
    EXPECT_EQ(data->GetDifficultyAdjustment(AIData::gamePlacementFirst, 30), 0);
    EXPECT_TRUE(log.ContainsText("No difficulty level range for player level 30"));
    EXPECT_EQ(data->GetDifficultyAdjustment(7, 3), 0);
    EXPECT_TRUE(log.ContainsText("No difficulty adjustment for placement 7"));
}

TEST_F(AIDataTest, SeatIdsComeFromTheTableWithTheLevelClampedToItsRows) {
    Json json = ThreeLevels();
    // "Default" stands for "default".
    json["DifficultyTable"] = Json{{"Default", json["DifficultyTable"]["default"]}};
    const auto data = AIData::Load(json);
    ASSERT_TRUE(data);
    // Row 2 of the table gives seat 3 the id 3 and the other seats the id 2.
    EXPECT_EQ(data->GetAIForDifficultyLevel(2, 3), 3);
    EXPECT_EQ(data->GetAIForDifficultyLevel(2, 0), 2);
    // Level 12 is clamped down to row 3 and level -4 up to row 1, so a stored level outside the
    // table still yields a seat id.
    EXPECT_EQ(data->GetAIForDifficultyLevel(12, 1), 3);
    EXPECT_EQ(data->GetAIForDifficultyLevel(-4, 1), 1);

    LogCapture log;
    EXPECT_EQ(data->GetAIForDifficultyLevel(2, 9), 2) << "no such seat: the level's own set";
    EXPECT_TRUE(log.ContainsText("No difficulty table entry for seat 9"));
}

TEST_F(AIDataTest, SystemsOfAnIdUseThatSetForAnyVariantAndMissingIdsFallBack) {
    const auto data = AIData::Load(ThreeLevels());
    ASSERT_TRUE(data);
    const auto set = data->GetAIModifiers(2, "anything");
    ASSERT_TRUE(set);
    // The variant asked for makes no difference: the systems come from the live test sets
    // whichever name is passed.
    for (const std::string variant : {"default", "livetest1", "nonsense"}) {
        const auto reasoning = data->GetAIReasoningSystem(2, variant);
        const auto reward = data->GetAIRewardSystem(2, variant);
        ASSERT_TRUE(reasoning && reward);
        EXPECT_EQ(reasoning->Variant(), "livetest1");
        EXPECT_EQ(reasoning->ID(), 2);
        EXPECT_EQ(reasoning->AvoidPointsStrategy().PlayModifiers().front().get(),
                  set->AvoidPointsPlayModifiers.front().get());
        EXPECT_EQ(reasoning->CurrentStrategy().StrategyType(), AIStrategyType::AvoidPoints);
        EXPECT_EQ(&reward->Modifiers(), set->RewardModifiers.get());
    }

    LogCapture log;
    // The plain lookup is strict and returns null for an unknown id, while the system getters move
    // to the nearest level: 99 becomes 3 and 0 becomes 1.
    EXPECT_FALSE(data->GetAIModifiers(99, "default"));
    const auto fallback = data->GetAIReasoningSystem(99, "default");
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(log.ContainsText("No AI modifiers with matching ID: 99"));
    EXPECT_EQ(fallback->ID(), 3) << "the nearest level";
    EXPECT_EQ(data->GetAIRewardSystem(0, "default")->ID(), 1);
}

TEST_F(AIDataTest, ASystemIsReusedOnlyWhenNobodyHoldsItAndTheDataStillBuildsIt) {
    const auto data = AIData::Load(ThreeLevels());
    ASSERT_TRUE(data);
    std::shared_ptr<hearts::AIReasoningSystem> kept = data->GetAIReasoningSystem(2, "default");
    // Both settings differ from those of a new system, so the checks below can tell whether reuse
    // reset them.
    kept->SetCurrentStrategy(AIStrategyType::ShootTheMoon);
    kept->SetRecordSimulationTree(true);
    // A raw pointer records the address without becoming another owner, which would block the
    // reuse being tested.
    const hearts::AIReasoningSystem* first = kept.get();
    kept = data->ReuseAIReasoningSystem(kept, 2, "default");
    EXPECT_EQ(kept.get(), first);
    EXPECT_EQ(kept->CurrentStrategy().StrategyType(), AIStrategyType::AvoidPoints)
        << "it starts as a new one does";
    EXPECT_FALSE(kept->LastSimResult().RecordsPlayTree());

    {
        // With this second owner the system is in use. Handing it out again would reset the
        // strategy under the seat that holds it, so a different object must come back.
        const auto seat = kept;  // still deciding for a seat
        EXPECT_NE(data->ReuseAIReasoningSystem(kept, 2, "default").get(), first);
    }
    EXPECT_NE(data->ReuseAIReasoningSystem(kept, 3, "default").get(), first) << "another set";
    // The same JSON loaded twice gives separate sets. A system still tied to the old data must be
    // rebuilt even though its id matches.
    const auto reloaded = AIData::Load(ThreeLevels());
    const auto rebuilt = reloaded->ReuseAIReasoningSystem(kept, 2, "default");
    EXPECT_NE(rebuilt.get(), first) << "the same id in new data";
    EXPECT_EQ(rebuilt->ID(), 2);

    const auto reward = data->GetAIRewardSystem(2, "default");
    EXPECT_EQ(data->ReuseAIRewardSystem(reward, 2, "default"), reward);
    EXPECT_NE(data->ReuseAIRewardSystem(reward, 3, "default"), reward);
    EXPECT_NE(reloaded->ReuseAIRewardSystem(reward, 2, "default"), reward);
}

TEST_F(AIDataTest, FirstTutorialGameGivesOnlyTheComputerSeatsTheTutorialSet) {
    const auto data = AIData::Load(ThreeLevels());
    ASSERT_TRUE(data);
    // Seat 0 is the human seat and keeps the ordinary set of the requested level.
    const auto human = data->GetFTUEAIReasoningSystem(2, 0);
    EXPECT_EQ(human->ID(), 2);
    EXPECT_EQ(human->Variant(), "livetest1");
    for (int seat = 1; seat < 4; ++seat) {
        const auto reasoning = data->GetFTUEAIReasoningSystem(2, seat);
        // The tutorial set was authored with ID 7, yet its systems report 0 and the "default"
        // variant.
        EXPECT_EQ(reasoning->ID(), 0);
        EXPECT_EQ(reasoning->Variant(), "default");
        const auto reward = data->GetFTUEAIRewardSystem(2, seat);
        EXPECT_EQ(reward->ID(), 0);
        // The value 0.25 identifies the tutorial set, as the three levels have pass minimums of
        // 0.1, 0.5 and 0.9.
        EXPECT_FLOAT_EQ(reward->Modifiers().PassRange.Min, 0.25f);
    }
}

// An empty object lacks every required member. Callers still get usable systems: no scorers, and a
// follow range that starts at 1.
TEST_F(AIDataTest, RecordThatFailedToLoadStillSeatsPlayers) {
    LogCapture log;
    const auto data = AIData::Load(Json::object());
    ASSERT_TRUE(data);
    EXPECT_TRUE(log.ContainsText("RewardModifiersTSV"));
    const auto reasoning = data->GetAIReasoningSystem(4, "default");
    const auto reward = data->GetAIRewardSystem(4, "default");
    ASSERT_TRUE(reasoning && reward);
    EXPECT_TRUE(reasoning->CurrentStrategy().PlayModifiers().empty());
    EXPECT_EQ(reward->Modifiers().FollowRange.Min, 1.0f);
}

TEST(UserAIDataTest, NewPlayerStartsAtTheStartingLevelAndChangesAreKept) {
    const auto record = UserAIData::CreateNew();
    EXPECT_EQ(record->PlayFabKey(), "UserAIData");
    EXPECT_EQ(record->AIDifficulty(), 4);
    record->SetAIDifficulty(9);
    // Comparing the whole object also shows that nothing besides the difficulty is written.
    EXPECT_EQ(platform::json::ToJson(*record), (Json{{"aiDifficulty", 9}}));

    UserAIData stored;
    platform::json::FromJson(Json{{"aiDifficulty", 11}}, stored);
    // Initialize(false) runs after the stored value is read and must leave it alone, not put back
    // the starting level of 4.
    stored.Initialize(false);
    EXPECT_EQ(stored.AIDifficulty(), 11);
}

}  // namespace
}  // namespace hearts
