/*
 * Turns things that happen in the game into named events with parameters and passes them to
 * Facebook, the analytics SDK, AppsFlyer and the back end. Most event methods build a name and a
 * parameter object and call Send, which runs LogEvent and, on request, LogPlaystreamEvent, each
 * under SafeInvoke, so an exception ends in the log and not at the caller. Initialize sets up what
 * runs by itself: the start-up time event, the A/B test listener and a routine that hooks ad
 * impressions once the ad manager exists. The optional numeric value of an event reaches Facebook
 * alone, so whatever the other sinks need must also be among the parameters.
 */
#include "services/analytics_manager.h"

#include <fmt/format.h>

#include <cmath>

#include "backend/backend_manager.h"
#include "backend/client/backend_client.h"
#include "backend/hearts_records.h"
#include "backend/playfab_bridge.h"
#include "meta/player_records.h"
#include "platform/engine/time.h"
#include "platform/io/log.h"
#include "services/ad_manager.h"
#include "services/impression_tracked_event.h"
#include "services/sdk_bridges.h"
#include "services/vantree_analytics.h"

namespace hearts {

using vantree::Json;
using vantree::Parameters;

namespace {

// Converts through the SDK's Float32 helper, so that the time parameters below all enter the JSON
// in the same way.
Json F(float value) {
    return vantree::internal::Float32(value);
}

// Gives null for a cost type outside 0 to 2; LogMetaChoice tests for that and sends the number as
// text instead, so cost type 3 is reported as "3".
const char* CostTypeName(int costType) {
    switch (costType) {
        case 0:
            return "Free";
        case 1:
            return "Rewarded";
        case 2:
            return "Premium";
        default:
            return nullptr;
    }
}

// The social and analytics pair, then optional attribution and back-end copies.
void Send(const std::string& name, std::optional<float> value, const Parameters& p,
          bool toBackend = false) {
    // The two hand-overs are guarded separately, so an exception from LogEvent does not stop the
    // back-end copy. Capturing by reference is fine because SafeInvoke runs the lambda before it
    // returns.
    AnalyticsManager::SafeInvoke([&] { AnalyticsManager::LogEvent(name, value, p); });
    if (toBackend) {
        AnalyticsManager::SafeInvoke([&] { AnalyticsManager::LogPlaystreamEvent(name, p); });
    }
}

}  // namespace

// The switch has no default, which lets a compiler warn when an enumerator is added without a
// name. The return after it covers a value cast from outside the enum.
const char* AnalyticsManager::ToString(ItemType type) {
    switch (type) {
        case ItemType::Souvenir:
            return "Souvenir";
        case ItemType::GoldenHand:
            return "GoldenHand";
        case ItemType::Undo:
            return "Undo";
        case ItemType::PointsBlocker:
            return "PointsBlocker";
    }
    return "Souvenir";
}

// Works like the overload above, but its fallback for a value outside the enum is "GoldenHand".
const char* AnalyticsManager::ToString(PowerUpType type) {
    switch (type) {
        case PowerUpType::GoldenHand:
            return "GoldenHand";
        case PowerUpType::Undo:
            return "Undo";
        case PowerUpType::PointsBlocker:
            return "PointsBlocker";
    }
    return "GoldenHand";
}

// A second call returns at the guard, so the listeners are not added twice and the load time is
// not reported again.
void AnalyticsManager::Initialize() {
    if (Initialized()) {
        return;
    }
    Singleton::Initialize();
    LogBinaryLoadTimeEvent();
    // The listener needs no SafeInvoke of its own because LogABTestStart guards its whole body.
    subscriptions_ += vantree::Analytics::onJoinedABTest().Add(
        [](const vantree::ABTestDetails& d) { LogABTestStart(d.testName, d.cohortName); });
    // The ad manager may be created later than this object, so its listeners are added by a
    // routine that can wait and does not hold up start-up.
    StartRoutine(ImpressionHookRoutine());
    SetInitialized(true);
}

// Waits until the ad manager exists, then adds three independent listeners to its impression
// event. The work is done once: after the last listener is added the routine ends.
platform::Routine AnalyticsManager::ImpressionHookRoutine() {
    platform::Log::Info("AM: Waiting for AdManager");
    // Instance() is dereferenced just below, so this wait is what keeps a null pointer from being
    // used.
    co_await platform::WaitUntil([] { return AdManager::Instance() != nullptr; });
    platform::Log::Info("AM: Adding AdManager listeners");
    auto& event = AdManager::Instance()->Events().OnImpressionTracked;
    // Each listener has its own guard because the methods they call do not catch anything
    // themselves. One that throws is logged there, and the exception does not travel back into the
    // event that raised it.
    subscriptions_ += event.Add(
        [](const ImpressionTrackedEvent& e) { SafeInvoke([&] { LogAdImpressionEvent(e); }); });
    subscriptions_ += event.Add([](const ImpressionTrackedEvent& e) {
        SafeInvoke([&] { LogVantreeAdvertistingRevenue(e); });
    });
    subscriptions_ += event.Add([](const ImpressionTrackedEvent& e) {
        SafeInvoke([&] { LogAppsFlyerAdvertistingImpression(e); });
    });
}

// Reports a resumed session when the time between a pause and the following resume is above the
// threshold. Paused at 100 and resumed at 701, the gap is 601 and a session start is logged;
// resumed at 700, the gap is exactly 600 and nothing is logged.
void AnalyticsManager::OnApplicationPause(bool paused) {
    const float now = platform::Time::GameTime();
    // hasPaused_ still holds the argument of the previous call here, so a resume that did not
    // follow a pause is ignored. Both fields must therefore be updated after this test, not before
    // it.
    if (!paused && hasPaused_ && now - timeAtLastUpdate_ > pauseThreshold) {
        SafeInvoke([] { vantree::Analytics::LogSessionStart(vantree::SessionStartType::Resume); });
    }
    hasPaused_ = paused;
    timeAtLastUpdate_ = now;
}

// Runs the action at once on the calling thread and logs whatever it throws. An empty function is
// covered too, since calling it throws std::bad_function_call. The caller is not told of a
// failure.
void AnalyticsManager::SafeInvoke(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        platform::Log::Exception(fmt::format("AnalyticsManager: {}", e.what()));
    } catch (...) {
        // Catches thrown values that do not derive from std::exception and so have no message to
        // print.
        platform::Log::Exception("AnalyticsManager: unknown exception");
    }
}

