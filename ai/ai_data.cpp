/*
 * Turns the AI title data into per-level scorer sets and seat tables, then answers which AI plays
 * a seat and builds the reasoning and reward systems for it. Load reads the JSON into variant
 * maps, and Initialize must then run before the answers mean anything: it expands the first
 * modifier set into one per level, fills in the pick ranges and parses the seat table. A caller
 * goes from difficulty level and seat to an AI id, and from that id to a set and its systems. Load
 * failures are logged rather than thrown, so the answers carry fallbacks for empty maps. The
 * player's own difficulty is a separate record that uploads when it is set.
 */
#include "ai/ai_data.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "ai/modifier_registry.h"
#include "backend/backend_manager.h"
#include "foundation/debug_logger.h"
#include "foundation/json_logger.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"
#include "platform/io/resources.h"
#include "services/variable_manager.h"

namespace hearts {

namespace {

using platform::json::Archive;
using platform::json::Json;

// A member of a title record is either a map of variants or one bare value,
// which stands for the variant "default".
template <class T>
void ReadVariants(Archive& ar, std::string_view name, AIVariants<T>& variants,
                  const std::function<bool(const Json&)>& isBare) {
    // A missing or null member returns before the clear, so the map keeps what it held. Any other
    // value replaces the old content completely.
    const Json& node = ar.Node();
    const auto it = node.find(std::string(name));
    if (it == node.end() || it->is_null()) {
        return;
    }
    // emplace does not overwrite an existing key, so without this clear old variants would win
    // over the ones being read.
    variants.clear();
    try {
        // The bare test runs first because a bare record is itself an object. With NotAnObject, 10
        // becomes {"default": 10}, while {"a": 10, "b": 12} goes on to the loop as two variants.
        if (isBare(*it)) {
            T value{};
            platform::json::ReadValue(ar, *it, value);
            variants.emplace("default", std::move(value));
            return;
        }
        if (!it->is_object()) {
            throw platform::json::Error("expected a map of variants");
        }
        for (auto variant = it->begin(); variant != it->end(); ++variant) {
            T value{};
            // A null variant still gets an entry, holding a value-initialised T: 0 for an int, an
            // empty string, or a null pointer for a shared set. Readers of pointer variants
            // therefore have to test for null.
            if (!variant.value().is_null()) {
                platform::json::ReadValue(ar, variant.value(), value);
            }
            variants.emplace(variant.key(), std::move(value));
        }
    } catch (const platform::json::UnknownTypeError&) {
        // Rethrown as it is so that callers can still catch it by its own type; other failures are
        // rewrapped below with the member's name in front.
        throw;
    } catch (const std::exception& e) {
        throw platform::json::Error("member \"" + std::string(name) + "\": " + e.what());
    }
}

// Fits members whose value is a number or a string, where an object can only be the map of
// variants.
bool NotAnObject(const Json& node) {
    return !node.is_object();
}

// Fits members whose value is a list. A bare string or number is then neither an array nor an
// object, and ReadVariants rejects it.
bool IsArray(const Json& node) {
    return node.is_array();
}

// A record given bare is told from a map of variants by its own members.
std::function<bool(const Json&)> HasAnyMember(std::vector<std::string> members) {
    // The names are moved into the closure because it outlives the parameter. One matching name is
    // enough to call the record bare, so a variant must not be named like one of these members.
    return [members = std::move(members)](const Json& node) {
        return node.is_object() &&
               std::any_of(members.begin(), members.end(),
                           [&](const std::string& member) { return node.contains(member); });
    };
}

// Only reading accepts the short form. Writing passes the whole map on, so a member read as a bare
// value is written back as a map with the key "default".
template <class T>
void SerializeVariants(Archive& ar, std::string_view name, AIVariants<T>& variants,
                       const std::function<bool(const Json&)>& isBare) {
    if (ar.IsReading()) {
        ReadVariants(ar, name, variants, isBare);
    } else {
        ar(name, variants);
    }
}

// Text made up of blanks alone comes back empty, which both number parsers below reject.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// from_chars skips no leading blanks and takes no plus sign, hence the trim first. The whole cell
// must be used up: " 3\r" gives 3, while "", "3a", "1.5" and a value too large for int throw with
// the untrimmed cell in the message.
int ParseInt(const std::string& cell, std::string_view what) {
    const std::string text = Trimmed(cell);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument(std::string(what) + ": \"" + cell + "\" is not a number");
    }
    return value;
}

// Follows the same rules as ParseInt. from_chars ignores the locale, so the decimal separator is a
// point on every machine.
float ParseFloat(const std::string& cell, std::string_view what) {
    const std::string text = Trimmed(cell);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument(std::string(what) + ": \"" + cell + "\" is not a number");
    }
    return value;
}

