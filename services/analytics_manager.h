#pragma once
// One logging operation per analytics event. The analytics service is not
// connected yet, so every operation does nothing.
#include <string>

#include "foundation/singleton.h"

namespace hearts {

enum class PowerUpType { GoldenHand = 0, Undo = 1, PointsBlocker = 2 };

class AnalyticsManager : public Singleton<AnalyticsManager> {
public:
    void Initialize() override {
        if (Initialized()) {
            return;
        }
        Singleton::Initialize();
        SetInitialized(true);
    }

    static void LogGameCreated(const std::string&, int) {}
    static void LogLoadLobbyToGame() {}
    static void LogGameLength(float) {}
    static void LogGameOver(int, int, int, int) {}
    static void LogForfeit(int, int, int, int) {}
    static void LogAIResult(int, int) {}
    static void LogRoundOver(int, int, int, const std::string&, bool, int) {}
    static void LogPowerUpUsed(PowerUpType, int) {}
    static void LogPowerUpGHUsed(int) {}
    static void LogPowerUpUndoUsed(int) {}
    static void LogPowerUpPointBlockerUsed(int) {}
    static void LogPowerUpGHResult(const std::string&, int) {}
    static void LogFTUETurn(int, int, int) {}
    static void LogFTUEPassingPhaseComplete(int, int) {}
    static void LogFTUERoundOverDisplay(int, int) {}
    static void LogFTUERoundOverDismiss(int, int) {}
    static void LogFTUEGameOverDisplay(int, int, int) {}
    static void LogFTUEGameOverDismiss(int) {}

    enum class ItemType { Souvenir = 0, PowerUp = 1 };
    // Back end and progression.
    static void LogOffline() {}
    static void LogLaunchComplete(int) {}
    static void LogOfflineDialogShown(int /*popupType*/, const std::string&) {}
    static inline float TimeMarkerForLobbyToGame = 0.0f;
    static inline float TimeMarkerForOffline = 0.0f;
    static void LogLaunchError(const std::string&) {}
    static void LogLoginSuccess(const std::string&) {}
    static void LogPowerUpLowBalance(PowerUpType, int) {}
    static void LogSpentCredits(const std::string&, ItemType, int, int) {}
    static void LogSpentCreditsSouvenir(int) {}
    static void LogMetaChoice(int, const std::string&, int) {}
    static void LogMetaChoiceOverall(const std::string&) {}
    static void LogSouvenirUnlocked(const std::string&, int, int) {}
    static void LogXPEarned(int, int) {}
    static void LogFTUELevelUpComplete() {}
    static void LogLevelAchieved(int) {}
    static void LogFTUEStartGameTwo() {}
    static void LogFTUEStartGameThree() {}
};

}  // namespace hearts