// Has no guard of its own, so callers wrap it in SafeInvoke. The order matters on failure: if the
// Facebook call throws, the analytics SDK does not get the event.
void AnalyticsManager::LogEvent(const std::string& eventName, std::optional<float> value,
                                const Parameters& parameters) {
    // The value is passed here and not to the call below. An event such as Game_Length, which has
    // a value and null parameters, therefore reaches the analytics SDK as a bare name.
    FacebookManager::LogAppEvent(eventName, value, parameters);
    vantree::Analytics::LogEvent(eventName, parameters);
}

void AnalyticsManager::LogAppsFlyerEvent(const std::string& eventName,
                                         const std::map<std::string, std::string>& args) {
    AppsFlyerManager::TrackEvent(eventName, args);
}

// Sends the event as a player event and does not wait for or use the outcome: both callbacks are
// empty, so a reply and an error are equally ignored.
void AnalyticsManager::LogPlaystreamEvent(const std::string& eventName,
                                          const Parameters& parameters) {
    platform::backend::WriteClientPlayerEventRequest request;
    request.EventName = eventName;
    // Events without parameters pass a JSON null; the request body is then an empty object
    // instead.
    request.Body = parameters.is_null() ? Json::object() : parameters;
    platform::backend::BackendClient::Current().WritePlayerEvent(
        request, [](const platform::backend::WriteEventResponse&) {},
        [](const platform::backend::PlayFabError&) {});
}

// The limit counts bytes of the string. With a limit of 40, a text of 40 bytes comes back
// unchanged and one of 41 loses its last byte.
std::string AnalyticsManager::GetTrimmedString(const std::string& value, std::size_t maxLimit) {
    return value.size() <= maxLimit ? value : value.substr(0, maxLimit);
}