// Only the first row of a table is read.
std::vector<std::string> FirstRow(const std::string& tsv) {
    // A table without rows gives an empty list, which then fails the callers' cell count checks
    // instead of being indexed.
    auto rows = TSVParser::Parse(tsv);
    return rows.empty() ? std::vector<std::string>{} : std::move(rows.front());
}

std::shared_ptr<AIData> NewRecord() {
    auto data = std::make_shared<AIData>();
    data->SetPlayFabKey(std::string(AIData::playFabKey));
    return data;
}

// Stops exceptions from Initialize here. Steps that finished before the throw stay in the record,
// so it can be left partly initialised.
void InitializeLogged(PlayFabData& record, bool newData) {
    try {
        record.Initialize(newData);
    } catch (const std::exception& e) {
        DebugLogger::LogException(e);
    }
}

// Without any tuning set the seat still plays: no scorers, so every card
// ties and the pick takes the first legal one.
const AIModifiers& EmptySet() {
    // Built once, on first use, and kept for the life of the program. Its RewardModifiers address
    // therefore stays the same, which lets ReuseAIRewardSystem recognise a system built from it.
    static const AIModifiers empty = [] {
        AIModifiers set;
        AIRewardRange best{1.0f, 1.0f, true};
        set.RewardModifiers->PassRange = best;
        set.RewardModifiers->LeadRange = best;
        set.RewardModifiers->FollowRange = best;
        return set;
    }();
    return empty;
}

}  // namespace

// ---- records -----------------------------------------------------------------

std::shared_ptr<AIModifiers> AIModifiers::Copy() const {
    // The member-wise copy still points at the original thresholds and ranges, so both are cloned
    // afterwards. Without that, FillRewardRanges would write one level's ranges into every level.
    // A null pointer in the source becomes a default object in the copy.
    auto copy = std::make_shared<AIModifiers>(*this);
    copy->ReasoningModifiers =
        ReasoningModifiers ? ReasoningModifiers->Copy() : std::make_shared<AIReasoningModifiers>();
    copy->RewardModifiers =
        RewardModifiers ? RewardModifiers->Copy() : std::make_shared<AIRewardModifiers>();
    return copy;
}

void AIModifiers::Serialize(platform::json::Archive& ar) {
    ar("ID", ID);
    ar("AvoidPointsPassModifiers", AvoidPointsPassModifiers);
    ar("AvoidPointsPlayModifiers", AvoidPointsPlayModifiers);
    ar("PreventShootTheMoonPassModifiers", PreventShootTheMoonPassModifiers);
    ar("PreventShootTheMoonPlayModifiers", PreventShootTheMoonPlayModifiers);
    ar("ShootTheMoonPassModifiers", ShootTheMoonPassModifiers);
    ar("ShootTheMoonPlayModifiers", ShootTheMoonPlayModifiers);
    ar("ReasoningModifiers", ReasoningModifiers);
    ar("RewardModifiers", RewardModifiers);
    // A null in the data may leave these pointers empty. Replacing them here keeps the rule that
    // both can be dereferenced after a read.
    if (!ReasoningModifiers) {
        ReasoningModifiers = std::make_shared<AIReasoningModifiers>();
    }
    if (!RewardModifiers) {
        RewardModifiers = std::make_shared<AIRewardModifiers>();
    }
}

