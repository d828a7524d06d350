/*
 * Holds the records in two groups, those of the title and those of the user, each with the keys
 * its records are stored under. A group is either default-constructed, with every pointer null, or
 * built in one go from a map of key to text. The record types are only declared here, so including
 * this header does not bring in their definitions.
 */
#pragma once
// The fourteen back-end records, built from the login answer once per run.
#include <map>
#include <memory>
#include <string>

namespace hearts {

// Declarations are enough because a shared_ptr may be declared, copied and destroyed while its
// type is incomplete. Code that looks inside a record must include the header that defines it.
class AppMetaData;
class AIData;
class GoldenHandData;
class PowerUpUnlockData;
class PrizeBoxAwardingData;
class DailyLoginRewardData;
class DailyGoalsData;
class UnlockedLocationsData;
class UserFlagsData;
class RecentGamesData;
class UserAIData;
class UnlockedPowerupsData;
class PrizeBoxesGrantedData;
class DailyLoginRewardsEarnedData;

struct HeartsTitleData {
    // These texts are looked up as they stand, so a suffix such as "_1.0" is part of the key and
    // changing it reads a different entry.
    static constexpr const char* TitleDataKey_AppMeta = "AppMeta_1.0";
    static constexpr const char* TitleDataKey_GoldenHand = "GoldenHand";
    static constexpr const char* TitleDataKey_AI = "AIData_1.0";
    static constexpr const char* TitleDataKey_PowerUpUnlockTables = "PowerUpUnlockData";
    static constexpr const char* TitleDataKey_PrizeBoxAwarding = "PrizeBoxAwardingData";
    static constexpr const char* TitleDataKey_DailyLoginReward = "DailyLoginRewardData";
    static constexpr const char* TitleDataKey_Goals = "GoalsData_1.0";

    // Empty until the login answer arrives.
    HeartsTitleData() = default;
    explicit HeartsTitleData(const std::map<std::string, std::string>* titleData);

    // The member has the same name as its type, so the type is written with hearts::, here and
    // wherever it is meant inside this struct. Copying the struct shares the records instead of
    // duplicating them.
    std::shared_ptr<hearts::AppMetaData> AppMetaData;
    std::shared_ptr<hearts::GoldenHandData> GoldenHandData;
    std::shared_ptr<hearts::AIData> AIData;
    std::shared_ptr<hearts::PowerUpUnlockData> PowerUpUnlockData;
    std::shared_ptr<hearts::PrizeBoxAwardingData> PrizeBoxAwardingData;
    std::shared_ptr<hearts::DailyLoginRewardData> DailyLoginRewardData;
    std::shared_ptr<hearts::DailyGoalsData> DailyGoalsData;
};

struct HeartsUserData {
    static constexpr const char* UserDataKey_UnlockedLocations = "UnlockedLocations";
    static constexpr const char* UserDataKey_UserFlags = "UserFlags";
    static constexpr const char* UserDataKey_RecentGames = "RecentGames";
    // The constant's name ends like the title's AI key, but the two differ: "UserAIData" here,
    // "AIData_1.0" there.
    static constexpr const char* UserDataKey_AI = "UserAIData";
    static constexpr const char* UserDataKey_UnlockedPowerups = "UnlockedPowerups";
    static constexpr const char* UserDataKey_PrizeBoxesGranted = "PrizeBoxesGranted";
    static constexpr const char* UserDataKey_DailyLoginRewardsEarned = "DailyLoginRewardsEarned";

    // Leaves every record null, so a reader must test a pointer before using it.
    HeartsUserData() = default;
    // Each record's text value by key.
    explicit HeartsUserData(const std::map<std::string, std::string>* userData);

    std::shared_ptr<hearts::UnlockedLocationsData> UnlockedLocationsData;
    std::shared_ptr<hearts::UserFlagsData> UserFlagsData;
    std::shared_ptr<hearts::RecentGamesData> RecentGamesData;
    std::shared_ptr<hearts::UserAIData> UserAIData;
    std::shared_ptr<hearts::UnlockedPowerupsData> UnlockedPowerupsData;
    std::shared_ptr<hearts::PrizeBoxesGrantedData> PrizeBoxesGrantedData;
    std::shared_ptr<hearts::DailyLoginRewardsEarnedData> DailyLoginRewardsEarnedData;
};

}  // namespace hearts
