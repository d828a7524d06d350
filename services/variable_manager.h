#pragma once
// Typed getters of the remote variables. Each asks the analytics SDK's store
// at the moment of the call and answers the caller's default when the store
// has no value of that type; nothing is cached here.
#include <string>

#include "foundation/singleton.h"
#include "platform/core/event.h"
#include "platform/engine/routine.h"

namespace hearts {

class VariableManager : public Singleton<VariableManager> {
public:
    static constexpr const char* GameEndScoreKey = "Game_EndScore";
    static constexpr const char* TutorialStartScoreKey = "Tutorial_StartScore";
    static constexpr const char* BaseXPModifierKey = "Progression_BaseXPModifier";
    static constexpr const char* PlayerLevelTableKey = "Progression_PlayerLevelTable";
    static constexpr const char* LocationLevelTableKey = "Progression_LocationLevelTable";
    static constexpr const char* PowerupUnlockTableKey = "Progression_PowerupUnlockTable";
    static constexpr const char* LocationInfoKey = "Progression_LocationInfo";
    static constexpr const char* SFXMuteInitialSettingKey = "Audio_SFXMuteInitialSetting";
    static constexpr const char* MusicMuteInitialSettingKey = "Audio_MusicMuteInitialSetting";
    static constexpr const char* AIStartingDifficultyLevelKey = "AI_StartingDifficultyLevel";
    static constexpr const char* AIDifficultyPlacementTableKey = "AI_DifficultyPlacementTable";
    static constexpr const char* GrandPrizeGoalKey = "Goal_GrandPrizeGoal";
    static constexpr const char* DailyGoalSizesKey = "Goal_DailyGoalSizes";
    // The diamonds one lobby rewarded video grants.
    static constexpr const char* LobbyRewardedVideoDiamondsKey = "Lobby_RVDiamonds";

    // Ready when the analytics service has answered the registration, or
    // when it never will in this run (no SDK, no app id, an error that is not
    // retried): start-up then goes on with the stored or default values.
    void Initialize() override;
    void OnAnalyticsInitialized();

    // How long start-up waits for a registration that keeps failing before
    // it goes on; the registration keeps trying and its answer still lands.
    static inline double FallbackSeconds = 10.0;

    static int GetGameEndScore(int defaultValue);
    static int GetTutorialStartScore(int defaultValue);
    static float GetBaseXPModifier(float defaultValue);
    static std::string GetPlayerLevelTable(std::string defaultValue);
    static std::string GetLocationLevelTable(std::string defaultValue);
    static std::string GetPowerupUnlockTable(std::string defaultValue);
    static std::string GetLocationInfo(std::string defaultValue);
    static bool GetSFXMuteInitialSetting(bool defaultValue);
    static bool GetMusicMuteInitialSetting(bool defaultValue);
    static int GetAIStartingDifficultyLevel(int defaultValue);
    static std::string GetAIDifficultyPlacementTable(std::string defaultValue);
    static std::string GetGrandPrizeGoal(std::string defaultValue);
    static std::string GetDailyGoalSizes(std::string defaultValue);
    static int GetLobbyRewardedVideoDiamonds(int defaultValue);

private:
    void OnAnalyticsGaveUp();
    platform::Routine FallbackRoutine();

    platform::SubscriptionSet subscriptions_;
};

}  // namespace hearts
