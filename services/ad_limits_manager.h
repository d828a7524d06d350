#pragma once
// Whether an interstitial may be shown now: never to paying players, never
// at player level 1, otherwise after a cooldown since the last display that
// shrinks with the level. The last display and the player's segment are kept
// in one preference, so the cap holds across runs.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "services/vantree_common.h"

namespace hearts {

class AdManager;
enum class InterstitialPlacement;

struct PlayerSegmentData {
    int level = 1;
    bool isPaying = false;
    std::chrono::system_clock::time_point userCreationDate = vantree::internal::UtcClock::Now();
    double iapt = 0.0;
    std::optional<std::string> segmentName;

    vantree::Json ToJson() const;
    static PlayerSegmentData FromJson(const vantree::Json& j);
};

class AdLimitsManager {
public:
    static constexpr const char* LimitStoreKey = "vt.adm.lsk";

    struct LimitStore {
        // None until the first display (stored as year 1).
        std::optional<std::chrono::system_clock::time_point> lastInterstitialDisplayDate;
        PlayerSegmentData playerSegmentData;
        vantree::Json ToJson() const;
        static LimitStore FromJson(const vantree::Json& j);
    };

    explicit AdLimitsManager(AdManager& adManager);

    bool IsInterstitialCapped(InterstitialPlacement placement);
    int GetCooldownForLevel();
    void SetPlayerSegmentData(const PlayerSegmentData& data);
    void Handle_OnInterstitialDisplayed();
    void Save();
    const LimitStore& limitStore();

    // ISO 8601 with seven fraction digits and "Z"; year 1 for none.
    static std::string FormatDate(std::optional<std::chrono::system_clock::time_point> t);
    static std::optional<std::chrono::system_clock::time_point> ParseDate(const std::string& text);

private:
    LimitStore& Store();

    AdManager& adManager_;
    std::vector<int> cooldownTimers_{0, 360, 360, 300, 300, 300, 300, 240};
    std::optional<LimitStore> limitStore_;
    platform::Subscription displayed_;
};

}  // namespace hearts
