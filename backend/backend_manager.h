#pragma once
// The back end: the player's records and the hub of back-end events. The
// hosted service is not connected yet; the records are read from the packaged
// title data, and readiness is immediate.
#include <memory>
#include <string>

#include "foundation/singleton.h"
#include "platform/event.h"

namespace hearts {

class AIData;
class UserAIData;
class GoldenHandData;
class UserFlagsData;
class UnlockedPowerupsData;

class BackendEvents {
public:
    platform::Event<int, int, int>
        OnLocationXPChanged;  // currentXP, changedAmount, requiredXPToNextLevel
    platform::Event<const std::string&, int, int>
        OnInventoryUpdated;  // item id, change, current count
    platform::Event<> OnRefreshBackendData;
};

struct HeartsTitleData {
    std::shared_ptr<hearts::AIData> AIData;
    std::shared_ptr<hearts::GoldenHandData> GoldenHandData;
};

struct HeartsUserData {
    std::shared_ptr<hearts::UserAIData> UserAIData;
    std::shared_ptr<hearts::UserFlagsData> UserFlagsData;
    std::shared_ptr<hearts::UnlockedPowerupsData> UnlockedPowerupsData;
};

class BackendManager : public Singleton<BackendManager> {
public:
    void Initialize() override;

    BackendEvents& Events() { return events_; }
    HeartsTitleData& TitleData() { return titleData_; }
    HeartsUserData& UserData() { return userData_; }
    bool FirstTimeInLobby() const { return firstTimeInLobby_; }
    void SetFirstTimeInLobby(bool v) { firstTimeInLobby_ = v; }

private:
    BackendEvents events_;
    HeartsTitleData titleData_;
    HeartsUserData userData_;
    bool firstTimeInLobby_ = false;
};

}  // namespace hearts