// 1.3 doubles to 2.6, rounds to 3 and gives 1.5. A tie goes to the even integer in the default
// rounding mode: 1.25 doubles to 2.5, rounds to 2 and gives 1.0. The sign is dropped first, so
// -1.3 also gives 1.5.
float AnalyticsManager::HalfSeconds(double seconds) {
    return static_cast<float>(std::nearbyint(std::abs(seconds) * 2.0) / 2.0);
}

// --- Start-up, connection, returns and A/B tests ---------------------------------

void AnalyticsManager::LogBinaryLoadTimeEvent() {
    // The time is read when this runs, so the result depends on where Initialize calls it: before
    // the listeners are set up.
    Send("Log_BinaryLoad_Time_Corrected", std::nullopt,
         Parameters{{"Time", F(HalfSeconds(platform::Time::RealtimeSinceStartup()))}});
}

void AnalyticsManager::LogLaunchError(const std::string& error) {
    Send("Log_Launch_Error", std::nullopt, Parameters{{"Error", error}});
}

void AnalyticsManager::LogLaunchComplete(int retryCount) {
    // A count of zero or less is reported as "Success"; a count of 2 becomes "Retry 2".
    Send("Log_Launch_Complete", std::nullopt,
         Parameters{{"Result", retryCount <= 0 ? std::string("Success")
                                               : fmt::format("Retry {}", retryCount)},
                    {"Time", F(HalfSeconds(platform::Time::RealtimeSinceStartup()))}});
}

void AnalyticsManager::LogLoadLobbyToGame() {
    // The marker has to be set from the same unscaled clock before this call. With a marker of
    // 12.0 and a clock of 15.3 the difference is 3.3, sent as 3.5.
    Send("Log_Load_LobbyToGame", std::nullopt,
         Parameters{
             {"Time", F(HalfSeconds(platform::Time::UnscaledTime() - TimeMarkerForLobbyToGame))}});
}

void AnalyticsManager::LogOffline() {
    // Measured like the lobby load above, from its own marker, so the two durations can overlap
    // without disturbing each other.
    Send("Log_Offline", std::nullopt,
         Parameters{
             {"Duration", F(HalfSeconds(platform::Time::UnscaledTime() - TimeMarkerForOffline))}});
}

void AnalyticsManager::LogOfflineDialogShown(ConnectionPopupType popupType,
                                             const std::string& apiCallID) {
    // Indexed by the numeric value of the popup type, so the order of the names has to follow the
    // order of the enum's values.
    static constexpr const char* names[] = {"Retrying", "Failure", "Spinner"};
    const int index = static_cast<int>(popupType);
    // A value outside the table is sent as its number, so a popup type of 3 yields "3" and the
    // array is not read past its end.
    const std::string trigger = index >= 0 && index < 3 ? names[index] : std::to_string(index);
    Send("Log_Offline_DialogShown", std::nullopt,
         Parameters{{"Trigger", trigger},
                    {"Type", GetTrimmedString(apiCallID, FacebookParameterLengthLimit)}});
}

// Sends one event per test, with the test's name in the event name and the cohort as a parameter.
// Whether the player is new comes from the back-end login result, which may not be there yet when
// a test is joined.
void AnalyticsManager::LogABTestStart(const std::string& testName, const std::string& cohort) {
    SafeInvoke([&] {
        // The starting value is what gets reported when the login cannot be read, so such a player
        // counts as "NewPlayer".
        bool isNew = true;
        try {
            auto* backend = BackendManager::Instance();
            // Points at the optional login result or is null without a back end, so both cases can
            // be tested together before anything is dereferenced.
            const auto* login = backend ? &backend->PlayFab().GetLoginResult() : nullptr;
            if (login == nullptr || !login->has_value()) {
                // Thrown to reach the handler just below, which logs it and carries on. The outer
                // SafeInvoke does not see it, and the A/B event is still sent.
                throw std::runtime_error("no back-end login has completed");
            }
            isNew = (*login)->NewlyCreated;
        } catch (const std::exception& e) {
            platform::Log::Exception(fmt::format("AnalyticsManager.LogABTestStart: {}", e.what()));
        }
        // Calls LogEvent directly, not Send, because the surrounding SafeInvoke already guards it.
        LogEvent("AB_Test_" + testName, 1.0f,
                 Parameters{{"Cohort", cohort}, {"IsNew", isNew ? "NewPlayer" : "ReturnPlayer"}});
    });
}

