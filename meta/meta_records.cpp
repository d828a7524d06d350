/*
 * Looks up power-up, prize box, login reward and daily goal tables, and updates the player's box
 * counts and reward dates. Tables are chosen through GetPropertyVariant with a default variant.
 * Prize box types cross between enum and text, and the text doubles as the key of the box maps.
 * Setters change the member first and then call Upload. DailyGoalsData::Initialize must run before
 * the goal queries, because it turns the goal text into the lists they search.
 */
#include "meta/meta_records.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "foundation/json_logger.h"
#include "meta/meta_clock.h"
#include "platform/core/random.h"

#include "services/variable_manager.h"

namespace hearts {

const std::vector<PowerUpItemData>& PowerUpUnlockData::GetAllPowerUpItemDatas() const {
    return GetPropertyVariant(PowerUpItemDataID, rows_,
                              VariableManager::GetPowerupUnlockTable(defaultVariant));
}

const PowerUpItemData& PowerUpUnlockData::GetPowerUpItemData(const std::string& powerupID) const {
    // The scan goes on after a match so that a duplicate ID throws instead of the first row
    // silently winning. The returned reference points into the table's own row, so it lasts only
    // as long as that row.
    const PowerUpItemData* found = nullptr;
    for (const auto& row : GetAllPowerUpItemDatas()) {
        if (row.ID == powerupID) {
            if (found != nullptr) {
                throw std::runtime_error("more than one power-up row for " + powerupID);
            }
            found = &row;
        }
    }
    if (found == nullptr) {
        throw std::runtime_error("no power-up row for " + powerupID);
    }
    return *found;
}

// These strings are the keys of the awarding table and of the granted counts, so changing one
// loses the entries stored under the old text. A value outside the enum yields its number as text.
std::string ToString(ePrizeBoxType type) {
    switch (type) {
        case ePrizeBoxType::Rarity_01:
            return "Rarity_01";
        case ePrizeBoxType::Rarity_02:
            return "Rarity_02";
        case ePrizeBoxType::Rarity_03:
            return "Rarity_03";
        case ePrizeBoxType::Rarity_04:
            return "Rarity_04";
        case ePrizeBoxType::Rarity_05:
            return "Rarity_05";
    }
    return std::to_string(static_cast<int>(type));
}

std::string PrizeBoxAwardingData::GetPrizeBoxItemIdToGrant(ePrizeBoxType type,
                                                           int numPrizeBoxesUnlocked) const {
    const auto& table = GetPropertyVariant(PrizeBoxAwardingDataID, awardingData_, defaultVariant);
    auto entry = table.find(ToString(type));
    if (entry == table.end()) {
        return {};
    }
    // The count covers boxes already unlocked, so the box being granted is one higher: with 2
    // unlocked, a custom drop under key 3 applies. Other counts get the default container, and a
    // type without an entry gets an empty id.
    if (auto custom = entry->second.customDropsContainerIds.find(numPrizeBoxesUnlocked + 1);
        custom != entry->second.customDropsContainerIds.end()) {
        return custom->second;
    }
    return entry->second.defaultContainerItemId;
}

float PrizeBoxAwardingData::GetMinimumClosedIdleTime(ePrizeBoxType type) const {
    const auto& table = GetPropertyVariant(PrizeBoxAwardingDataID, awardingData_, defaultVariant);
    auto entry = table.find(ToString(type));
    return entry != table.end() ? entry->second.minimumClosedIdleTime : 0.0f;
}

int PrizeBoxesGrantedData::GetNumPrizeBoxesGranted(ePrizeBoxType type) const {
    auto it = prizeBoxesGranted_.find(ToString(type));
    return it != prizeBoxesGranted_.end() ? it->second : 0;
}

void PrizeBoxesGrantedData::IncrementNumPrizeBoxesGranted(ePrizeBoxType type) {
    // A type that was never granted has no entry yet; the subscript creates it at 0, so the first
    // grant stores 1.
    ++prizeBoxesGranted_[ToString(type)];
    Upload(PrizeBoxesGrantedUploadID, false);
}

std::optional<ePrizeBoxType> ParsePrizeBoxType(std::string_view name) {
    for (const auto& [value, text] : platform::json::EnumNames<ePrizeBoxType>::Names()) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

// ---- the login calendar ---------------------------------------------------------------

std::vector<ePrizeBoxType> DailyLoginRewardData::RewardData() const {
    std::vector<ePrizeBoxType> out;
    for (const auto& name :
         GetPropertyVariant(DailyLoginRewardDataID, rewardData_, defaultVariant)) {
        auto type = ParsePrizeBoxType(name);
        if (!type) {
            // One unknown name fails the whole list, since skipping it would shift each later
            // reward to an earlier position.
            throw std::runtime_error("not a prize box type: " + name);
        }
        out.push_back(*type);
    }
    return out;
}

namespace {

// The calendar's "no date yet" ends lie outside the clock's range; they are
// stored as the first and last days that the stored form can name.
constexpr const char* MinDateText = "0001-01-01T00:00:00Z";
constexpr const char* MaxDateText = "9999-12-31T23:59:59Z";

// Reads or writes one date, swapping the two "no date" ends for their fixed texts. On reading, the
// year alone decides whether the text is an end, so the stored year 1 comes back as MinDate and
// 9999 as MaxDate.
void DateMember(platform::json::Archive& ar, const char* name,
                DailyLoginRewardsEarnedData::TimePoint& value) {
    using Data = DailyLoginRewardsEarnedData;
    std::string text;
    if (ar.IsWriting()) {
        text = value == Data::MinDate()   ? MinDateText
               : value == Data::MaxDate() ? MaxDateText
                                          : platform::json::FormatUtc({value});
        ar(name, text);
        return;
    }
    ar(name, text);
    // An empty text leaves the member at the value it had.
    if (text.empty()) {
        return;
    }
    // atoi stops at the first dash, so "2024-05-01T00:00:00Z" gives 2024. The year is checked
    // before the full parse because a clock counting nanoseconds in 64 bits reaches only from
    // about 1677 to 2262; the limits 1700 and 2200 stay inside that.
    const int year = std::atoi(text.c_str());
    if (year < 1700) {
        value = Data::MinDate();
    } else if (year > 2200) {
        value = Data::MaxDate();
    } else if (auto parsed = platform::json::ParseUtc(text)) {
        value = parsed->value;
    } else {
        throw platform::json::Error("malformed date \"" + text + "\"");
    }
}

}  // namespace

void DailyLoginRewardsEarnedData::Serialize(platform::json::Archive& ar) {
    DateMember(ar, "lastRewardEarnedTime", lastRewardEarnedTime_);
    DateMember(ar, "firstDayRewardEarnedTime", firstDayRewardEarnedTime_);
    ar("numDailyLoginRewardsEarned", numDailyLoginRewardsEarned_);
}

bool DailyLoginRewardsEarnedData::HasDayPassedSinceEarningReward() const {
    // Answered before any date arithmetic, because LocalDate would add the offset to a value at
    // the very end of the range.
    if (lastRewardEarnedTime_ == MinDate()) {
        return true;
    }
    // Compares calendar dates, not elapsed hours: a reward earned at 23:50 local time counts as a
    // day old at 00:10. If the clock is set back to an earlier date, the answer stays false.
    return MetaClock::LocalDate(lastRewardEarnedTime_) < MetaClock::Today();
}

// Setting the count also stamps the reward as earned now, so HasDayPassedSinceEarningReward turns
// false until the next local midnight. A caller that wants another time must call
// SetLastRewardEarnedTime afterwards.
void DailyLoginRewardsEarnedData::SetNumDailyLoginRewardsEarned(int count) {
    numDailyLoginRewardsEarned_ = count;
    lastRewardEarnedTime_ = MetaClock::UtcNow();
    Upload(DailyLoginRewardsEarnedUploadID, false);
}

void DailyLoginRewardsEarnedData::SetFirstDayRewardEarnedTime(TimePoint time) {
    firstDayRewardEarnedTime_ = time;
    Upload(DailyLoginRewardsEarnedUploadID, false);
}

void DailyLoginRewardsEarnedData::SetLastRewardEarnedTime(TimePoint time) {
    lastRewardEarnedTime_ = time;
    Upload(DailyLoginRewardsEarnedUploadID, false);
}

// ---- the goals title data ---------------------------------------------------------------

void DailyGoalsData::Initialize(bool newData) {
    PlayFabData::Initialize(newData);
    // Emptied first so that Initialize can run again; leftover goals would trip the duplicate
    // check below.
    goalDatas_.clear();
    goalDatasOfSizes_.clear();
    const auto& pool = GetPropertyVariant(goalListDataKey, goalListData_, DefaultVariant);
    const auto rows = TSVParser::Parse(pool);
    std::size_t columns = 0;
    try {
        for (std::size_t r = startRow; r < rows.size(); ++r) {
            const auto& row = rows[r];
            // The first data row fixes the column count. Later rows may be longer, their extra
            // cells being ignored, but a shorter one throws, as does a table without a size
            // column.
            if (r == static_cast<std::size_t>(startRow)) {
                columns = row.size();
            }
            if (row.size() < columns || columns <= static_cast<std::size_t>(sizeStartCol)) {
                throw std::runtime_error("row " + std::to_string(r) + " is too short");
            }
            GoalData goal;
            goal.ID = row.at(idCol);
            // A weight that is not a number fails the whole load, unlike a size cell, which only
            // leaves the goal out of that size.
            goal.Weight = std::stoi(row.at(weightCol));
            for (std::size_t c = sizeStartCol; c < columns; ++c) {
                int target = invalidTarget;
                try {
                    std::size_t used = 0;
                    target = std::stoi(row[c], &used);
                    // stoi accepts a numeric prefix, so "5x" would pass as 5; comparing the
                    // characters used (1) with the length (2) rejects it. An empty cell makes stoi
                    // throw and ends up as invalidTarget too.
                    if (used != row[c].size()) {
                        target = invalidTarget;
                    }
                } catch (const std::exception&) {
                    target = invalidTarget;
                }
                goal.Sizes.push_back(target);
            }
            for (const auto& seen : goalDatas_) {
                if (seen.ID == goal.ID) {
                    throw std::runtime_error("goal " + goal.ID + " appears twice");
                }
            }
            goalDatas_.push_back(std::move(goal));
        }
    } catch (const std::exception&) {
        // The original error is kept nested inside the general one, so the row or goal at fault
        // can still be read from it.
        std::throw_with_nested(std::runtime_error("Daily Goals Data initialization failed."));
    }
    // Also guards the front() call below, which needs at least one goal.
    if (goalDatas_.empty()) {
        throw std::runtime_error("Daily Goals Data initialization failed.");
    }
    const int sizeCount = static_cast<int>(goalDatas_.front().Sizes.size());
    for (int size = 1; size <= sizeCount; ++size) {
        // The subscript creates an empty list for each size, so GoalsOfSize returns null only for
        // a size that has no column.
        goalDatasOfSizes_[size];
    }
    for (const auto& goal : goalDatas_) {
        for (std::size_t k = 0; k < goal.Sizes.size(); ++k) {
            if (goal.Sizes[k] != invalidTarget) {
                // Sizes count from 1 and columns from 0: a goal with targets 5, invalidTarget, 20
                // is copied into the lists of sizes 1 and 3.
                goalDatasOfSizes_[static_cast<int>(k) + 1].push_back(goal);
            }
        }
    }
    const auto& grandPrize =
        GetPropertyVariant(grandPrizeGoalVariantsKey, grandPrizeGoalVariants_, DefaultVariant);
    grandPrizeGoalTarget_ = grandPrize.Target;
    grandPrizeGoalShouldReset_ = grandPrize.Resets;
    dailyGoalSizes_ =
        GetPropertyVariant(dailyGoalsVariantsKey, dailyGoalSizesVariants_, DefaultVariant);
    dailyGoalPrizeBoxes_.clear();
    for (const auto& [sizeName, typeName] : GetPropertyVariant(
             dailyGoalPrizeBoxVariantsKey, dailyGoalPrizeBoxVariants_, DefaultVariant)) {
        // An unknown box name falls back to Rarity_01 here, whereas the login calendar throws.
        dailyGoalPrizeBoxes_[sizeName] =
            ParsePrizeBoxType(typeName).value_or(ePrizeBoxType::Rarity_01);
    }
}

const std::vector<GoalData>* DailyGoalsData::GoalsOfSize(int size) const {
    auto it = goalDatasOfSizes_.find(size);
    return it != goalDatasOfSizes_.end() ? &it->second : nullptr;
}

int DailyGoalsData::CalculateTotalWeight(const std::vector<const GoalData*>& goals) {
    int total = 0;
    for (const auto* goal : goals) {
        total += goal->Weight;
    }
    return total;
}

std::pair<std::string, int> DailyGoalsData::GetWeightedRandomGoal(
    int size, const std::vector<std::string>& idsToAvoid) const {
    std::vector<const GoalData*> candidates;
    if (const auto* goals = GoalsOfSize(size)) {
        for (const auto& goal : *goals) {
            if (std::find(idsToAvoid.begin(), idsToAvoid.end(), goal.ID) == idsToAvoid.end()) {
                candidates.push_back(&goal);
            }
        }
    }
    const int total = CalculateTotalWeight(candidates);
    int r = total > 0 ? platform::Random::Range(0, total) : 0;
    // Each goal takes a stretch of the draw as long as its weight. With weights 2, 3 and 5, a draw
    // of 4 passes the first goal, leaving 2, and lands in the second. A goal of weight 0 is never
    // picked, and with no candidates the result is an empty id with invalidTarget.
    for (const auto* goal : candidates) {
        if (r < goal->Weight) {
            return {goal->ID, goal->Sizes[static_cast<std::size_t>(size - 1)]};
        }
        r -= goal->Weight;
    }
    return {std::string(), invalidTarget};
}

int DailyGoalsData::Debug_GetGoalTargetForSize(const std::string& goalID, int size) const {
    auto it = std::find_if(goalDatas_.begin(), goalDatas_.end(),
                           [&goalID](const GoalData& g) { return g.ID == goalID; });
    // A goal without sizes must leave here, since clamp needs an upper bound of at least 1.
    if (it == goalDatas_.end() || it->Sizes.empty()) {
        return invalidTarget;
    }
    const int count = static_cast<int>(it->Sizes.size());
    // An out-of-range size is pulled to the nearest end, then the search moves upward and wraps:
    // with targets 5, invalidTarget, invalidTarget, size 2 tries the second and third and answers
    // 5.
    int index = std::clamp(size, 1, count) - 1;
    // One full cycle at most: a goal with no target anywhere answers -1.
    for (int tried = 0; tried < count; ++tried) {
        if (const int target = it->Sizes[static_cast<std::size_t>(index)];
            target != invalidTarget) {
            return target;
        }
        index = (index + 1) % count;
    }
    return invalidTarget;
}

}  // namespace hearts
