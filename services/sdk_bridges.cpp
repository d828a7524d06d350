/*
 * Passes the game's attribution, social and push calls to the recording SDKs and decides when each
 * call may go out. Each recorder keeps its state in a function-local static, while the managers
 * share Refs(), which holds weak references to the live components and owns the attribution
 * implementation. Social events logged too early wait as listeners on onInitialized;
 * FacebookManager::Update drives SocialSdk::Poll, which completes the initialization and releases
 * them. Push tags are sent when the back end reports refreshed data.
 */
#include "services/sdk_bridges.h"

#include <fmt/format.h>

#include "backend/backend_manager.h"
#include "backend/hearts_records.h"
#include "backend/playfab_bridge.h"
#include "backend/playfab_progression.h"
#include "meta/player_records.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/io/log.h"

namespace hearts {

namespace {

// Callbacks gather in initCallbacks until Poll runs them; initialized turns true only there, not
// in Init.
struct SocialState {
    bool initialized = false;
    std::vector<std::function<void()>> initCallbacks;
    std::vector<RecordedAppEvent> sent;
    int activations = 0;
};
// The static is built on first use, so it is ready even for a call made during another file's
// static initialization. Attribution(), Push() and Refs() work the same way.
SocialState& Social() {
    static SocialState s;
    return s;
}

// The calls list keeps the order of the SDK calls as short text; sent keeps the full parameters,
// for rich events only.
struct AttributionState {
    std::vector<RecordedRichEvent> sent;
    std::vector<std::string> calls;
};
AttributionState& Attribution() {
    static AttributionState s;
    return s;
}

struct PushState {
    std::vector<std::string> calls;
    std::vector<std::map<std::string, std::string>> tags;
};
PushState& Push() {
    static PushState s;
    return s;
}

// Starting from an explicit object makes an empty map print as {} instead of null.
std::string MapJson(const std::map<std::string, std::string>& m) {
    vantree::Json j = vantree::Json::object();
    for (const auto& [k, v] : m) {
        j[k] = v;
    }
    return j.dump();
}

// The managers are components owned by their game objects, so only weak references are kept here.
// The implementation is owned and lives until AppsFlyerManager::ResetForTests drops it.
struct BridgeRefs {
    platform::WeakRef<AppsFlyerManager> appsFlyer;
    std::unique_ptr<AppsFlyerManager::AppsFlyerImpl> impl;
    platform::WeakRef<FacebookManager> facebook;
    platform::Event<> onInitialized;
    platform::Event<> onLoggedIn;
    std::vector<platform::Subscription> pending;
};
BridgeRefs& Refs() {
    static BridgeRefs r;
    return r;
}

}  // namespace

// --- Recorders ----------------------------------------------------------------

bool SocialSdk::IsInitialized() {
    return Social().initialized;
}
void SocialSdk::Init(std::function<void()> onComplete) {
    platform::Log::Info("[SocialSdk] init");
    Social().initCallbacks.push_back(std::move(onComplete));
}
void SocialSdk::Poll() {
    if (Social().initCallbacks.empty()) {
        return;
    }
    // Set before the callbacks run, so an event that one of them logs through FacebookManager is
    // sent at once instead of being queued again.
    Social().initialized = true;
    // The list is taken out first, so a callback may call Init without changing the vector being
    // walked; its new callback waits for the next Poll.
    auto callbacks = std::move(Social().initCallbacks);
    Social().initCallbacks.clear();
    for (auto& c : callbacks) {
        c();
    }
}
void SocialSdk::ActivateApp() {
    ++Social().activations;
    platform::Log::Info("[SocialSdk] activateApp");
}
// A missing value is logged as "null" and recorded as an empty optional, which keeps it apart from
// a value of 0.
void SocialSdk::LogAppEvent(const std::string& name, std::optional<float> value,
                            const vantree::Parameters& parameters) {
    platform::Log::Info(fmt::format("[SocialSdk] logAppEvent {} {} {}", name,
                                    value ? fmt::format("{}", *value) : "null", parameters.dump()));
    Social().sent.push_back({name, value, parameters});
}
// Returns the live list, not a copy: later events appear in it, and ResetForTests empties it.
const std::vector<RecordedAppEvent>& SocialSdk::Sent() {
    return Social().sent;
}
int SocialSdk::Activations() {
    return Social().activations;
}
void SocialSdk::ResetForTests() {
    Social() = SocialState{};
}

// The key itself is neither logged nor recorded, here or in Init, so Calls() shows only that the
// step took place.
void AttributionSdk::SetDeveloperKey(const std::string&) {
    Attribution().calls.emplace_back("setDeveloperKey");
}
void AttributionSdk::SetAppId(const std::string& appId) {
    Attribution().calls.push_back("setAppID " + appId);
}
void AttributionSdk::Init(const std::string&, const std::string& callbackObject) {
    Attribution().calls.push_back("init " + callbackObject);
}
void AttributionSdk::GetConversionData() {
    Attribution().calls.emplace_back("getConversionData");
}
void AttributionSdk::LoadConversionData(const std::string& callbackObject) {
    Attribution().calls.push_back("loadConversionData " + callbackObject);
}
void AttributionSdk::TrackAppLaunch() {
    platform::Log::Info("[AttributionSdk] trackAppLaunch");
    Attribution().calls.emplace_back("trackAppLaunch");
}
// Recorded twice: by name in calls, to show its place among the other SDK calls, and with its
// parameters in sent.
void AttributionSdk::TrackRichEvent(const std::string& name,
                                    const std::map<std::string, std::string>& p) {
    platform::Log::Info(fmt::format("[AttributionSdk] trackRichEvent {} {}", name, MapJson(p)));
    Attribution().calls.push_back("trackRichEvent " + name);
    Attribution().sent.push_back({name, p});
}
const std::vector<RecordedRichEvent>& AttributionSdk::Sent() {
    return Attribution().sent;
}
const std::vector<std::string>& AttributionSdk::Calls() {
    return Attribution().calls;
}
void AttributionSdk::ResetForTests() {
    Attribution() = AttributionState{};
}

void PushSdk::StartInit(const std::string& appId) {
    Push().calls.push_back("startInit " + appId);
}
void PushSdk::EndInit() {
    Push().calls.emplace_back("endInit");
}
void PushSdk::SetInFocusDisplayNotification() {
    Push().calls.emplace_back("inFocusDisplaying Notification");
}
void PushSdk::SendTags(const std::map<std::string, std::string>& tags) {
    platform::Log::Info("[PushSdk] sendTags " + MapJson(tags));
    Push().calls.emplace_back("sendTags");
    Push().tags.push_back(tags);
}
const std::vector<std::string>& PushSdk::Calls() {
    return Push().calls;
}
const std::vector<std::map<std::string, std::string>>& PushSdk::SentTags() {
    return Push().tags;
}
void PushSdk::ResetForTests() {
    Push() = PushState{};
}

// --- Attribution ----------------------------------------------------------------

void AppsFlyerManager::AppsFlyerImpl::OnApplicationPause(bool pause) {
    if (!pause && hasPaused_) {
        AttributionSdk::TrackAppLaunch();
    }
    hasPaused_ = pause;
}

void AppsFlyerManager::AppsFlyerImpl::TrackRichEvent(
    const std::string& eventName, const std::map<std::string, std::string>& parameters) {
    AttributionSdk::TrackRichEvent(eventName, parameters);
}

void AppsFlyerManager::AppsFlyerAndroid::Start() {
    AttributionSdk::SetAppId("com.hearts.desktop");
    AttributionSdk::Init(developerKey_, "AppsFlyerTrackerCallbacks");
    AttributionSdk::GetConversionData();
    AttributionSdk::LoadConversionData("AppsFlyerTrackerCallbacks");
}

AppsFlyerManager* AppsFlyerManager::sharedManager() {
    return Refs().appsFlyer.Get();
}

// Creates the implementation on first use with a copy of the manager's key, or an empty key when
// no manager is alive. A DeveloperKey changed afterwards does not reach an implementation that
// already exists.
AppsFlyerManager::AppsFlyerImpl& AppsFlyerManager::sharedImpl() {
    if (!Refs().impl) {
        auto* manager = sharedManager();
        Refs().impl = std::make_unique<AppsFlyerAndroid>(manager ? manager->DeveloperKey : "");
    }
    return *Refs().impl;
}

bool AppsFlyerManager::HasImpl() {
    return Refs().impl != nullptr;
}

// Reads Refs().impl directly because sharedImpl() would create an implementation; tracking an
// event must not start one as a side effect.
void AppsFlyerManager::TrackEvent(const std::string& eventName,
                                  const std::map<std::string, std::string>& parameters) {
    if (!Refs().impl) {
        return;
    }
    Refs().impl->TrackRichEvent(eventName, parameters);
}

void AppsFlyerManager::ResetForTests() {
    Refs().impl.reset();
    Refs().appsFlyer.Reset();
}

void AppsFlyerManager::Awake() {
    Refs().appsFlyer = this;
    platform::GameObject::DontDestroyOnLoad(GetGameObject());
}

// After a first start Calls() reads setDeveloperKey, setAppID, init, getConversionData,
// loadConversionData, the last four coming from AppsFlyerAndroid::Start.
void AppsFlyerManager::Start() {
    AttributionSdk::SetDeveloperKey(DeveloperKey);
    sharedImpl().Start();
}

// May run before Start; sharedImpl() then creates the implementation here, and Start later uses
// the same one.
void AppsFlyerManager::OnApplicationPause(bool paused) {
    sharedImpl().OnApplicationPause(paused);
}

// --- Social ----------------------------------------------------------------------

FacebookManager* FacebookManager::sharedManager() {
    return Refs().facebook.Get();
}
bool FacebookManager::IsMobileRuntime() {
    return false;
}
platform::Event<>& FacebookManager::onInitialized() {
    return Refs().onInitialized;
}
platform::Event<>& FacebookManager::onLoggedIn() {
    return Refs().onLoggedIn;
}

void FacebookManager::ResetForTests() {
    Refs().facebook.Reset();
    Refs().onInitialized.Clear();
    Refs().pending.clear();
}

// The first instance to wake becomes the shared one. A duplicate destroys its own game object and
// returns with shared_ still false, which keeps its OnDestroy from clearing the reference to the
// first.
void FacebookManager::Awake() {
    if (sharedManager() != nullptr) {
        platform::Log::Error("Facebook manager is being initialized more than once");
        platform::GameObject::Destroy(&GetGameObject());
        return;
    }
    Refs().facebook = this;
    shared_ = true;
    platform::GameObject::DontDestroyOnLoad(GetGameObject());
    // With the SDK already up, completion runs inside Awake; otherwise it runs from Poll in a
    // later Update.
    if (SocialSdk::IsInitialized()) {
        OnFacebookInitComplete();
    } else {
        SocialSdk::Init([this] { OnFacebookInitComplete(); });
    }
}

void FacebookManager::Update(float) {
    SocialSdk::Poll();
}

void FacebookManager::OnDestroy() {
    if (shared_) {
        Refs().facebook.Reset();
    }
}

// The listeners are removed after one call, so each queued event is sent once even if a later
// manager completes again.
void FacebookManager::OnFacebookInitComplete() {
    platform::Log::Info("OnFacebookInitComplete");
    ActivateApp();
    if (onInitialized().HasListeners()) {
        onInitialized().Invoke();
        onInitialized().Clear();
        Refs().pending.clear();
    }
}

// IsMobileRuntime() returns false in this build, so the activation count does not rise through
// this path.
void FacebookManager::ActivateApp() {
    if (IsMobileRuntime()) {
        SocialSdk::ActivateApp();
    }
}

// Before initialization the event becomes a listener on onInitialized. The lambda captures copies
// because the caller's references may be gone when it runs.
void FacebookManager::LogAppEvent(const std::string& eventName, std::optional<float> value,
                                  const vantree::Parameters& parameters) {
    if (SocialSdk::IsInitialized()) {
        SocialSdk::LogAppEvent(eventName, value, parameters);
        return;
    }
    Refs().pending.push_back(onInitialized().Add(
        [eventName, value, parameters] { SocialSdk::LogAppEvent(eventName, value, parameters); }));
}

// --- Game analytics -------------------------------------------------------------

void GameAnalyticsManager::Awake() {
    platform::Log::Info("[GameAnalyticsSdk] initialize with its own settings");
}

// --- Push ----------------------------------------------------------------------------

platform::Event<>& PushNotificationManager::OnNotificationOpened() {
    static platform::Event<> event;
    return event;
}

// An opening that arrives while nobody listens is dropped, not kept for a later listener.
void PushNotificationManager::HandleNotificationOpened() {
    if (OnNotificationOpened().HasListeners()) {
        OnNotificationOpened().Invoke();
    }
}

void PushNotificationManager::Initialize() {
    Singleton::Initialize();
    PushSdk::StartInit(appIdentifier);
    PushSdk::EndInit();
    PushSdk::SetInFocusDisplayNotification();
    // The subscription is made only if the back end already exists at this point; without it no
    // refresh will trigger SetPlayerProperties.
    if (auto* backend = BackendManager::Instance()) {
        refresh_ += backend->Events().OnRefreshBackendData.Add(
            this, &PushNotificationManager::SetPlayerProperties);
    }
    SetInitialized(true);
}

// Gathers the player's tags and sends them in one call. An exception on the way is logged and ends
// here, so the event that called it carries on and no partial set of tags is sent.
void PushNotificationManager::SetPlayerProperties() {
    try {
        // Once per run: the handler leaves before it sends.
        refresh_.Clear();
        auto* backend = BackendManager::Instance();
        if (backend == nullptr) {
            throw std::runtime_error("no back end");
        }
        const auto& flags = backend->UserData().UserFlagsData;
        std::map<std::string, std::string> tags;
        // Sent as whole hundredths: a total of 12.5 becomes "1250", and the cast cuts off what is
        // left below one hundredth.
        tags["amount_spent"] = std::to_string(
            static_cast<long long>(backend->PlayFab().GetAccountTotalValueUSD() * 100));
        tags["player_level"] = std::to_string(backend->Progression().GetPlayerLevel());
        // Flags that have not been loaded count as an unfinished tutorial and give "False".
        tags["tutorial_status"] = flags && flags->TutorialComplete() ? "True" : "False";
        tags["user_id"] = backend->PlayFab().GetPlayfabId();
        PushSdk::SendTags(tags);
    } catch (const std::exception& e) {
        platform::Log::Exception(
            fmt::format("PushNotificationManager.SetPlayerProperties: {}", e.what()));
    }
}

}  // namespace hearts
