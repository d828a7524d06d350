#pragma once
// The player's account on the back end: logs in with the device's custom id,
// builds the records, the catalog, inventory, progression and quick store
// from the login answer and the loading chain, and is ready once all of them
// are present. It drives the request queue once per frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/backend_client.h"
#include "backend/hearts_records.h"
#include "backend/playfab_bridge.h"
#include "foundation/singleton.h"
#include "platform/core/event.h"

namespace hearts {

class PlayFabCatalog;
class PlayFabInventory;
class PlayFabProgression;
class PowerUpQuickStore;
class PlayerLevelUpdatedData;
class SouvenirOption;
enum class SouvenirCostType;
struct GameEndEventArgs;

class BackendEvents {
public:
    platform::Event<> OnRefreshBackendData;
    platform::Event<const PlayerLevelUpdatedData&> OnPlayerLevelUpdated;
    platform::Event<> OnPlayerLevelRequestFailed;
    // Location XP now, XP just gained, XP required for the next level.
    platform::Event<int, int, int> OnLocationXPChanged;
    platform::Event<int> OnLocationLevelChanged;
    // Currency code, change, new balance.
    platform::Event<const std::string&, int, int> OnCurrencyChanged;
    platform::Event<const SouvenirOption&> OnSouvenirGranted;
    platform::Event<const SouvenirOption&, SouvenirCostType, const std::string&>
        OnSouvenirGrantingFailed;
    // Item id, change, new count.
    platform::Event<const std::string&, int, int> OnInventoryUpdated;
    platform::Event<const std::string&> OnLocationUnlocked;
    platform::Event<const std::string&, int> OnLobbyRewardedVideoWatched;
    platform::Event<const std::string&, int> OnLobbyGetReward;
};

// The device's internet reachability.
enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

// The login id file's one member.
struct LoginInfo {
    std::string Id;
    void Serialize(platform::json::Archive& ar) { ar("Id", Id); }
};

class BackendManager : public Singleton<BackendManager> {
public:
    using ConnectionPopupChannel = platform::Event<bool, ConnectionPopupType, const std::string&,
                                                   const std::string&, std::function<void(bool)>>;

    static constexpr const char* defaultVariant = "Default";
    static constexpr const char* LoginAPIAction = "Login";
    static constexpr const char* LoginGetCatalogAPIAction = "LoginGetCatalog";
    static constexpr const char* LoginGetPlayerProgressionStoreAPIAction = "LoginGetPlayerProgress";
    static constexpr const char* LoginGetFirstLocationProgressionStoreAPIAction =
        "LoginGetFirstLocationProgress";
    static constexpr const char* LoginGetItemStoreAPIAction = "LoginGetItemStore";
    static constexpr const char* OnLobbyRewardedVideoWatchedAPIAction = "OnLobbyRVWatched";
    static constexpr const char* Debug_LevelUpLocationAPIAction = "Debug_LevelUpLocation";
    static constexpr const char* Debug_ShowMeTheDiamondsAPIAction = "Debug_ShowMeTheDiamonds";
    static constexpr const char* Debug_ClearDiamondsAPIAction = "Debug_ClearDiamonds";

    BackendManager();
    ~BackendManager() override;

    // The connection popup's channel (visible, type, title, message, answer).
    static ConnectionPopupChannel& OnSetConnectionPopup();

    // The title id given to the client before the login; a deployment setting.
    static const std::string& TitleId();
    static void SetTitleId(std::string titleId);
    // The reachability the back end reads once per frame; the device plugin
    // (or a test) sets it.
    static NetworkReachability InternetReachability();
    static void SetInternetReachability(NetworkReachability reachability);

    void Initialize() override;
    void AutoLogin();
    // Plays on without the service: the packaged AI data and a fresh
    // player record, as when no service is configured.
    void UseOfflineData();
    // The player chose to play without the service. The login goes on
    // retrying quietly: its waiting popup would cover the table.
    bool PlayingOffline() const { return playingOffline_; }

    HeartsTitleData& TitleData() { return titleData_; }
    HeartsUserData& UserData() { return userData_; }
    PlayFabBridge& PlayFab() { return playfab_; }
    const std::shared_ptr<PlayFabCatalog>& Catalog() const { return catalog_; }
    PlayFabInventory* Inventory() const { return inventory_.get(); }
    PlayFabProgression& Progression() { return *progression_; }
    PowerUpQuickStore* GetPowerUpQuickStore() const { return powerUpQuickStore_.get(); }
    BackendEvents& Events() { return events_; }
    bool FirstTimeInLobby() const { return firstTimeInLobby_; }
    void SetFirstTimeInLobby(bool v) { firstTimeInLobby_ = v; }
    int RetryCount() const { return retryCount_; }
    NetworkReachability LastNetworkReachability() const { return networkReachability_; }

    void Delay(float wait, std::function<void()> callback);

    void OnGameEnd(const void* sender, const GameEndEventArgs& args);
    void OnLobbyRewardedVideoWatched(const std::string& rewardName, int rewardAmount);

    void Debug_LevelUpLocation();
    void Debug_ResetLocation();
    void Debug_Grant1111(const std::string& location);
    void Debug_Grant13111(const std::string& location);
    void Debug_LevelUpPlayer() {}
    void Debug_ShowMeTheDiamonds();
    void Debug_ClearDiamonds();

    // The login id: read from "Login.json", or a new one written there
    // (readable by this user only) before the first login. Nothing when a
    // new id could not be written: logging in with it would make an account
    // that the next start could not find again.
    static std::optional<std::string> LoadOrCreateLoginId();

protected:
    void Update(float deltaTime) override;

private:
    void Login();
    void OnLoginSuccess(const LoginResult& result);
    void OnLoginFailure(const PlayFabError& error);
    void OnCatalogLoaded(const std::vector<CatalogItem>& items);
    void CompleteLoading();

    PlayFabBridge playfab_;
    std::unique_ptr<PlayFabProgression> progression_;
    BackendEvents events_;
    HeartsTitleData titleData_;
    HeartsUserData userData_;
    std::shared_ptr<PlayFabCatalog> catalog_;
    std::unique_ptr<PlayFabInventory> inventory_;
    std::unique_ptr<PowerUpQuickStore> powerUpQuickStore_;
    std::vector<ItemInstance> loginItems_;
    std::map<std::string, int> loginCurrencies_;
    bool firstTimeInLobby_ = false;
    int retryCount_ = 0;
    NetworkReachability networkReachability_ = NetworkReachability::NotReachable;
    platform::Subscription lobbyVideo_;
    platform::Subscription gameEnd_;
    bool playingOffline_ = false;
    // The requests of an earlier run are sent again after the first login.
    bool pendingResent_ = false;
    // What a resent request's issuer owes, settled once loading is done.
    platform::Subscription resent_;
};

}  // namespace hearts