// Table is left out because BuildDifficultyTables derives it from TableTSV; a record that was only
// read has an empty Table until Initialize runs.
void AIDifficultyTable::Serialize(platform::json::Archive& ar) {
    ar("TableTSV", TableTSV);
    ar("Place1stInGame", Place1stInGame);
    ar("Place2ndInGame", Place2ndInGame);
    ar("Place3rdInGame", Place3rdInGame);
    ar("Place4thInGame", Place4thInGame);
    ar("ForfeitGame", ForfeitGame);
}

// ---- AIData: loading ---------------------------------------------------------

std::shared_ptr<AIData> AIData::Load(const platform::json::Json& data) {
    // Has to come before FromJson, which reads the scorers by type name.
    RegisterStrategyModifiers();
    auto record = NewRecord();
    try {
        platform::json::Options options;
        options.typeNames = true;
        platform::json::FromJson(data, *record, options);
    } catch (const std::exception& e) {
        DebugLogger::LogException(e);
        // The failed read may have filled some members, so the record is dropped for a new one.
        // Initialize then throws on the empty reward table and that is logged too, leaving empty
        // maps for the answers to fall back from.
        record = NewRecord();
        InitializeLogged(*record, true);
        return record;
    }
    InitializeLogged(*record, false);
    return record;
}

std::shared_ptr<AIData> AIData::LoadPackaged() {
    const auto json = platform::Resources::LoadJson(packagedResourcePath);
    if (!json) {
        DebugLogger::LogError("No title data " + std::string(playFabKey) + " at " +
                              std::string(packagedResourcePath));
        auto record = NewRecord();
        InitializeLogged(*record, true);
        return record;
    }
    return Load(*json);
}

void AIData::LoadInto(HeartsTitleData& titleData) {
    titleData.AIData = LoadPackaged();
}

// The last argument tells a bare value from a map of variants and has to suit the member's type.
// DifficultyTable and FtueAIModifiers are objects in both forms, so they are told apart by member
// names: {"TableTSV": ...} is bare, {"default": {"TableTSV": ...}} is a map.
void AIData::Serialize(platform::json::Archive& ar) {
    SerializeVariants(ar, AiDifficultyLevelCountId, aiDifficultyLevelCount_, NotAnObject);
    SerializeVariants(ar, FtueStrategyModifiersTSVId, ftueStrategyModifiersTSV_, NotAnObject);
    SerializeVariants(ar, FtueReasoningModifiersTSVId, ftueReasoningModifiersTSV_, NotAnObject);
    SerializeVariants(ar, FtueRewardModifiersTSVId, ftueRewardModifiersTSV_, NotAnObject);
    SerializeVariants(ar, StrategyModifiersTSVId, strategyModifiersTSV_, IsArray);
    SerializeVariants(ar, ReasoningModifiersTSVId, reasoningModifiersTSV_, IsArray);
    SerializeVariants(ar, RewardModifiersTSVId, rewardModifiersTSV_, IsArray);
    SerializeVariants(ar, DifficultyTableId, difficultyTable_,
                      HasAnyMember({"TableTSV", "Place1stInGame", "Place2ndInGame",
                                    "Place3rdInGame", "Place4thInGame", "ForfeitGame"}));
    SerializeVariants(ar, FtueAIModifiersId, ftueAIModifiers_,
                      HasAnyMember({"ID", "AvoidPointsPassModifiers", "AvoidPointsPlayModifiers",
                                    "ReasoningModifiers", "RewardModifiers"}));
    SerializeVariants(ar, AIModifiersId, aiModifiers_, IsArray);
}

