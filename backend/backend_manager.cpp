/*
 * Logs the player in and keeps the local copy of the player's and the title's data. Login leads to
 * the catalog request, and the catalog's answer starts the store requests. Those answers may come
 * in any order, so Update watches until every needed part is present and then completes the
 * loading once. From then on game ends adjust the AI's difficulty, while rewards and debug actions
 * go out as currency requests.
 */
#include "backend/backend_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ai/ai_data.h"
#include "backend/app_meta_data.h"
#include "backend/backend_consts.h"
#include "backend/playfab_catalog.h"
#include "backend/playfab_inventory.h"
#include "backend/playfab_progression.h"
#include "backend/playfab_store.h"
#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "foundation/notification_manager.h"
#include "game/game_records.h"
#include "game/hearts_data_model.h"
#include "meta/locations.h"
#include "meta/player_records.h"
#include "meta/powerup_quick_store.h"
#include "platform/engine/routine.h"
#include "platform/engine/time.h"
#include "platform/io/guid.h"
#include "platform/io/storage.h"
#include "services/analytics_manager.h"
#include "services/variable_manager.h"

namespace hearts {

namespace {

// A function-local static is built on first use, so the setting can be read or changed before any
// manager exists.
std::string& TitleIdSetting() {
    static std::string titleId = "A7C3";
    return titleId;
}

// Starts as reachable; Update compares it with the last value it saw to notice changes.
NetworkReachability& ReachabilitySetting() {
    static NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    return reachability;
}

// Owns a file descriptor.
class FileDescriptor {
public:
    // Accepts the negative result of a failed open; the destructor then closes nothing.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor twice, and the second close could hit a file opened
    // since.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The login file is the account's only credential: it is written readable
// by this user only, from its first byte, and replaced atomically.
bool WritePrivateFile(const std::filesystem::path& path, const std::string& text) {
    // An error here is not reported at once: if the folder is still absent, the open below fails
    // and logs the reason.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // The temporary file sits beside the target so that the rename stays within one file system,
    // and the GUID keeps two writers from sharing a name.
    const auto temp = path.string() + ".tmp-" + platform::Guid::NewGuid().ToString();
    {
        // O_EXCL refuses a file that already exists, so the 0600 mode applies to a file created by
        // this very call.
        FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd.Get() < 0) {
            DebugLogger::LogError(std::string("Login file could not be created: ") +
                                  std::strerror(errno));
            return false;
        }
        std::size_t written = 0;
        // A write may take only part of the data. With 60 bytes, a first write of 40 leaves
        // written at 40, and the next one sends the remaining 20.
        while (written < text.size()) {
            const auto n = ::write(fd.Get(), text.data() + written, text.size() - written);
            if (n < 0) {
                // A signal interrupted the call before it wrote anything, so the same bytes are
                // tried again.
                if (errno == EINTR) {
                    continue;
                }
                DebugLogger::LogError(std::string("Login file could not be written: ") +
                                      std::strerror(errno));
                ::unlink(temp.c_str());
                return false;
            }
            written += static_cast<std::size_t>(n);
        }
        ::fsync(fd.Get());
    }
    // The descriptor is closed by now, and the rename swaps the names in one step, so a reader
    // finds the old file or the new one but no half-written text.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        DebugLogger::LogError(std::string("Login file could not be replaced: ") +
                              std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// An id the service can log in with. Ids written by this client are GUIDs,
// but any readable id is kept: replacing it would lose the account.
bool IsLoginId(const std::string& id) {
    constexpr std::size_t kMaxLength = 100;
    // Accepts 1 to 100 printable characters. The cast matters because isprint is undefined for
    // negative values, which a plain char can hold.
    return !id.empty() && id.size() <= kMaxLength && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isprint(static_cast<unsigned char>(c)) != 0;
    });
}

// Both parameters are taken by value because the coroutine outlives the call that started it; a
// reference to the callback would dangle after the wait.
platform::Routine DelayRoutine(float wait, std::function<void()> callback) {
    co_await platform::WaitForSeconds(wait);
    if (callback) {
        callback();
    }
}

}  // namespace

// The progression exists from the start, unlike the catalog and the inventory, so Update can
// question it before any login.
BackendManager::BackendManager() : progression_(std::make_unique<PlayFabProgression>()) {}

// Defined here, where the types behind the owning pointers are complete.
BackendManager::~BackendManager() = default;

// The channel belongs to no instance, so listeners can sign up before the manager is created.
BackendManager::ConnectionPopupChannel& BackendManager::OnSetConnectionPopup() {
    static ConnectionPopupChannel channel;
    return channel;
}

