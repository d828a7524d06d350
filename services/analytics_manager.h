/*
 * Declares the logging interface, almost all of it static, so game code can report an event
 * without holding the manager. The single instance is needed for what happens over time: listening
 * for A/B tests and ad impressions, and measuring how long the application was paused. Two static
 * time markers are shared with callers, who must set them before asking for the matching duration.
 */
#pragma once
// One logging operation per analytics event. Each builds the event's name
// and ordered parameters and hands them to its sinks (social app events, the
// analytics SDK, attribution rich events, back-end player events), every
// hand-over guarded: nothing a caller does can fail because of analytics.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "foundation/singleton.h"
#include "platform/engine/routine.h"
#include "services/vantree_common.h"

namespace hearts {

// The numbering differs from ItemType below, where Souvenir takes 0 and each power-up is one
// higher: GoldenHand is 0 here and 1 there. Casting between the two would report the wrong item.
enum class PowerUpType { GoldenHand = 0, Undo = 1, PointsBlocker = 2 };
// A scoped enum declared this way has int as its underlying type, so it can be passed by value and
// cast to int without its enumerators being known here.
enum class ConnectionPopupType;
class ImpressionTrackedEvent;

class AnalyticsManager : public Singleton<AnalyticsManager> {
public:
    enum class ItemType { Souvenir = 0, GoldenHand = 1, Undo = 2, PointsBlocker = 3 };
    enum class PowerUpStoreResultType { SpentCredits = 0, Dismiss = 1 };
    enum class SouvenirUnlockedType { FREE = 0, RV = 1, DIAMOND = 2 };
    // The values index a table of names in LogPrizeBoxEarned, so they must stay consecutive from 0
    // and in step with it.
    enum class PrizeBoxSource { Debug = 0, Login = 1, Goals = 2, SPBar = 3 };
    enum class TimeCollected { BeforeNewGame = 0, AfterNewGame = 1, AfterMultipleGames = 2 };

    // In seconds, that is ten minutes. The pause has to be longer than this, not equal to it, to
    // count as a new session.
    static constexpr float pauseThreshold = 600.0f;
    static constexpr float aiResultWinValue = 100.0f;
    // Tiny but above zero, so it hardly affects an average: one win and one loss average about 50.
    static constexpr float aiResultLostValue = 0.000001f;
    // The longest API call id, in bytes, that LogOfflineDialogShown sends.
    static constexpr std::size_t FacebookParameterLengthLimit = 40;

    // A reading of the unscaled clock. LogLoadLobbyToGame subtracts it but does not reset it, so
    // it has to be set again before each load; left at 0, the duration counts from the clock's
    // zero.
    static inline float TimeMarkerForLobbyToGame = 0.0f;
    // Used in the same way by LogOffline, for the moment the connection was lost.
    static inline float TimeMarkerForOffline = 0.0f;
    static bool IsDisabled() { return false; }

    void Initialize() override;

    // The sinks.
    static void LogEvent(const std::string& eventName, std::optional<float> value,
                         const vantree::Parameters& parameters);
    // Values are strings, so callers convert numbers first, as LogPowerUpUsed does with
    // std::to_string.
    static void LogAppsFlyerEvent(const std::string& eventName,
                                  const std::map<std::string, std::string>& args);
    static void LogPlaystreamEvent(const std::string& eventName,
                                   const vantree::Parameters& parameters);
    // Wrap any direct call of the sinks above in this, since they let exceptions through.
    static void SafeInvoke(const std::function<void()>& action);

    static std::string GetTrimmedString(const std::string& value, std::size_t maxLimit);
    // Twice the seconds rounded to the nearest integer (halves to even), halved.
    static float HalfSeconds(double seconds);

    // Start-up, connection, returns and A/B tests.
    static void LogBinaryLoadTimeEvent();
    static void LogLaunchError(const std::string& error);
    static void LogLaunchComplete(int retryCount);
    static void LogLoadLobbyToGame();
    static void LogOffline();
    static void LogOfflineDialogShown(ConnectionPopupType popupType, const std::string& apiCallID);
    static void LogABTestStart(const std::string& testName, const std::string& cohort);
    static void LogLoginSuccess(const std::string& playerId);