// The order matters. The presence checks and the level count come before anything is changed, the
// sets are expanded next, and FillRewardRanges then indexes into the expanded sets. A throw skips
// the steps after it.
void AIData::Initialize(bool newData) {
    PlayFabData::Initialize(newData);
    if (rewardModifiersTSV_.empty()) {
        throw std::invalid_argument(RewardModifiersTSVId);
    }
    if (aiModifiers_.empty()) {
        throw std::invalid_argument(AIModifiersId);
    }
    if (difficultyTable_.empty()) {
        throw std::invalid_argument(DifficultyTableId);
    }
    const int levelCount =
        GetPropertyVariant(AiDifficultyLevelCountId, aiDifficultyLevelCount_, "default");
    if (levelCount < 1) {
        throw std::invalid_argument(std::string(AiDifficultyLevelCountId) + " must be at least 1");
    }
    for (auto& [variant, sets] : aiModifiers_) {
        if (sets.empty() || !sets.front()) {
            throw std::invalid_argument(std::string(AIModifiersId) + " variant " + variant +
                                        " has no set");
        }
        // Every level is the first set with its own pick ranges; the copies
        // share the first set's scorer objects.
        const std::shared_ptr<AIModifiers> first = sets.front();
        sets.clear();
        for (int id = 1; id <= levelCount; ++id) {
            auto copy = first->Copy();
            copy->ID = id;
            sets.push_back(std::move(copy));
        }
    }
    FillRewardRanges(levelCount);
    BuildDifficultyTables(levelCount);
}

// Reads one flat row of seven cells per level: the level, then minimum and maximum for pass, lead
// and follow. Only the first table of the "default" variant is used, and its ranges go to every
// variant of the modifier sets.
void AIData::FillRewardRanges(int levelCount) {
    const auto& tables = GetPropertyVariant(RewardModifiersTSVId, rewardModifiersTSV_, "default");
    if (tables.empty()) {
        throw std::invalid_argument(RewardModifiersTSVId);
    }
    const std::vector<std::string> cells = FirstRow(tables.front());
    // Checked up front so that the indexing below stays in bounds. Ten levels need at least 70
    // cells; extra cells are ignored.
    if (static_cast<int>(cells.size()) < rewardRangesColumnLength * levelCount) {
        throw std::invalid_argument("reward range table has " + std::to_string(cells.size()) +
                                    " cells for " + std::to_string(levelCount) + " levels");
    }
    for (int group = 0; group < levelCount; ++group) {
        // Group 2 starts at cell 14, so its level is cell 14, pass is 15 and 16, lead 17 and 18,
        // follow 19 and 20.
        const auto at = [&](int offset) -> const std::string& {
            return cells[static_cast<std::size_t>(group * rewardRangesColumnLength + offset)];
        };
        // The cell, not the group's position, decides which set is written, so groups may come in
        // any order. If a level appears twice the later group wins, and a level that is absent
        // keeps the ranges copied from the first set.
        const int level = ParseInt(at(0), "reward range level");
        if (level < 1 || level > levelCount) {
            throw std::invalid_argument("reward range level " + std::to_string(level) +
                                        " is outside 1.." + std::to_string(levelCount));
        }
        // All six are parsed before any is stored, so a bad cell cannot leave a level with half of
        // its new ranges. Groups already handled stay written.
        const float values[6] = {
            ParseFloat(at(1), "pass range"),   ParseFloat(at(2), "pass range"),
            ParseFloat(at(3), "lead range"),   ParseFloat(at(4), "lead range"),
            ParseFloat(at(5), "follow range"), ParseFloat(at(6), "follow range")};
        for (auto& [variant, sets] : aiModifiers_) {
            // Both dereferences rely on Initialize: it made exactly levelCount sets per variant,
            // and Copy gives each its own non-null RewardModifiers.
            AIRewardModifiers& ranges = *sets[static_cast<std::size_t>(level - 1)]->RewardModifiers;
            ranges.PassRange.Min = values[0];
            ranges.PassRange.Max = values[1];
            ranges.LeadRange.Min = values[2];
            ranges.LeadRange.Max = values[3];
            ranges.FollowRange.Min = values[4];
            ranges.FollowRange.Max = values[5];
        }
    }
}