void AnalyticsManager::LogLoginSuccess(const std::string& playerId) {
    // Sends no event: it gives the analytics SDK the player's id.
    SafeInvoke([&] { vantree::Analytics::SetPlayerId(playerId); });
}

// --- Tutorial ------------------------------------------------------------------------

void AnalyticsManager::LogFTUECharacterIntro() {
    // The nullptr becomes a JSON null, which stands for "no parameters" in this class.
    Send("FTUE_CharacterIntro", std::nullopt, nullptr);
}
void AnalyticsManager::LogFTUELoadComplete() {
    Send("FTUE_LoadComplete", std::nullopt,
         Parameters{{"Time", F(HalfSeconds(platform::Time::RealtimeSinceStartup()))}});
}
void AnalyticsManager::LogFTUETurn(int gameNumber, int roundNumber, int turnNumber) {
    // The position is part of the event name and not a parameter, so each turn is an event of its
    // own: game 1, round 2, turn 3 gives FTUE_G1_R2_T3.
    Send(fmt::format("FTUE_G{}_R{}_T{}", gameNumber, roundNumber, turnNumber), std::nullopt,
         nullptr);
}
void AnalyticsManager::LogFTUEStartGameTwo() {
    Send("FTUE_StartGame2", std::nullopt, nullptr);
}
void AnalyticsManager::LogFTUEStartGameThree() {
    Send("FTUE_StartGame3", std::nullopt, nullptr);
}
void AnalyticsManager::LogFTUEPassingPhaseComplete(int gameNumber, int roundNumber) {
    // This name has no underscore between game and round: game 1, round 2 gives
    // FTUE_G1R2_PassingPhaseComplete, while the turn and round-over names use G1_R2.
    Send(fmt::format("FTUE_G{}R{}_PassingPhaseComplete", gameNumber, roundNumber), std::nullopt,
         nullptr);
}
void AnalyticsManager::LogFTUERoundOverDisplay(int gameNumber, int roundNumber) {
    Send(fmt::format("FTUE_G{}_R{}_RoundOverDisplay", gameNumber, roundNumber), std::nullopt,
         nullptr);
}
void AnalyticsManager::LogFTUERoundOverDismiss(int gameNumber, int roundNumber) {
    Send(fmt::format("FTUE_G{}_R{}_RoundOverDismiss", gameNumber, roundNumber), std::nullopt,
         nullptr);
}
void AnalyticsManager::LogFTUEGameOverDisplay(int gameNumber, int playerRank, int roundNumber) {
    // Only the game number is in the name here; the round reached and the player's rank travel as
    // parameters.
    Send(fmt::format("FTUE_G{}_GameOver_Display", gameNumber), std::nullopt,
         Parameters{{"Result", playerRank}, {"RoundCount", roundNumber}});
}
void AnalyticsManager::LogFTUEGameOverDismiss(int gameNumber) {
    Send(fmt::format("FTUE_G{}_GameOver_Dismiss", gameNumber), std::nullopt, nullptr);
}
void AnalyticsManager::LogFTUEMakeChoiceDisplay() {
    Send("FTUE_MakeChoiceDisplay", std::nullopt, nullptr);
}
void AnalyticsManager::LogFTUEMakeChoiceDismiss() {
    Send("FTUE_MakeChoiceDismiss", std::nullopt, nullptr);
}
void AnalyticsManager::LogFTUELevelUpComplete() {
    Send("FTUE_LevelUpComplete", std::nullopt, nullptr);
}

// --- Games and locations -----------------------------------------------------------