    // Tutorial games.
    static void LogFTUECharacterIntro();
    static void LogFTUELoadComplete();
    static void LogFTUETurn(int gameNumber, int roundNumber, int turnNumber);
    static void LogFTUEStartGameTwo();
    static void LogFTUEStartGameThree();
    static void LogFTUEPassingPhaseComplete(int gameNumber, int roundNumber);
    static void LogFTUERoundOverDisplay(int gameNumber, int roundNumber);
    static void LogFTUERoundOverDismiss(int gameNumber, int roundNumber);
    static void LogFTUEGameOverDisplay(int gameNumber, int playerRank, int roundNumber);
    static void LogFTUEGameOverDismiss(int gameNumber);
    static void LogFTUEMakeChoiceDisplay();
    static void LogFTUEMakeChoiceDismiss();
    static void LogFTUELevelUpComplete();

    // Games and locations.
    static void LogGameCreated(const std::string& locationID, int difficulty);
    // Difficulty comes before the SP earned here, but after it in LogGameOver and LogForfeit. All
    // are ints, so a swapped pair compiles without complaint.
    static void LogRoundOver(int points, int difficulty, int spEarned, const std::string& ghID,
                             bool pointsBlocker, int undoUsedCount);
    static void LogGameOver(int result, int spEarned, int difficulty, int rounds);
    static void LogAIResult(int difficulty, int placement);
    static void LogGameLength(float gameStartTime);
    static void LogForfeit(int placement, int spEarned, int difficulty, int rounds);
    static void LogLifecycleGameCompletion(int game, int placement);
    static void LogLifecycleLocationComplete(int locationNumber, int gamesCompleteAtLocation,
                                             int currencySpentForItemsAtLocation,
                                             int daysFromUnlockingLocation);

    // Power-ups.
    static void LogPowerUpNavStore(PowerUpType powerUpType, PowerUpStoreResultType result);
    static void LogPowerUpUsed(PowerUpType powerUpType, int remaining);
    static void LogPowerUpGHUsed(int round);
    static void LogPowerUpUndoUsed(int round);
    static void LogPowerUpPointBlockerUsed(int round);
    static void LogPowerUpGHResult(const std::string& ghType, int opponentPoints);
    // The level is sent just the first time the balance of that type is low.
    static void LogPowerUpLowBalance(PowerUpType powerUpType, int playerLevel);

    // Economy and rewards. Cost types are the souvenir cost type's values
    // (Free 0, Rewarded 1, Premium 2).
    static void LogSpentCredits(const std::string& itemID, ItemType itemType, int playerLevel,
                                int diamondsSpent);
    static void LogSpentCreditsSouvenir(int diamondsSpent);
    static void LogMetaChoice(int choiceType, const std::string& locationAnalyticsID,
                              int slotNumber);
    static void LogMetaChoiceOverall(const std::string& choiceType);
    static void LogSouvenirUnlocked(const std::string& souvenirID, int costType, int diamonds);
    static void LogSpentCreditsPowerUp(int diamondsSpent);
    static void LogXPEarned(int xpEarned, int bonusPercent);
    static void LogLevelAchieved(int level);
    static void LogPrizeBoxEarned(PrizeBoxSource source, const std::string& prizeBoxType,
                                  const std::string& containerItemId);
    static void LogItemEarned(const std::string& source, int amount, ItemType item);
    static void LogCurrencyEarned(const std::string& source, int amount,
                                  const std::string& currencyEarnedType);
    static void LogDailyLoginWeekComplete(int calendarDays);

    // Goals.
    static void LogDailyGoalCompleted(const std::string& goalAnalyticsID, int roundsStarted);
    // Both counts must come from the same day's counter, because their difference decides the
    // result.
    static void LogDailyGoalCollected(int gamesPlayedWhenCompleted, int gamesPlayedOfTheDay);
    static void LogDailyGoalEndOfDay(const std::string& goalAnalyticsID, bool completed);

    // Ads.
    static void LogAdImpressionEvent(const ImpressionTrackedEvent& e);
    static void LogVantreeAdvertistingRevenue(const ImpressionTrackedEvent& impressionData);
    static void LogAppsFlyerAdvertistingImpression(const ImpressionTrackedEvent& impressionData);
    static void LogVideoWatched(const std::string& reward);

    // Both overloads return string literals, so the pointer is not null, stays valid and must not
    // be freed.
    static const char* ToString(ItemType type);
    static const char* ToString(PowerUpType type);

protected:
    void OnApplicationPause(bool paused) override;

private:
    platform::Routine ImpressionHookRoutine();

    // The argument of the latest pause call. It starts as false, so a first call that reports "not
    // paused" logs no session.
    bool hasPaused_ = false;
    // Written at every pause or resume, not each frame. When a resume is handled it still holds
    // the time of the pause.
    float timeAtLastUpdate_ = 0.0f;
    // Keeps the A/B test listener and the three impression listeners together in the manager that
    // added them.
    platform::SubscriptionSet subscriptions_;
};

}  // namespace hearts