// Each variant parses its own row, in groups of five cells: the difficulty level and the AI ids of
// seats 0 to 3. The cells 2, 1, 1, 2, 3 become Table[2] = {0:1, 1:1, 2:2, 3:3}.
void AIData::BuildDifficultyTables(int levelCount) {
    for (auto& [variant, table] : difficultyTable_) {
        const std::vector<std::string> cells = FirstRow(table.TableTSV);
        if (static_cast<int>(cells.size()) < difficultyTableColumnLength * levelCount) {
            throw std::invalid_argument("difficulty table " + variant + " has " +
                                        std::to_string(cells.size()) + " cells for " +
                                        std::to_string(levelCount) + " levels");
        }
        // Lets Initialize run again on the same record; leftover rows would trip the repeat check
        // below.
        table.Table.clear();
        for (int group = 0; group < levelCount; ++group) {
            const auto at = [&](int offset) -> const std::string& {
                return cells[static_cast<std::size_t>(group * difficultyTableColumnLength +
                                                      offset)];
            };
            const int difficulty = ParseInt(at(0), "difficulty level");
            // Tested before the operator[] below, which would create the row or silently reopen an
            // existing one.
            if (table.Table.contains(difficulty)) {
                throw std::invalid_argument("difficulty table " + variant + " repeats level " +
                                            std::to_string(difficulty));
            }
            auto& seats = table.Table[difficulty];
            for (int seat = 0; seat < difficultyTableColumnLength - 1; ++seat) {
                seats[seat] = ParseInt(at(seat + 1), "AI id");
            }
        }
    }
}

// ---- AIData: answers ---------------------------------------------------------

const AIDifficultyTable* AIData::CurrentDifficultyTable() const {
    // The variable is asked on each call, so a change of its value takes effect at the next
    // answer. An unknown variant name is logged and "default" is tried. The pointer refers into
    // difficultyTable_ and is valid only as long as that entry is.
    const std::string variant = VariableManager::GetAIDifficultyPlacementTable("default");
    try {
        return &GetPropertyVariant(DifficultyTableId, difficultyTable_, variant);
    } catch (const std::exception& e) {
        DebugLogger::LogError(e.what());
    }
    // When the name already was "default", a second lookup would only fail and log again.
    if (variant != "default") {
        try {
            return &GetPropertyVariant(DifficultyTableId, difficultyTable_, "default");
        } catch (const std::exception& e) {
            DebugLogger::LogError(e.what());
        }
    }
    return nullptr;
}

int AIData::GetAIForDifficultyLevel(int difficultyLevel, int playerID) const {
    const AIDifficultyTable* table = CurrentDifficultyTable();
    if (table == nullptr || table->Table.empty()) {
        DebugLogger::LogError("No difficulty table for difficulty level " +
                              std::to_string(difficultyLevel));
        // Without a table the level itself serves as the AI id, which suits the sets numbered from
        // 1 by Initialize. The result is at least 1 but has no upper limit; FindModifiersOrNearest
        // deals with ids that are too high.
        return std::max(difficultyLevel, 1);
    }
    const int levels = static_cast<int>(table->Table.size());
    // The row count stands for the highest level, so the table is expected to hold levels 1 to n
    // without gaps. With ten rows, 12 becomes 10 and 0 becomes 1. Levels 1, 2 and 4 would count as
    // three, and level 3 would then miss its row below and be returned as the id.
    const int level = platform::Clamp(difficultyLevel, 1, levels);
    if (level != difficultyLevel) {
        DebugLogger::LogWarning("Difficulty level " + std::to_string(difficultyLevel) +
                                " clamped to " + std::to_string(level));
    }
    const auto row = table->Table.find(level);
    if (row == table->Table.end()) {
        DebugLogger::LogError("No difficulty table row for difficulty level " +
                              std::to_string(level));
        return level;
    }
    const auto column = row->second.find(playerID);
    if (column == row->second.end()) {
        DebugLogger::LogError("No difficulty table entry for seat " + std::to_string(playerID) +
                              " at difficulty level " + std::to_string(level));
        return level;
    }
    return column->second;
}

