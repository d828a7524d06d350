/*
 * Works out which day of the seven-day cycle the player is on from one running count of rewards
 * earned, and updates the earned record when a reward is due. The box itself is requested
 * separately through a notification, so counting and granting are two steps.
 */
#include "meta/daily_login_calendar.h"

#include "foundation/notification_manager.h"
#include "meta/meta_clock.h"
#include "meta/prize_boxes.h"

namespace hearts {

DailyLoginCalendar::Entry DailyLoginCalendar::Enter(const DailyLoginRewardData& rewardData,
                                                    DailyLoginRewardsEarnedData& earned) {
    Entry entry;
    entry.rewards = rewardData.RewardData();
    const int count = earned.NumDailyLoginRewardsEarned();
    entry.due = earned.HasDayPassedSinceEarningReward();
    const int n = count % numDays;
    for (int i = 0; i < numDays; ++i) {
        // With a count of 9, n is 2 and tiles 0 and 1 are collected. With a count of 7, n is 0: if
        // nothing is due the finished week stays fully marked, and if a reward is due a new week
        // starts blank.
        entry.alreadyCollected.push_back((n == 0 && !entry.due) || i < n);
    }
    if (!entry.due) {
        return entry;
    }
    entry.today = count % numDays;
    const auto now = MetaClock::UtcNow();
    // MaxDate means no week is being timed. Both end days count: a week begun on the 1st and
    // finished on the 9th gives 8 + 1 = 9.
    if (entry.today == numDays - 1 &&
        earned.FirstDayRewardEarnedTime() != DailyLoginRewardsEarnedData::MaxDate() &&
        earned.FirstDayRewardEarnedTime() < now) {
        // Both dates are instants, compared on the local calendar.
        entry.weekCompleteDays = static_cast<int>(
            (MetaClock::Today() - MetaClock::LocalDate(earned.FirstDayRewardEarnedTime())).count() +
            1);
        // Clears the start date so the same week is not measured twice.
        earned.SetFirstDayRewardEarnedTime(DailyLoginRewardsEarnedData::MaxDate());
    }
    if (entry.today == 0) {
        earned.SetFirstDayRewardEarnedTime(now);
    }
    earned.SetNumDailyLoginRewardsEarned(count + 1);
    return entry;
}

void DailyLoginCalendar::OpenPrizeBox(const void* sender, ePrizeBoxType type,
                                      std::function<void()> onReturn) {
    // The args live on this stack frame, so their address is valid only until this function
    // returns.
    const OpenPrizeBoxEventArgs args(type, PrizeBoxSource::Login, std::move(onReturn));
    NotificationManager::PostEventNotification(&NotificationManager::OpenPrizeBoxEvent(), sender,
                                               &args);
}

}  // namespace hearts
