#pragma once
// The meta progression's title-data and user-data records as far as the back
// end loads and uses them: the power-up unlock table, the prize-box awarding
// table and counts, the login calendar's records and the goals data. Their
// screens and the rest of their behaviour are not built yet; each record
// keeps its stored members so that nothing is lost when it is uploaded.
#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/playfab_data.h"
#include "platform/io/json.h"

namespace hearts {

enum class ePrizeBoxType {
    Rarity_01 = 0,
    Rarity_02 = 1,
    Rarity_03 = 2,
    Rarity_04 = 3,
    Rarity_05 = 4
};
// The member name, the key in title data, user data and request names.
std::string ToString(ePrizeBoxType type);
// Nothing for a text that is not a member name.
std::optional<ePrizeBoxType> ParsePrizeBoxType(std::string_view name);

// One reward line of an opened box.
struct UIPrizeBoxReward {
    std::string ItemId;
    std::string DisplayName;
    int Amount = 0;
    bool operator==(const UIPrizeBoxReward&) const = default;
};

class PowerUpItemData : public PlayFabData {
public:
    std::string ID;
    int UnlockLevel = 0;
    int InitialCount = 0;
    void Serialize(platform::json::Archive& ar) override {
        ar("ID", ID);
        ar("UnlockLevel", UnlockLevel);
        ar("InitialCount", InitialCount);
    }
};

class PowerUpUnlockData : public PlayFabData {
public:
    static constexpr const char* PowerUpItemDataID = "PowerUpItemData";

    void Serialize(platform::json::Archive& ar) override { ar("PowerUpItemData", rows_); }
    // The rows of the variant that the remote variable names.
    const std::vector<PowerUpItemData>& GetAllPowerUpItemDatas() const;
    // Throws unless exactly one row has the id.
    const PowerUpItemData& GetPowerUpItemData(const std::string& powerupID) const;

private:
    std::map<std::string, std::vector<PowerUpItemData>> rows_;
};

struct PrizeBoxTypeAwardingData {
    std::string defaultContainerItemId;
    std::map<int, std::string> customDropsContainerIds;
    float minimumClosedIdleTime = 0.0f;
    void Serialize(platform::json::Archive& ar) {
        ar("defaultContainerItemId", defaultContainerItemId);
        ar("customDropsContainerIds", customDropsContainerIds);
        ar("minimumClosedIdleTime", minimumClosedIdleTime);
    }
};

class PrizeBoxAwardingData : public PlayFabData {
public:
    static constexpr const char* PrizeBoxAwardingDataID = "awardingData";

    // The container for the next box of the type; empty when the type has no entry.
    std::string GetPrizeBoxItemIdToGrant(ePrizeBoxType type, int numPrizeBoxesUnlocked) const;
    float GetMinimumClosedIdleTime(ePrizeBoxType type) const;
    void Serialize(platform::json::Archive& ar) override { ar("awardingData", awardingData_); }
    const std::map<std::string, std::map<std::string, PrizeBoxTypeAwardingData>>& AwardingData()
        const {
        return awardingData_;
    }

private:
    std::map<std::string, std::map<std::string, PrizeBoxTypeAwardingData>> awardingData_;
};

class PrizeBoxesGrantedData : public PlayFabData {
public:
    static constexpr const char* PrizeBoxesGrantedUploadID = "PrizeBoxesGranted";

    int GetNumPrizeBoxesGranted(ePrizeBoxType type) const;
    void IncrementNumPrizeBoxesGranted(ePrizeBoxType type);
    void Serialize(platform::json::Archive& ar) override {
        ar("prizeBoxesGranted", prizeBoxesGranted_);
    }

private:
    std::map<std::string, int> prizeBoxesGranted_;
};

class DailyLoginRewardData : public PlayFabData {
public:
    static constexpr const char* DailyLoginRewardDataID = "rewardData";

    void Serialize(platform::json::Archive& ar) override { ar("rewardData", rewardData_); }
    // The week's box types, first day first; throws for a name that is not a box type.
    std::vector<ePrizeBoxType> RewardData() const;

private:
    std::map<std::string, std::vector<std::string>> rewardData_;
};

// The login calendar's progress. Times are UTC instants; the calendar
// compares their local dates.
class DailyLoginRewardsEarnedData : public PlayFabData {
public:
    static constexpr const char* DailyLoginRewardsEarnedUploadID = "DailyLoginRewardsEarned";
    using TimePoint = std::chrono::system_clock::time_point;
    static constexpr TimePoint MinDate() { return TimePoint::min(); }
    static constexpr TimePoint MaxDate() { return TimePoint::max(); }

    void Serialize(platform::json::Archive& ar) override;