void AnalyticsManager::LogGameCreated(const std::string& locationID, int difficulty) {
    Send("Game_GameCreated", std::nullopt,
         Parameters{{"Location", locationID}, {"Difficulty", difficulty}});
}

void AnalyticsManager::LogRoundOver(int points, int difficulty, int spEarned,
                                    const std::string& ghID, bool pointsBlocker,
                                    int undoUsedCount) {
    // The points are sent as the event's value and are not among the parameters, so the back-end
    // copy requested by the final true does not contain them.
    Send("Game_RoundOver", static_cast<float>(points),
         Parameters{{"Difficulty", difficulty},
                    {"SPEarned", spEarned},
                    {"GoldenHand", ghID.empty() ? std::string("null") : ghID},
                    {"PointsBlocker", pointsBlocker ? "TRUE" : "FALSE"},
                    {"Undo", undoUsedCount}},
         true);
}

void AnalyticsManager::LogGameOver(int result, int spEarned, int difficulty, int rounds) {
    // The result is sent twice, as the value for Facebook and as a parameter for the sinks that
    // get no value.
    Send("Game_GameOver", static_cast<float>(result),
         Parameters{{"Result", result},
                    {"SPEarned", spEarned},
                    {"Rounds", rounds},
                    {"Difficulty", difficulty}},
         true);
}

void AnalyticsManager::LogAIResult(int difficulty, int placement) {
    // A placement below 2 counts as a win and sends 100; placements from 2 upwards send the small
    // loss value.
    Send("AI_Result", placement < 2 ? aiResultWinValue : aiResultLostValue,
         Parameters{{"Difficulty", difficulty}});
}

void AnalyticsManager::LogGameLength(float gameStartTime) {
    // The start time must come from the unscaled clock too, or the difference means nothing. The
    // length is sent as the value, with no parameters.
    Send("Game_Length", HalfSeconds(platform::Time::UnscaledTime() - gameStartTime), nullptr);
}

void AnalyticsManager::LogForfeit(int placement, int spEarned, int difficulty, int rounds) {
    // Has the same parameters as Game_GameOver, with the placement at the time of the forfeit as
    // "Result", so the two events can be compared field by field.
    Send("Game_Forfeit", static_cast<float>(placement),
         Parameters{{"Result", placement},
                    {"SPEarned", spEarned},
                    {"Rounds", rounds},
                    {"Difficulty", difficulty}},
         true);
}

void AnalyticsManager::LogLifecycleGameCompletion(int game, int placement) {
    Send(fmt::format("Lifecycle_Game{}Complete", game), static_cast<float>(placement),
         Parameters{{"Result", placement}});
}

void AnalyticsManager::LogLifecycleLocationComplete(int locationNumber, int games, int spend,
                                                    int days) {
    // The location number is part of the event name, so location 3 reports as
    // Lifecycle_Location3Complete.
    Send(fmt::format("Lifecycle_Location{}Complete", locationNumber), std::nullopt,
         Parameters{{"Games", games}, {"CurrencySpend", spend}, {"Days", days}});
}

// --- Power-ups -----------------------------------------------------------------------

void AnalyticsManager::LogPowerUpNavStore(PowerUpType powerUpType, PowerUpStoreResultType result) {
    Send("PowerUp_Nav_Store", std::nullopt,
         Parameters{{"Type", ToString(powerUpType)},
                    {"Result",
                     result == PowerUpStoreResultType::SpentCredits ? "SpentCredits" : "Dismiss"}});
}

void AnalyticsManager::LogPowerUpUsed(PowerUpType powerUpType, int remaining) {
    Send("PowerUp_Used", std::nullopt, Parameters{{"Type", ToString(powerUpType)}});
    // The attribution copy has its own guard and its own parameters: the remaining count goes
    // there alone, as text, and is not in the event above.
    SafeInvoke([&] {
        LogAppsFlyerEvent("PowerUp_Used", {{"ID", ToString(powerUpType)},
                                           {"remaining_uses", std::to_string(remaining)}});
    });
}