std::shared_ptr<const AIModifiers> AIData::GetAIModifiers(int aiID,
                                                          const std::string& /*variant*/) const {
    // The search covers the liveTestKey variant whatever the caller passes, so sets stored under
    // other names are not found here. The shared pointer returned keeps the set alive for its
    // user.
    const auto live = aiModifiers_.find(liveTestKey);
    if (live != aiModifiers_.end()) {
        for (const auto& set : live->second) {
            if (set && set->ID == aiID) {
                return set;
            }
        }
    }
    DebugLogger::LogError("No AI modifiers with matching ID: " + std::to_string(aiID));
    return nullptr;
}

std::shared_ptr<const AIModifiers> AIData::FindModifiersOrNearest(int aiID) const {
    if (auto exact = GetAIModifiers(aiID, liveTestKey)) {
        return exact;
    }
    const auto live = aiModifiers_.find(liveTestKey);
    if (live == aiModifiers_.end()) {
        return nullptr;
    }
    // The strict comparison keeps the earlier set on a tie. With ids 1 to 10, asking for 15 gives
    // 10 and asking for 0 gives 1. Null only comes back when the variant is absent or holds no
    // set.
    std::shared_ptr<const AIModifiers> nearest;
    for (const auto& set : live->second) {
        if (set && (!nearest || std::abs(set->ID - aiID) < std::abs(nearest->ID - aiID))) {
            nearest = set;
        }
    }
    if (nearest) {
        DebugLogger::LogError("Using AI modifiers ID " + std::to_string(nearest->ID) +
                              " for AI ID " + std::to_string(aiID));
    }
    return nearest;
}

// The system shares the set's ReasoningModifiers object rather than a clone, and IsBuiltFrom
// depends on that address. Anything added to this construction needs a matching comparison there,
// or a kept system could be reused for the wrong set.
std::shared_ptr<AIReasoningSystem> AIData::BuildReasoningSystem(const AIModifiers& set,
                                                                std::string variant, int id) {
    return std::make_shared<AIReasoningSystem>(
        std::move(variant), id, set.ReasoningModifiers, AISimulationSystem{},
        AIStrategy(AIStrategyType::AvoidPoints, set.AvoidPointsPassModifiers,
                   set.AvoidPointsPlayModifiers),
        AIStrategy(AIStrategyType::PreventShootTheMoon, set.PreventShootTheMoonPassModifiers,
                   set.PreventShootTheMoonPlayModifiers),
        AIStrategy(AIStrategyType::ShootTheMoon, set.ShootTheMoonPassModifiers,
                   set.ShootTheMoonPlayModifiers));
}

namespace {

// Whether `system` is what BuildReasoningSystem would make of these.
bool IsBuiltFrom(const AIReasoningSystem& system, const AIModifiers& set,
                 const std::string& variant, int id) {
    // Thresholds are compared by address, not by value. Copy gives each level its own object, so
    // two levels with equal thresholds still count as different.
    return system.ID() == id && system.Variant() == variant &&
           &system.Modifiers() == set.ReasoningModifiers.get() &&
           system.AvoidPointsStrategy().PassModifiers() == set.AvoidPointsPassModifiers &&
           system.AvoidPointsStrategy().PlayModifiers() == set.AvoidPointsPlayModifiers &&
           system.PreventShootTheMoonStrategy().PassModifiers() ==
               set.PreventShootTheMoonPassModifiers &&
           system.PreventShootTheMoonStrategy().PlayModifiers() ==
               set.PreventShootTheMoonPlayModifiers &&
           system.ShootTheMoonStrategy().PassModifiers() == set.ShootTheMoonPassModifiers &&
           system.ShootTheMoonStrategy().PlayModifiers() == set.ShootTheMoonPlayModifiers;
}

}  // namespace

