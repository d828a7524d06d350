#pragma once
// Rewarded videos by location. The ad-mediation service is not connected:
// a video ends at once, watched or not as the setting says, with the
// completion on a later frame as a real ad's would come.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/singleton.h"

namespace hearts {

enum class RewardedVideoLocation { RV_MaC_Souvenir = 0, RV_Lobby = 1, RV_GameEnd = 2 };

class AdManager : public Singleton<AdManager> {
public:
    using Completion =
        std::function<void(bool success, const std::string& message, RewardedVideoLocation location,
                           const std::string& rewardName, int rewardAmount)>;

    void Initialize() override;

    // Whether the stand-in's videos are watched to the end.
    void SetRewardedVideoSucceeds(bool succeeds) { succeeds_ = succeeds; }
    void SetFailureMessage(std::string message) { failureMessage_ = std::move(message); }

    // A stand-in video is ready whenever the manager runs; nothing caps it.
    static bool IsRewardedVideoAvailable(RewardedVideoLocation /*location*/) {
        return Instance() != nullptr && Instance()->Initialized();
    }
    static bool IsRewardedVideoCapped(RewardedVideoLocation /*location*/) { return false; }

    // Completion on the next frame; without a manager the video fails at once.
    static void ShowRewardedVideo(RewardedVideoLocation location, Completion completion);

protected:
    // Not part of the start-up order: the manager starts itself.
    void Awake() override { Initialize(); }
    void Update(float deltaTime) override;

private:
    bool succeeds_ = true;
    std::string failureMessage_ = "The video could not be shown.";
    std::vector<std::pair<RewardedVideoLocation, Completion>> pending_;
};

}  // namespace hearts