const std::string& BackendManager::TitleId() {
    return TitleIdSetting();
}
void BackendManager::SetTitleId(std::string titleId) {
    TitleIdSetting() = std::move(titleId);
}
NetworkReachability BackendManager::InternetReachability() {
    return ReachabilitySetting();
}
void BackendManager::SetInternetReachability(NetworkReachability reachability) {
    ReachabilitySetting() = reachability;
}

void BackendManager::Initialize() {
    if (Initialized()) {
        return;
    }
    Singleton::Initialize();
    lobbyVideo_ =
        events_.OnLobbyRewardedVideoWatched.Add(this, &BackendManager::OnLobbyRewardedVideoWatched);
    DebugLogger::LogTime("Backend started initialization");
    if (!PlayFabBridge::HasClient()) {
        // Without a service there is nobody to log in to. The card game alone
        // (the AI-only simulation, headless games) still plays on the AI's
        // packaged title data and a fresh player record.
        DebugLogger::LogWarning(
            "No back-end service is configured: not logging in; the packaged AI data is used");
        AIData::LoadInto(titleData_);
        UserAIData::LoadInto(userData_);
        // Leaving here means that no catalog or inventory arrives, so Update does not complete the
        // loading in this mode.
        return;
    }
    // The title id is handed over before the login; a later SetTitleId changes only the stored
    // setting.
    PlayFabBridge::Client().SetTitleId(TitleId());
    Login();
}

// Fills only what is missing, so AI data from an earlier login is kept. The flag also silences the
// connection popup in Login until a login succeeds.
void BackendManager::UseOfflineData() {
    playingOffline_ = true;
    if (!titleData_.AIData) {
        AIData::LoadInto(titleData_);
    }
    if (!userData_.UserAIData) {
        UserAIData::LoadInto(userData_);
    }
}

void BackendManager::AutoLogin() {
    Login();
}

// Returns the stored id if it is usable, otherwise a new one that has been written to disk. Empty
// means that the new id could not be stored, and Login then tries again later.
std::optional<std::string> BackendManager::LoadOrCreateLoginId() {
    const auto name = BackendConsts::LoginInfoFileName;
    const auto path = JsonLogger::GetFilePath(name, DataType::PersistentData);
    if (JsonLogger::FileExists(name, DataType::PersistentData)) {
        std::error_code ec;
        std::shared_ptr<LoginInfo> info;
        if (auto text = platform::FileStore::ReadFile(path, ec)) {
            // A file that cannot be read leaves info null and is handled like one with an unusable
            // id.
            info = JsonLogger::GetJsonObject<LoginInfo>(std::string_view(*text), false);
        }
        if (info && IsLoginId(info->Id)) {
            // Older files may have been written readable by others.
            std::filesystem::permissions(
                path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                std::filesystem::perm_options::replace, ec);
            return info->Id;
        }
        // Kept, not deleted: it may still name an account someone can recover.
        const auto aside = path.string() + ".unreadable";
        // Moving the old file away also frees its name for the new one written below.
        std::filesystem::rename(path, aside, ec);
        DebugLogger::LogError(
            "Login.json could not be read; moved aside to Login.json.unreadable "
            "and a new login id is created");
    }
    LoginInfo info{platform::Guid::NewGuid().ToString()};
    // An id that is not stored would make a new account at every start.
    if (!WritePrivateFile(path, JsonLogger::GetJsonString(info, false, false))) {
        return std::nullopt;
    }
    return info.Id;
}

// Serves the first login, the timed retry and the second login after resent requests. It reads the
// id from the file each time, so all of them use the same account.
void BackendManager::Login() {
    const std::optional<std::string> id = LoadOrCreateLoginId();
    if (!id) {
        ++retryCount_;
        DebugLogger::LogError(
            "Login.json could not be written: not logging in; trying again shortly");
        // The popup is raised only if someone listens and the player has not already gone on
        // offline.
        if (OnSetConnectionPopup().HasListeners() && !playingOffline_) {
            OnSetConnectionPopup().Invoke(true, ConnectionPopupType::Retrying, LoginAPIAction,
                                          ToString(APIActionFailureHandlingType::AutoRetry),
                                          nullptr);
        }
        // Calls Login again after the delay, and keeps doing so for as long as the file cannot be
        // written.
        Delay(PlayFabBridge::retryDelay, [this]() { Login(); });
        return;
    }
    playfab_.Login(
        *id,
        APIActionData(LoginAPIAction, false, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::AutoRetry),
        LoginType::Custom, [this](const LoginResult& result) { OnLoginSuccess(result); },
        [this](const PlayFabError& error) { OnLoginFailure(error); });
}

