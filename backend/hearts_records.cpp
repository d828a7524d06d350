/*
 * Turns the key-to-text maps of title data and user data into typed records. Each constructor
 * hands the whole map and one key at a time to a PlayFabData template and stores the result in the
 * member named after the record's type. Title records go through GetTitleData and user records
 * through GetUserData; the two constructors share no members.
 */
#include "backend/hearts_records.h"

#include "ai/ai_data.h"
#include "ai/modifier_registry.h"
#include "backend/app_meta_data.h"
#include "meta/locations.h"
#include "meta/meta_records.h"
#include "meta/player_records.h"
#include "meta/powerup_data.h"

namespace hearts {

// The pointer is neither tested nor stored by this constructor: it goes as it is into each
// GetTitleData call, so what a null map gives is decided there.
HeartsTitleData::HeartsTitleData(const std::map<std::string, std::string>* titleData) {
    // The AI's scorers are named by "$type" and resolve only once registered.
    RegisterStrategyModifiers();
    // The hearts:: prefix is needed: inside this constructor the plain name AppMetaData finds the
    // member, not the type.
    AppMetaData =
        PlayFabData::GetTitleData<hearts::AppMetaData>(titleData, TitleDataKey_AppMeta, false);
    GoldenHandData = PlayFabData::GetTitleData<hearts::GoldenHandData>(
        titleData, TitleDataKey_GoldenHand, false);
    // The last argument is false for the two records above and true for this one and the four
    // below; keep each record's own value when moving or copying a call.
    AIData = PlayFabData::GetTitleData<hearts::AIData>(titleData, TitleDataKey_AI, true);
    PowerUpUnlockData = PlayFabData::GetTitleData<hearts::PowerUpUnlockData>(
        titleData, TitleDataKey_PowerUpUnlockTables, true);
    PrizeBoxAwardingData = PlayFabData::GetTitleData<hearts::PrizeBoxAwardingData>(
        titleData, TitleDataKey_PrizeBoxAwarding, true);
    DailyLoginRewardData = PlayFabData::GetTitleData<hearts::DailyLoginRewardData>(
        titleData, TitleDataKey_DailyLoginReward, true);
    DailyGoalsData =
        PlayFabData::GetTitleData<hearts::DailyGoalsData>(titleData, TitleDataKey_Goals, true);
}

// Unlike the title records, all seven user records pass false as the last argument.
HeartsUserData::HeartsUserData(const std::map<std::string, std::string>* userData) {
    UnlockedLocationsData = PlayFabData::GetUserData<hearts::UnlockedLocationsData>(
        userData, UserDataKey_UnlockedLocations, false);
    UserFlagsData =
        PlayFabData::GetUserData<hearts::UserFlagsData>(userData, UserDataKey_UserFlags, false);
    RecentGamesData =
        PlayFabData::GetUserData<hearts::RecentGamesData>(userData, UserDataKey_RecentGames, false);
    UserAIData = PlayFabData::GetUserData<hearts::UserAIData>(userData, UserDataKey_AI, false);
    UnlockedPowerupsData = PlayFabData::GetUserData<hearts::UnlockedPowerupsData>(
        userData, UserDataKey_UnlockedPowerups, false);
    PrizeBoxesGrantedData = PlayFabData::GetUserData<hearts::PrizeBoxesGrantedData>(
        userData, UserDataKey_PrizeBoxesGranted, false);
    DailyLoginRewardsEarnedData = PlayFabData::GetUserData<hearts::DailyLoginRewardsEarnedData>(
        userData, UserDataKey_DailyLoginRewardsEarned, false);
}

}  // namespace hearts
