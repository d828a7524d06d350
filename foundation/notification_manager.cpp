/*
 * Holds the game's notification events in one process-wide object and hands out references to
 * them. Each accessor returns the same event on every call, so code that subscribes and code that
 * raises meet without knowing each other.
 */
#include "foundation/notification_manager.h"

namespace hearts {
namespace {

// All eight are made together on the first use of any, and live until exit.
struct BusEvents {
    NotificationManager::NotificationEvent<OpenPrizeBoxEventArgs> openPrizeBox;
    // A separate event from openPrizeBox despite the same argument type: subscribing to one does
    // not subscribe to the other. The same goes for gameEnd and gameEndScoresSet.
    NotificationManager::NotificationEvent<OpenPrizeBoxEventArgs> openPrizeBoxDebug;
    NotificationManager::NotificationEvent<GameEndEventArgs> gameEnd;
    NotificationManager::NotificationEvent<RoundEndEventArgs> roundEnd;
    NotificationManager::NotificationEvent<TrickEndEventArgs> trickEnd;
    NotificationManager::NotificationEvent<GameEndEventArgs> gameEndScoresSet;
    NotificationManager::NotificationEvent<EventArgs> goalsRefreshed;
    NotificationManager::NotificationEvent<EventArgs> dailyGoalADWatched;
};

// A function-local static is built on first call, so the events are ready even when another file's
// static initialiser asks for one, and the language makes that first construction thread-safe.
BusEvents& Events() {
    static BusEvents events;
    return events;
}

}  // namespace

NotificationManager::NotificationEvent<OpenPrizeBoxEventArgs>&
NotificationManager::OpenPrizeBoxEvent() {
    return Events().openPrizeBox;
}

NotificationManager::NotificationEvent<OpenPrizeBoxEventArgs>&
NotificationManager::OpenPrizeBoxDebugEvent() {
    return Events().openPrizeBoxDebug;
}

NotificationManager::NotificationEvent<GameEndEventArgs>& NotificationManager::GameEndEvent() {
    return Events().gameEnd;
}

NotificationManager::NotificationEvent<RoundEndEventArgs>& NotificationManager::RoundEndEvent() {
    return Events().roundEnd;
}

NotificationManager::NotificationEvent<TrickEndEventArgs>& NotificationManager::TrickEndEvent() {
    return Events().trickEnd;
}

NotificationManager::NotificationEvent<GameEndEventArgs>&
NotificationManager::GameEndScoresSetEvent() {
    return Events().gameEndScoresSet;
}

NotificationManager::NotificationEvent<EventArgs>& NotificationManager::GoalsRefreshedEvent() {
    return Events().goalsRefreshed;
}

NotificationManager::NotificationEvent<EventArgs>& NotificationManager::DailyGoalADWatchedEvent() {
    return Events().dailyGoalADWatched;
}

}  // namespace hearts