    // The local date of the last reward is before today's local date.
    bool HasDayPassedSinceEarningReward() const;
    int NumDailyLoginRewardsEarned() const { return numDailyLoginRewardsEarned_; }
    // Also stamps the last reward time with now.
    void SetNumDailyLoginRewardsEarned(int count);
    TimePoint FirstDayRewardEarnedTime() const { return firstDayRewardEarnedTime_; }
    void SetFirstDayRewardEarnedTime(TimePoint time);
    TimePoint LastRewardEarnedTime() const { return lastRewardEarnedTime_; }
    void SetLastRewardEarnedTime(TimePoint time);

private:
    TimePoint lastRewardEarnedTime_ = MinDate();
    TimePoint firstDayRewardEarnedTime_ = MaxDate();
    int numDailyLoginRewardsEarned_ = 0;
};

// One goal of the pool: its weight and its target at each size number.
struct GoalData {
    std::string ID;
    int Weight = 0;
    std::vector<int> Sizes;
};

struct GrandPrizeGoalVariant {
    int Target = 0;
    bool Resets = false;
    void Serialize(platform::json::Archive& ar) {
        ar("Target", Target);
        ar("Resets", Resets);
    }
};

// Title data "GoalsData_1.0": the goal pool, sizes, prize boxes and the
// grand prize.
class DailyGoalsData : public PlayFabData {
public:
    static constexpr int startRow = 4;
    static constexpr int sizeStartCol = 4;
    static constexpr int weightCol = 2;
    static constexpr int idCol = 0;
    static constexpr int invalidTarget = -1;
    static constexpr const char* goalListDataKey = "GoalListData";
    static constexpr const char* grandPrizeGoalVariantsKey = "GrandPrizeGoalVariants";
    static constexpr const char* dailyGoalsVariantsKey = "DailyGoalSizesVariants";
    static constexpr const char* dailyGoalPrizeBoxVariantsKey = "DailyGoalPrizeBoxVariants";

    void Serialize(platform::json::Archive& ar) override {
        ar("goalListData", goalListData_);
        ar("grandPrizeGoalVariants", grandPrizeGoalVariants_);
        ar("dailyGoalSizesVariants", dailyGoalSizesVariants_);
        ar("dailyGoalPrizeBoxVariants", dailyGoalPrizeBoxVariants_);
    }
    void Initialize(bool newData) override;

    int GrandPrizeGoalTarget() const { return grandPrizeGoalTarget_; }
    bool GrandPrizeGoalShouldReset() const { return grandPrizeGoalShouldReset_; }
    const std::map<std::string, int>& DailyGoalSizes() const { return dailyGoalSizes_; }
    const std::map<std::string, ePrizeBoxType>& DailyGoalPrizeBoxes() const {
        return dailyGoalPrizeBoxes_;
    }
    const std::vector<GoalData>& Goals() const { return goalDatas_; }
    const std::vector<GoalData>* GoalsOfSize(int size) const;

    // An empty id with target -1 when no goal of the size is left.
    std::pair<std::string, int> GetWeightedRandomGoal(
        int size, const std::vector<std::string>& idsToAvoid) const;
    static int CalculateTotalWeight(const std::vector<const GoalData*>& goals);
    // The target at the size, else at the next sizes round the cycle; -1
    // when the goal has none at any size or is not in the pool.
    int Debug_GetGoalTargetForSize(const std::string& goalID, int size) const;

    // Set-ups in code (tests): the record as the loader would build it.
    void SetVariants(std::map<std::string, std::string> goalListData,
                     std::map<std::string, GrandPrizeGoalVariant> grandPrize,
                     std::map<std::string, std::map<std::string, int>> sizes,
                     std::map<std::string, std::map<std::string, std::string>> prizeBoxes) {
        goalListData_ = std::move(goalListData);
        grandPrizeGoalVariants_ = std::move(grandPrize);
        dailyGoalSizesVariants_ = std::move(sizes);
        dailyGoalPrizeBoxVariants_ = std::move(prizeBoxes);
    }

private:
    std::map<std::string, std::string> goalListData_;
    std::map<std::string, GrandPrizeGoalVariant> grandPrizeGoalVariants_;
    std::map<std::string, std::map<std::string, int>> dailyGoalSizesVariants_;
    std::map<std::string, std::map<std::string, std::string>> dailyGoalPrizeBoxVariants_;

    int grandPrizeGoalTarget_ = 0;
    bool grandPrizeGoalShouldReset_ = false;
    std::map<std::string, int> dailyGoalSizes_;
    std::map<std::string, ePrizeBoxType> dailyGoalPrizeBoxes_;
    std::vector<GoalData> goalDatas_;
    std::map<int, std::vector<GoalData>> goalDatasOfSizes_;
};

}  // namespace hearts

template <>
struct platform::json::EnumNames<hearts::ePrizeBoxType> {
    static constexpr bool enabled = true;
    static constexpr std::array<std::pair<hearts::ePrizeBoxType, std::string_view>, 5> Names() {
        using P = hearts::ePrizeBoxType;
        return {{{P::Rarity_01, "Rarity_01"},
                 {P::Rarity_02, "Rarity_02"},
                 {P::Rarity_03, "Rarity_03"},
                 {P::Rarity_04, "Rarity_04"},
                 {P::Rarity_05, "Rarity_05"}}};
    }
};
