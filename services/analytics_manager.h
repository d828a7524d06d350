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
};

}  // namespace hearts
