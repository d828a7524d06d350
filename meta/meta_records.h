#pragma once
// The meta progression's title-data and user-data records as far as the back
// end loads and uses them: the power-up unlock table, the prize-box awarding
// table and counts, the login calendar's records and the goals data. Their
// screens and the rest of their behaviour are not built yet; each record
// keeps its stored members so that nothing is lost when it is uploaded.
#include <map>
#include <string>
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
    void Serialize(platform::json::Archive& ar) override { ar("rewardData", rewardData_); }

private:
    std::map<std::string, std::vector<std::string>> rewardData_;
};

class DailyLoginRewardsEarnedData : public PlayFabData {
public:
    // The stored form is the calendar's; kept whole until that record is built.
    void Serialize(platform::json::Archive& ar) override;

private:
    platform::json::Json stored_ = platform::json::Json::object();
};

class DailyGoalsData : public PlayFabData {
public:
    void Serialize(platform::json::Archive& ar) override {
        ar("goalListData", goalListData_);
        ar("grandPrizeGoalVariants", grandPrizeGoalVariants_);
        ar("dailyGoalSizesVariants", dailyGoalSizesVariants_);
        ar("dailyGoalPrizeBoxVariants", dailyGoalPrizeBoxVariants_);
    }

private:
    std::map<std::string, std::string> goalListData_;
    platform::json::Json grandPrizeGoalVariants_ = platform::json::Json::object();
    std::map<std::string, std::map<std::string, int>> dailyGoalSizesVariants_;
    std::map<std::string, std::map<std::string, std::string>> dailyGoalPrizeBoxVariants_;
};

}  // namespace hearts