// Only a failure with the count still at zero goes to the analytics as a launch error; later ones
// just raise the count.
void BackendManager::OnLoginFailure(const PlayFabError& error) {
    if (retryCount_ == 0) {
        AnalyticsManager::LogLaunchError(
            std::string(platform::backend::PlayFabErrorCodeName(error.Error)));
    }
    ++retryCount_;
}

// May run twice in one start: when old requests have to be resent, the first answer is dropped and
// the data is built from the second login's answer.
void BackendManager::OnLoginSuccess(const LoginResult& result) {
    playingOffline_ = false;
    playfab_.SetLoginInfo(result);
    if (!pendingResent_) {
        // Set before the resend, so that the login it triggers passes this block instead of
        // resending again.
        pendingResent_ = true;
        // Requests that an earlier run issued and never saw answered go
        // first; the login's answer predates them, so it is read again once
        // they have ended and the mirror is built from that one. A grant's
        // later steps died with the earlier run: the progression owes them.
        resent_ = playfab_.OnPendingResent.Add(
            [this](const PendingRequest& request) { progression_->OweFollowUpOf(request); });
        // True means that requests are on their way and the callback will log in again. False
        // means that nothing was resent, and this answer is used as it is.
        if (playfab_.ResendPending(result.PlayFabId, [this]() { Login(); })) {
            return;
        }
    }
    std::map<std::string, std::string> userTexts;
    // Stays null without a payload; otherwise it points into the login result and must not be kept
    // beyond this call.
    const std::map<std::string, std::string>* titleMap = nullptr;
    if (result.InfoResultPayload) {
        const auto& payload = *result.InfoResultPayload;
        titleMap = &payload.TitleData;
        for (const auto& [key, record] : payload.UserData) {
            userTexts[key] = record.Value;
        }
        // Items and currencies are set aside here because the inventory is built only once the
        // catalog has arrived.
        loginItems_ = payload.UserInventory;
        loginCurrencies_ = payload.UserVirtualCurrency;
    }
    titleData_ = HeartsTitleData(titleMap);
    userData_ = HeartsUserData(result.InfoResultPayload ? &userTexts : nullptr);

    std::string catalog;
    // Without a catalog version there is nothing to request, so an exception is logged and the
    // loading goes no further.
    try {
        catalog = titleData_.AppMetaData->GetCatalog();
    } catch (const std::exception& e) {
        DebugLogger::LogException(e);
        return;
    }
    playfab_.RequestGetCatlog(
        catalog,
        APIActionData(LoginGetCatalogAPIAction, false, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::AutoRetry),
        [this](const std::vector<CatalogItem>& items) { OnCatalogLoaded(items); });
}

void BackendManager::OnCatalogLoaded(const std::vector<CatalogItem>& items) {
    const auto& meta = *titleData_.AppMetaData;
    catalog_ = std::make_shared<PlayFabCatalog>(meta.GetCatalog(), items);
    inventory_ = std::make_unique<PlayFabInventory>(loginItems_, loginCurrencies_);
    auto& flags = *userData_.UserFlagsData;
    if (playfab_.GetLoginResult() && playfab_.GetLoginResult()->NewlyCreated) {
        flags.SetInitialUnlockTestingUser(true);
    }
    // Owning a souvenir of the first location shows earlier play, so the first-time flag is set
    // for such a player. The empty test has to come before front().
    const auto locations = meta.GetLocations();
    if (!flags.FirstTimeSet() && !locations.empty() &&
        inventory_->GetSouvenirsCountForLocation(locations.front().LocationID) > 0) {
        flags.SetFirstTimeSet(true);
    }
    // The progression gets its tables before the stores are requested, because the store callbacks
    // below write into it.
    progression_->Initialize(meta.GetPlacementXpGain(), meta.GetLocationXpCodeMap());
    progression_->SetLocationUnlockTable(locations);

    // Joins the store's base id and the level table with a dot: "Levels" and "A" would give
    // "Levels.A".
    const std::string playerStore =
        FormatComposite("{0}.{1}", meta.GetPlayerProgressionStore(),
                        VariableManager::GetPlayerLevelTable(defaultVariant));
    playfab_.RequestGetStore(
        playerStore, false,
        APIActionData(LoginGetPlayerProgressionStoreAPIAction, false, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::AutoRetry),
        [this](std::shared_ptr<PlayFabStore> store) {
            progression_->SetPlayerProgressionStore(std::move(store));
        },
        nullptr);
    // The requests do not wait for one another. Each callback keeps its own copy of the location
    // id, as the loop variable is gone by the time the answer arrives.
    for (const auto& location : locations) {
        // Three parts here: prefix "Loc", location "Lake" and table "A" would give "Loc.Lake.A".
        const std::string storeId = FormatComposite(
            "{0}.{1}.{2}", meta.GetLocationProgressionStorePrefix(), location.LocationID,
            VariableManager::GetLocationLevelTable(defaultVariant));
        playfab_.RequestGetStore(
            storeId, false,
            APIActionData(LoginGetFirstLocationProgressionStoreAPIAction, false,
                          ApiActionSpinnerType::Never, APIActionFailureHandlingType::AutoRetry),
            [this, id = location.LocationID](std::shared_ptr<PlayFabStore> store) {
                progression_->SetLocationProgressionStore(id, std::move(store));
            },
            nullptr);
    }
    playfab_.RequestGetStore(
        meta.GetItemStore(), true,
        APIActionData(LoginGetItemStoreAPIAction, false, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::AutoRetry),
        [this](std::shared_ptr<PlayFabStore> store) {
            // The quick store's existence is itself one of the conditions that Update waits for.
            powerUpQuickStore_ = std::make_unique<PowerUpQuickStore>(std::move(store));
        },
        nullptr);
}

