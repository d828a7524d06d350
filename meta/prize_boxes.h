#pragma once
// Opening a prize box, without its screens: the grant of the container that
// the title data names, its opening on the back end, the local mirror of the
// rewards, and the rendezvous of the box's minimum closed time with the
// answer. The box screens show what OnShowReward hands them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "meta/meta_records.h"
#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace hearts {

enum class PrizeBoxSource { Debug = 0, Login = 1, Goals = 2, SPBar = 3 };

struct OpenPrizeBoxEventArgs {
    OpenPrizeBoxEventArgs(ePrizeBoxType prizeBoxType, PrizeBoxSource source,
                          std::function<void()> onFinishedOpening,
                          std::function<void()> onOpened = nullptr)
        : PrizeBoxType(prizeBoxType),
          Source(source),
          OnFinishedOpening(std::move(onFinishedOpening)),
          OnOpened(std::move(onOpened)) {}
    ePrizeBoxType PrizeBoxType;
    PrizeBoxSource Source;
    // Run after the box has been collected, or after it failed to open.
    std::function<void()> OnFinishedOpening;
    // Run once, as soon as the back end has opened the box and its rewards
    // are credited: whatever the box pays for is settled here, so a box
    // that never opens leaves it owed.
    std::function<void()> OnOpened;
};

class PrizeBoxOpening : public platform::Component {
public:
    static constexpr const char* grantPrizeBoxAPIAction = "GrantPrizeBox: ";
    static constexpr const char* openPrizeBoxAPIAction = "OpenPrizeBox: ";

    // The lines to show once the box opens (the first one is shown).
    platform::Event<const std::vector<UIPrizeBoxReward>&> OnShowReward;
    // A request failed: the whole prize-box screen closes and the caller's
    // callback is not run.
    platform::Event<> OnPrizeBoxFailed;
    // The box was collected and closed.
    platform::Event<> OnPrizeBoxCollected;

    // Starts the minimum closed time and the grant of one box.
    void RequestPrizeBox(const OpenPrizeBoxEventArgs& args);
    // After "collect": closes the box and runs the requester's callback.
    void Collect();

    bool IsOpen() const { return args_ != nullptr; }
    bool IsShown() const { return shown_; }

    // Keeps the local inventory in step with what the back end already credited.
    static void ItemEarnedFromPrizeBox(const std::vector<UIPrizeBoxReward>& lines,
                                       const std::string& containerItemId);

private:
    void RequestPrizeBoxReward(const std::string& containerItemId);
    void OnRequestPrizeBoxRewardSuccess(const std::vector<UIPrizeBoxReward>& lines,
                                        const std::string& containerItemId);
    void GetPrizeBoxFailure();
    void Show(const std::vector<UIPrizeBoxReward>& lines);
    platform::Routine MinimumWait(float seconds);

    std::shared_ptr<OpenPrizeBoxEventArgs> args_;
    std::optional<std::vector<UIPrizeBoxReward>> serverRewardData_;
    bool finishedIdleWait_ = false;
    bool shown_ = false;
    // Answers for an earlier box are ignored once another one was requested.
    int requestNumber_ = 0;
    // Answers arriving after this object is gone find the token expired.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace hearts
