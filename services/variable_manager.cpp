/*
 * Marks the remote variables ready for start-up and reads them by key from the analytics store.
 * Initialize subscribes to both outcomes of the analytics registration and starts a timed
 * fallback; whichever comes first sets the initialized flag. The getters do not look at that flag:
 * they hand the key and the caller's default straight to Analytics, so a value read early may
 * differ from one read after the answer has arrived.
 */
#include "services/variable_manager.h"

#include "platform/io/log.h"
#include "services/vantree_analytics.h"

namespace hearts {

using vantree::Analytics;

void VariableManager::Initialize() {
    if (Initialized()) {
        return;
    }
    Singleton::Initialize();
    // A repeated call made before the manager is ready gets this far again, so the handlers are
    // added only while the set is empty; otherwise one event would run them twice.
    if (subscriptions_.Size() == 0) {
        subscriptions_ += Analytics::onInitializationComplete().Add(
            this, &VariableManager::OnAnalyticsInitialized);
        subscriptions_ +=
            Analytics::onInitializationGaveUp().Add(this, &VariableManager::OnAnalyticsGaveUp);
    }
    // Catches a give-up that came before the subscriptions above and so would not be heard through
    // them.
    if (Analytics::sharedManager() == nullptr || Analytics::GaveUp()) {
        OnAnalyticsGaveUp();
        return;
    }
    StartRoutine(FallbackRoutine());
}

platform::Routine VariableManager::FallbackRoutine() {
    vantree::internal::WaitForSeconds wait(FallbackSeconds);
    // The lambda refers to wait, which stays alive in the coroutine's frame while it is suspended.
    // If readiness ended the wait rather than the time limit, OnAnalyticsGaveUp returns without a
    // warning.
    co_await platform::WaitWhile([this, &wait] { return !Initialized() && wait.KeepWaiting(); });
    OnAnalyticsGaveUp();
}

void VariableManager::OnAnalyticsInitialized() {
    SetInitialized(true);
}

void VariableManager::OnAnalyticsGaveUp() {
    if (Initialized()) {
        return;
    }
    platform::Log::Warning(
        "VariableManager: the analytics service will not answer; using stored or default "
        "variables");
    SetInitialized(true);
}

int VariableManager::GetGameEndScore(int d) {
    return Analytics::GetVariable(GameEndScoreKey, d);
}
int VariableManager::GetLobbyRewardedVideoDiamonds(int d) {
    return Analytics::GetVariable(LobbyRewardedVideoDiamondsKey, d);
}
int VariableManager::GetTutorialStartScore(int d) {
    return Analytics::GetVariable(TutorialStartScoreKey, d);
}
float VariableManager::GetBaseXPModifier(float d) {
    return Analytics::GetVariable(BaseXPModifierKey, d);
}
std::string VariableManager::GetPlayerLevelTable(std::string d) {
    return Analytics::GetVariable(PlayerLevelTableKey, d);
}
std::string VariableManager::GetLocationLevelTable(std::string d) {
    return Analytics::GetVariable(LocationLevelTableKey, d);
}
std::string VariableManager::GetPowerupUnlockTable(std::string d) {
    return Analytics::GetVariable(PowerupUnlockTableKey, d);
}
std::string VariableManager::GetLocationInfo(std::string d) {
    return Analytics::GetVariable(LocationInfoKey, d);
}
bool VariableManager::GetSFXMuteInitialSetting(bool d) {
    return Analytics::GetVariable(SFXMuteInitialSettingKey, d);
}
bool VariableManager::GetMusicMuteInitialSetting(bool d) {
    return Analytics::GetVariable(MusicMuteInitialSettingKey, d);
}
int VariableManager::GetAIStartingDifficultyLevel(int d) {
    return Analytics::GetVariable(AIStartingDifficultyLevelKey, d);
}
std::string VariableManager::GetAIDifficultyPlacementTable(std::string d) {
    return Analytics::GetVariable(AIDifficultyPlacementTableKey, d);
}
std::string VariableManager::GetGrandPrizeGoal(std::string d) {
    return Analytics::GetVariable(GrandPrizeGoalKey, d);
}
std::string VariableManager::GetDailyGoalSizes(std::string d) {
    return Analytics::GetVariable(DailyGoalSizesKey, d);
}

}  // namespace hearts
