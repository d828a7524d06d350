#pragma once
// Typed getters of remote variables. The remote configuration service is not
// connected yet, so every getter answers the caller's default.
#include <string>

#include "foundation/singleton.h"

namespace hearts {

class VariableManager : public Singleton<VariableManager> {
public:
    void Initialize() override {
        if (Initialized()) {
            return;
        }
        Singleton::Initialize();
        SetInitialized(true);
    }

    static int GetGameEndScore(int defaultValue) { return defaultValue; }
    // "Lobby_RVDiamonds": the diamonds one lobby rewarded video grants.
    static int GetLobbyRewardedVideoDiamonds(int defaultValue) { return defaultValue; }
    static int GetTutorialStartScore(int defaultValue) { return defaultValue; }
    static bool GetSFXMuteInitialSetting(bool defaultValue) { return defaultValue; }
    static bool GetMusicMuteInitialSetting(bool defaultValue) { return defaultValue; }
    static int GetAIStartingDifficultyLevel(int defaultValue) { return defaultValue; }
    static std::string GetAIDifficultyPlacementTable(std::string defaultValue) {
        return defaultValue;
    }
    static std::string GetPlayerLevelTable(std::string defaultValue) { return defaultValue; }
    static std::string GetLocationLevelTable(std::string defaultValue) { return defaultValue; }
    static std::string GetPowerupUnlockTable(std::string defaultValue) { return defaultValue; }
    static std::string GetLocationInfo(std::string defaultValue) { return defaultValue; }
    static float GetBaseXPModifier(float defaultValue) { return defaultValue; }
};

}  // namespace hearts