void BackendManager::Update(float /*deltaTime*/) {
    playfab_.Update();
    // Checked every frame because no single callback knows whether it is the last. CompleteLoading
    // sets the initialized flag, so this branch is taken once.
    if (!Initialized() && catalog_ && inventory_ && progression_->IsInitialized() &&
        powerUpQuickStore_) {
        CompleteLoading();
    }
    const NetworkReachability now = InternetReachability();
    // Only a change counts. Losing the connection stores the time, and the offline event is logged
    // once it returns, when that start time is known. A switch between two kinds of working
    // connection logs nothing.
    if (now != networkReachability_) {
        if (networkReachability_ == NetworkReachability::NotReachable) {
            AnalyticsManager::LogOffline();
        } else if (now == NetworkReachability::NotReachable) {
            AnalyticsManager::TimeMarkerForOffline =
                static_cast<float>(platform::Time::UnscaledTime());
        }
        networkReachability_ = now;
    }
}

void BackendManager::CompleteLoading() {
    DebugLogger::LogTime("Backend initialized");
    // Set before the listeners are called, so they already find the manager initialized.
    SetInitialized(true);
    if (events_.OnRefreshBackendData.HasListeners()) {
        events_.OnRefreshBackendData.Invoke();
    }
    // The resent requests ended before the login that built this data, so their observer is
    // dropped, and the level-ups they left owing are settled next.
    resent_.Reset();
    progression_->SettleOwedLevelUps();
    // Registered only now, so games that end while loading is under way do not change the
    // difficulty.
    gameEnd_ = NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
        &NotificationManager::GameEndEvent(), this, &BackendManager::OnGameEnd);
    AnalyticsManager::LogLoginSuccess(playfab_.GetPlayfabId());
}

// The wait runs as a routine of this object and does not block the caller.
void BackendManager::Delay(float wait, std::function<void()> callback) {
    StartRoutine(DelayRoutine(wait, std::move(callback)));
}

// Adjusts the AI's difficulty from the player's placement, but only for local games that are not
// tutorials. Each early return leaves the difficulty as it was.
void BackendManager::OnGameEnd(const void* /*sender*/, const GameEndEventArgs& args) {
    auto* manager = GameInstanceManager::Instance();
    if (manager == nullptr || !manager->LastRequestedGame()) {
        return;
    }
    const auto& model = manager->LastRequestedGame()->HeartsDataModel();
    if (!model || model->GameType() != GameType::Local) {
        return;
    }
    std::vector<std::shared_ptr<const HeartsDataModel>> tutorials;
    // A tutorial whose asset or model is absent is skipped, so the comparison below meets no null
    // entry.
    for (const auto& asset :
         {manager->HeartsLocalGameOneData(), manager->HeartsLocalGameTwoData()}) {
        if (asset && asset->Model()) {
            tutorials.push_back(asset->Model());
        }
    }
    for (const auto& tutorial : tutorials) {
        if (model->CompareID({tutorial.get()})) {
            return;
        }
    }
    if (!titleData_.AIData || !userData_.UserAIData) {
        return;
    }
    // A positive step makes the AI easier and a negative one harder, because the step is
    // subtracted.
    const int step =
        titleData_.AIData->GetDifficultyAdjustment(args.Placement, progression_->GetPlayerLevel());
    if (step != 0) {
        auto& ai = *userData_.UserAIData;
        // The result stays within 1 to 12: 5 with a step of 2 becomes 3, 1 with a step of 2 would
        // be -1 and stays 1, and 12 with a step of -1 would be 13 and stays 12.
        ai.SetAIDifficulty(std::clamp(ai.AIDifficulty() - step, 1, 12));
    }
}

