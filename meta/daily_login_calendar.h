#pragma once
// The seven-day login calendar, without its screen: what each day tile
// shows and, when a reward is due, the day's bookkeeping and its prize box.
#include <functional>
#include <vector>

#include "meta/meta_records.h"

namespace hearts {

class DailyLoginCalendar {
public:
    static constexpr int numDays = 7;

    struct Entry {
        // Per day tile: shown as collected, or with its box.
        std::vector<bool> alreadyCollected;
        std::vector<ePrizeBoxType> rewards;
        bool due = false;
        // The day collected by this entry (0 to 6) when due, else -1.
        int today = -1;
        // Days the week took, when this entry completed a week; else 0.
        int weekCompleteDays = 0;
    };

    // Entering the calendar: marks the days and, when a reward is due,
    // counts it at once (before its box is granted).
    static Entry Enter(const DailyLoginRewardData& rewardData, DailyLoginRewardsEarnedData& earned);

    // Posts the day's box on the bus; the prize-box flow opens it and then
    // runs onReturn.
    static void OpenPrizeBox(const void* sender, ePrizeBoxType type,
                             std::function<void()> onReturn);
};

}  // namespace hearts