void AnalyticsManager::LogPowerUpGHUsed(int round) {
    Send("PowerUp_GH_Used", std::nullopt, Parameters{{"Round", round}});
}
void AnalyticsManager::LogPowerUpUndoUsed(int round) {
    Send("PowerUp_Undo_Used", std::nullopt, Parameters{{"Round", round}});
}
void AnalyticsManager::LogPowerUpPointBlockerUsed(int round) {
    Send("PowerUp_PointBlocker_Used", std::nullopt, Parameters{{"Round", round}});
}
void AnalyticsManager::LogPowerUpGHResult(const std::string& ghType, int opponentPoints) {
    Send("PowerUp_GH_Result", static_cast<float>(opponentPoints), Parameters{{"Type", ghType}});
}

// Reports that the player ran short of a power-up and, the first time for each type, the player's
// level at that moment. The user flags remember which types have been reported before. A first
// time at level 7 sends "7"; later calls for that type send "NA".
void AnalyticsManager::LogPowerUpLowBalance(PowerUpType powerUpType, int playerLevel) {
    SafeInvoke([&] {
        auto* backend = BackendManager::Instance();
        auto flags = backend ? backend->UserData().UserFlagsData : nullptr;
        if (!flags) {
            // Leaves the whole lambda, so no event is sent before the flags have loaded;
            // SafeInvoke logs the message.
            throw std::runtime_error("the user flags have not loaded");
        }
        std::string firstLevel = "NA";
        // Takes the flag's present state and the setter to run if it is unset. Sharing this step
        // keeps setting the flag and recording the level together for all three types.
        auto firstTime = [&](bool had, auto set) {
            if (!had) {
                set();
                firstLevel = std::to_string(playerLevel);
            }
        };
        switch (powerUpType) {
            case PowerUpType::GoldenHand:
                firstTime(flags->HasHadGoldenHandLowBalance(),
                          [&] { flags->SetHasHadGoldenHandLowBalance(true); });
                break;
            case PowerUpType::Undo:
                firstTime(flags->HasHadUndoLowBalance(),
                          [&] { flags->SetHasHadUndoLowBalance(true); });
                break;
            case PowerUpType::PointsBlocker:
                firstTime(flags->HasHadPointsBlockerLowBalance(),
                          [&] { flags->SetHasHadPointsBlockerLowBalance(true); });
                break;
            default:
                // An unknown type changes no flag and is logged as an error, but the event below
                // is still sent, with "NA" as its level.
                platform::Log::Error(
                    fmt::format("Invalid PowerUpType {}", static_cast<int>(powerUpType)));
        }
        LogEvent("PowerUp_LowBalance", std::nullopt,
                 Parameters{{"Type", ToString(powerUpType)}, {"FirstLevel", firstLevel}});
    });
}

// --- Economy and rewards -------------------------------------------------------------