// Passing no kept system makes the reuse test fail, so this builds a new one each time.
std::shared_ptr<AIReasoningSystem> AIData::GetAIReasoningSystem(int aiID,
                                                                const std::string& variant) const {
    return ReuseAIReasoningSystem(nullptr, aiID, variant);
}

// The kept pointer is taken by reference so that a use count of 1 means the caller is its sole
// owner; passed by value, the parameter itself would raise the count to 2 and nothing would be
// reused.
std::shared_ptr<AIReasoningSystem> AIData::ReuseAIReasoningSystem(
    const std::shared_ptr<AIReasoningSystem>& kept, int aiID,
    const std::string& /*variant*/) const {
    // This start value remains in use if GetValidVariant throws, so a system can still be built
    // and labelled.
    std::string variant = liveTestKey;
    try {
        variant = GetValidVariant(AIModifiersId, aiModifiers_, liveTestKey);
    } catch (const std::exception& e) {
        DebugLogger::LogError(e.what());
    }
    const auto set = FindModifiersOrNearest(aiID);
    if (!set) {
        DebugLogger::LogError("No AI modifiers at all: AI ID " + std::to_string(aiID) +
                              " plays without scorers");
        // Keeps the requested id, since no set supplies one. This path returns before the reuse
        // test, so it builds a new system on each call.
        return BuildReasoningSystem(EmptySet(), variant, aiID);
    }
    // Held elsewhere, it may still be deciding for a seat of its own.
    if (kept && kept.use_count() == 1 && IsBuiltFrom(*kept, *set, variant, set->ID)) {
        // Clears what the last game left behind, so the caller cannot tell the kept system from a
        // new one.
        kept->StartOver();
        return kept;
    }
    // The id is the set's, not the one asked for. If 15 fell back to set 10, the system carries
    // 10, and the next request for 15 resolves to 10 again and can match it.
    return BuildReasoningSystem(*set, variant, set->ID);
}

std::shared_ptr<AIRewardSystem> AIData::GetAIRewardSystem(int aiID,
                                                          const std::string& variant) const {
    return ReuseAIRewardSystem(nullptr, aiID, variant);
}

std::shared_ptr<AIRewardSystem> AIData::ReuseAIRewardSystem(
    const std::shared_ptr<AIRewardSystem>& kept, int aiID, const std::string& /*variant*/) const {
    const auto set = FindModifiersOrNearest(aiID);
    const int id = set ? set->ID : aiID;
    // Binds to the pointer inside the set, which the local shared pointer keeps alive until the
    // return, or inside the static empty set.
    const auto& modifiers = set ? set->RewardModifiers : EmptySet().RewardModifiers;
    // No use count is needed here, because a system shared between seats carries no state from one
    // decision to the next. Id and address together also match a system built from the empty set.
    if (kept && kept->ID() == id && &kept->Modifiers() == modifiers.get()) {
        return kept;
    }
    return std::make_shared<AIRewardSystem>(id, modifiers);
}

std::shared_ptr<AIReasoningSystem> AIData::GetFTUEAIReasoningSystem(int aiID, int playerID) const {
    // Seat 0 skips the FTUE set and gets the ordinary system for its AI id. Other seats get the
    // FTUE set under id 0, which lies outside the ids Initialize hands out. A null or missing set
    // falls through to the ordinary path.
    if (playerID != 0) {
        try {
            const auto& set = GetPropertyVariant(FtueAIModifiersId, ftueAIModifiers_, "default");
            if (set) {
                return BuildReasoningSystem(*set, "default", 0);
            }
        } catch (const std::exception& e) {
            DebugLogger::LogError(e.what());
        }
    }
    return GetAIReasoningSystem(aiID, liveTestKey);
}