void BackendManager::OnLobbyRewardedVideoWatched(const std::string& /*rewardName*/,
                                                 int /*reportedAmount*/) {
    // The grant is the back end's own setting: an amount reported by the
    // client (or by an ad network's callback) is never trusted.
    const int rewardAmount =
        VariableManager::GetLobbyRewardedVideoDiamonds(BackendConsts::LobbyRewardedVideoDiamonds);
    const std::string diamonds(BackendConsts::Currency_Diamond);
    // The reward event is raised from the success callback, so listeners do not hear of a grant
    // that failed. Code and amount are captured by value because the answer comes after this call
    // has ended.
    playfab_.RequestAddCurrency(
        diamonds, rewardAmount,
        APIActionData(OnLobbyRewardedVideoWatchedAPIAction, true, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::None),
        [this, diamonds, rewardAmount]() {
            if (events_.OnLobbyGetReward.HasListeners()) {
                events_.OnLobbyGetReward.Invoke(diamonds, rewardAmount);
            }
        },
        nullptr);
}

// ---- debug entry points --------------------------------------------------------------

namespace {
// An empty id stands for no manager or no current location.
std::string CurrentLocationId() {
    auto* locations = LocationsManager::Instance();
    const LocationData* data = locations != nullptr ? locations->CurrentLocationData() : nullptr;
    return data != nullptr ? data->LocationID : std::string();
}
}  // namespace

void BackendManager::Debug_LevelUpLocation() {
    const std::string location = CurrentLocationId();
    const auto& codes = progression_->LocationXpCodeMap();
    auto code = codes.find(location);
    if (code == codes.end()) {
        DebugLogger::LogError("Debug_LevelUpLocation: no current location");
        return;
    }
    // Asks for just the experience still lacking: with 500 required and 420 held, 80 is granted.
    const int missing = progression_->GetRequiredXpForNextLocationLevel(location) -
                        progression_->GetLocationXp(location);
    playfab_.RequestAddCurrency(
        code->second, missing,
        APIActionData(Debug_LevelUpLocationAPIAction, true, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::None),
        nullptr, nullptr);
    // Raised right after the request is issued, without waiting for its answer.
    if (events_.OnLocationXPChanged.HasListeners()) {
        events_.OnLocationXPChanged.Invoke(
            progression_->GetLocationXp(location), missing,
            progression_->GetRequiredXpForNextLocationLevel(location));
    }
}

void BackendManager::Debug_ResetLocation() {
    progression_->ResetLocation(CurrentLocationId());
}

void BackendManager::Debug_Grant1111(const std::string& /*location*/) {
    // Hands a made-up trick straight to the progression's own handler, so no table is needed. Its
    // values add up to 4.
    progression_->OnTrickEnd(this, TrickEndEventArgs(2, {1, 1, 1, 1}, {}));
}

void BackendManager::Debug_Grant13111(const std::string& /*location*/) {
    // The values add up to 13+1+1+1=16, as for the queen of spades with three hearts.
    progression_->OnTrickEnd(this, TrickEndEventArgs(2, {13, 1, 1, 1}, {}));
}

void BackendManager::Debug_ShowMeTheDiamonds() {
    playfab_.RequestAddCurrency(
        std::string(BackendConsts::Currency_Diamond), 1000,
        APIActionData(Debug_ShowMeTheDiamondsAPIAction, true, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::None),
        nullptr, nullptr);
}

void BackendManager::Debug_ClearDiamonds() {
    // The inventory is null until the catalog has arrived, and without it there is no balance to
    // clear.
    if (!inventory_) {
        return;
    }
    const std::string diamonds(BackendConsts::Currency_Diamond);
    // Subtracts the whole balance known locally, so 1000 held means a request for 1000.
    playfab_.RequestSubtractCurrency(
        diamonds, inventory_->GetCurrency(diamonds),
        APIActionData(Debug_ClearDiamondsAPIAction, true, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::None),
        nullptr, nullptr);
}

}  // namespace hearts