void AnalyticsManager::LogSpentCredits(const std::string& itemID, ItemType itemType,
                                       int playerLevel, int diamondsSpent) {
    // The diamonds are the event's value, while the parameters say what was bought and at which
    // level.
    Send("SpentCredits", static_cast<float>(diamondsSpent),
         Parameters{{"SKU", itemID}, {"Item", ToString(itemType)}, {"Level", playerLevel}});
}
void AnalyticsManager::LogSpentCreditsSouvenir(int diamondsSpent) {
    Send("SpentCredits_Souvenir", static_cast<float>(diamondsSpent), nullptr);
}
void AnalyticsManager::LogMetaChoice(int choiceType, const std::string& locationAnalyticsID,
                                     int slotNumber) {
    // Null for an unknown cost type, which is why it is tested before a std::string is built from
    // it.
    const char* name = CostTypeName(choiceType);
    Send(fmt::format("Meta_Choice_{}_{}", locationAnalyticsID, slotNumber), std::nullopt,
         Parameters{{"Choice", name ? std::string(name) : std::to_string(choiceType)}});
}
void AnalyticsManager::LogMetaChoiceOverall(const std::string& choiceType) {
    Send("Meta_Choice_Overall", std::nullopt, Parameters{{"Choice", choiceType}});
}
void AnalyticsManager::LogSouvenirUnlocked(const std::string& souvenirID, int costType,
                                           int diamonds) {
    // These names differ from those of CostTypeName for the same numbers: 1 is "RV" here and
    // "Rewarded" in the Meta_Choice events.
    static constexpr const char* types[] = {"FREE", "RV", "DIAMOND"};
    std::string type = "FREE";
    if (costType >= 0 && costType < 3) {
        type = types[costType];
    } else {
        // An out-of-range cost type is logged as an error and the event still goes out, keeping
        // the "FREE" set above.
        platform::Log::Error(fmt::format("Invalid SouvenirCostType {}", costType));
    }
    Send("Game_SouvenirUnlocked", std::nullopt,
         Parameters{{"ID", souvenirID}, {"Type", type}, {"Diamonds", diamonds}}, true);
}
void AnalyticsManager::LogSpentCreditsPowerUp(int diamondsSpent) {
    Send("SpentCredits_PowerUp", static_cast<float>(diamondsSpent), nullptr);
}
void AnalyticsManager::LogXPEarned(int xpEarned, int bonusPercent) {
    Send("Game_XPEarned", std::nullopt, Parameters{{"XP", xpEarned}, {"Bonus", bonusPercent}},
         true);
}
void AnalyticsManager::LogLevelAchieved(int level) {
    // The attribution event comes first under a separate guard, so if it fails Level_Achieved is
    // still sent.
    SafeInvoke([&] {
        LogAppsFlyerEvent("af_level_achieved", {{"af_level", std::to_string(level)}});
    });
    Send("Level_Achieved", std::nullopt, Parameters{{"Level", level}});
}
void AnalyticsManager::LogPrizeBoxEarned(PrizeBoxSource source, const std::string& prizeBoxType,
                                         const std::string& containerItemId) {
    // Boxes from the debug source and boxes without an item are left out of the statistics.
    if (source == PrizeBoxSource::Debug || containerItemId.empty()) {
        return;
    }
    // Indexed by the enum's value. "Debug" is not sent, because of the return above, but it must
    // stay in place to keep the other names at their indexes; a new source needs an entry here.
    static constexpr const char* sources[] = {"Debug", "Login", "Goals", "SPBar"};
    Send("Game_PrizeBoxEarned", std::nullopt,
         Parameters{{"Source", sources[static_cast<int>(source)]},
                    {"Type", prizeBoxType},
                    {"Item", containerItemId}});
}
void AnalyticsManager::LogItemEarned(const std::string& source, int amount, ItemType item) {
    // An empty source means the gain is not reported; callers can use that to grant items
    // silently.
    if (source.empty()) {
        return;
    }
    Send("Game_ItemEarned", std::nullopt,
         Parameters{{"Source", source}, {"Amount", amount}, {"Item", ToString(item)}});
}
void AnalyticsManager::LogCurrencyEarned(const std::string& source, int amount,
                                         const std::string& currencyEarnedType) {
    // Both texts are needed: if either is empty, nothing is sent.
    if (source.empty() || currencyEarnedType.empty()) {
        return;
    }
    Send("Game_CurrencyEarned", std::nullopt,
         Parameters{{"Source", source}, {"Amount", amount}, {"Type", currencyEarnedType}});
}
void AnalyticsManager::LogDailyLoginWeekComplete(int calendarDays) {
    Send("DailyLogin_WeekComplete", std::nullopt, Parameters{{"CalendarDays", calendarDays}});
}

// --- Goals ------------------------------------------------------------------------------