std::shared_ptr<AIRewardSystem> AIData::GetFTUEAIRewardSystem(int aiID, int playerID) const {
    // Uses the same seat split and the same fallback as GetFTUEAIReasoningSystem, so that a seat's
    // two systems come from the same set. The two must be changed together.
    if (playerID != 0) {
        try {
            const auto& set = GetPropertyVariant(FtueAIModifiersId, ftueAIModifiers_, "default");
            if (set) {
                return std::make_shared<AIRewardSystem>(0, set->RewardModifiers);
            }
        } catch (const std::exception& e) {
            DebugLogger::LogError(e.what());
        }
    }
    return GetAIRewardSystem(aiID, liveTestKey);
}

int AIData::GetDifficultyAdjustment(int placement, int playerLevel) const {
    const AIDifficultyTable* table = CurrentDifficultyTable();
    if (table == nullptr) {
        return 0;
    }
    const AIDifficultyAdjustment* adjustment = nullptr;
    switch (placement) {
        case gamePlacementFirst:
            adjustment = &table->Place1stInGame;
            break;
        case gamePlacementSecond:
            adjustment = &table->Place2ndInGame;
            break;
        case gamePlacementThird:
            adjustment = &table->Place3rdInGame;
            break;
        case gamePlacementFourth:
            adjustment = &table->Place4thInGame;
            break;
        case gamePlacementForfeit:
            adjustment = &table->ForfeitGame;
            break;
        default:
            // An unknown placement is logged and leaves the difficulty where it is, since the
            // result is subtracted.
            DebugLogger::LogError("No difficulty adjustment for placement " +
                                  std::to_string(placement));
            return 0;
    }
    const AILevelRangeOdds* range = nullptr;
    // There is no early exit, so the last matching range wins where ranges overlap: with 1..10
    // followed by 5..20, level 7 uses the second.
    for (const AILevelRangeOdds& candidate : adjustment->LevelRanges) {
        if (candidate.MinLevel <= playerLevel && playerLevel <= candidate.MaxLevel) {
            range = &candidate;
        }
    }
    if (range == nullptr) {
        DebugLogger::LogError("No difficulty level range for player level " +
                              std::to_string(playerLevel) + " at placement " +
                              std::to_string(placement));
        return 0;
    }
    // The step is all or nothing. With Odds of 30, a roll of 12.5 returns the full adjustment and
    // a roll of 64 returns 0.
    const float roll = platform::Random::Range(0.0f, 100.0f);
    return roll <= range->Odds ? adjustment->DifficultyAdjustment : 0;
}

// ---- UserAIData --------------------------------------------------------------

std::shared_ptr<UserAIData> UserAIData::CreateNew() {
    auto record = std::make_shared<UserAIData>();
    // The key has to be set before Initialize, because for new data that call already uploads the
    // record.
    record->SetPlayFabKey(std::string(playFabKey));
    InitializeLogged(*record, true);
    return record;
}

void UserAIData::LoadInto(HeartsUserData& userData) {
    // Puts a newly created record in place of whatever the user data pointed to.
    userData.UserAIData = CreateNew();
}

void UserAIData::Initialize(bool newData) {
    PlayFabData::Initialize(newData);
    // Only new data takes the remote starting level, with 4 as the value passed for its default. A
    // record that was read keeps its stored difficulty and uploads nothing.
    if (newData) {
        SetAIDifficulty(VariableManager::GetAIStartingDifficultyLevel(defaultAIDifficulty));
    }
}

void UserAIData::SetAIDifficulty(int difficulty) {
    // Stored before the upload so that the new value is the one sent. No range is enforced here;
    // GetAIForDifficultyLevel clamps the level it is given against its table.
    aiDifficulty_ = difficulty;
    Upload("AIDifficulty", false);
}

}  // namespace hearts