void AnalyticsManager::LogDailyGoalCompleted(const std::string& goalAnalyticsID,
                                             int roundsStarted) {
    // The value is the number of rounds started, and the goal is named in the parameters.
    Send("DailyGoal_Completed", static_cast<float>(roundsStarted),
         Parameters{{"GoalID", goalAnalyticsID}});
}
void AnalyticsManager::LogDailyGoalCollected(int gamesPlayedWhenCompleted,
                                             int gamesPlayedOfTheDay) {
    // Collected in the game that completed it, after the next one, or later.
    const int after = gamesPlayedOfTheDay - gamesPlayedWhenCompleted;
    // With a goal completed at 5 games played, collecting it at 5 gives "BeforeNewGame", at 6
    // "AfterNewGame" and at 8 "AfterMultipleGames". A negative difference counts as
    // "BeforeNewGame".
    const char* when = after <= 0   ? "BeforeNewGame"
                       : after == 1 ? "AfterNewGame"
                                    : "AfterMultipleGames";
    Send("DailyGoal_Collected", std::nullopt, Parameters{{"TimeCollected", when}});
}
void AnalyticsManager::LogDailyGoalEndOfDay(const std::string& goalAnalyticsID, bool completed) {
    Send("DailyGoal_Completed", completed ? 100.0f : 0.0f, Parameters{{"GoalID", goalAnalyticsID}});
}

// --- Ads --------------------------------------------------------------------------------

void AnalyticsManager::LogAdImpressionEvent(const ImpressionTrackedEvent& e) {
    // For the precision "undisclosed" the network's name is appended, so such impressions can be
    // told apart by network. Other precisions, such as "publisher_defined", are sent as they are.
    const std::string result = e.Precision() == "undisclosed"
                                   ? fmt::format("{}_{}", e.Precision(), e.Network())
                                   : e.Precision();
    LogEvent("Mon_ILRD_Precision", 1.0f, Parameters{{"Result", result}});
}

void AnalyticsManager::LogVantreeAdvertistingRevenue(const ImpressionTrackedEvent& impressionData) {
    using vantree::RevenueEventType;
    // The first matching test decides, and an impression that matches none becomes Unknown.
    const RevenueEventType type = impressionData.IsBanner()         ? RevenueEventType::Banner
                                  : impressionData.IsInterstitial() ? RevenueEventType::Interstitial
                                  : impressionData.IsRewardedVideo()
                                      ? RevenueEventType::RewardedVideo
                                      : RevenueEventType::Unknown;
    vantree::Analytics::LogRevenueEvent(type, impressionData.Currency(),
                                        static_cast<float>(impressionData.Revenue()));
    // The revenue has already been logged by now, so an unknown ad type is still counted; the
    // warning keeps the raw data for tracing where it came from.
    if (type == RevenueEventType::Unknown) {
        platform::Log::Warning(
            fmt::format("Unexpected ad attribution data: {}", impressionData.RawData()));
    }
}

void AnalyticsManager::LogAppsFlyerAdvertistingImpression(
    const ImpressionTrackedEvent& impressionData) {
    // Every value is text because the rich event takes a map of strings. The zero revenue is a
    // placeholder, replaced below.
    std::map<std::string, std::string> args{
        {"af_currency", "USD"}, {"af_revenue", "0"}, {"af_quantity", "1"}};
    // An impression of no known type is reported under the interstitial name.
    const std::string name = impressionData.IsBanner()          ? "ad_banner"
                             : impressionData.IsInterstitial()  ? "ad_interstitial"
                             : impressionData.IsRewardedVideo() ? "ad_rewardedVideo"
                                                                : "ad_interstitial";
    // Formatted with two decimals, so a revenue of 1.239 is sent as 1.24.
    args["af_revenue"] = fmt::format("{:.2f}", static_cast<float>(impressionData.Revenue()));
    // This JSON copy serves the log line alone; what is sent is the string map.
    Json map = Json::object();
    for (const auto& k : {"af_currency", "af_revenue", "af_quantity"}) {
        map[k] = args[k];
    }
    platform::Log::Info(
        fmt::format("AnalyticsManager:ImpressionTrackedNotification {}: {}", name, map.dump()));
    // Goes straight to the attribution SDK and not through LogAppsFlyerEvent, so a change to that
    // sink does not affect ad impressions.
    AttributionSdk::TrackRichEvent(name, args);
}

void AnalyticsManager::LogVideoWatched(const std::string& reward) {
    Send("VideoWatched", std::nullopt, Parameters{{"Reward", reward}});
}

}  // namespace hearts
