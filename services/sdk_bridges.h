#pragma once
// The attribution, social-network, game-analytics and push-notification
// bridges. The SDKs behind them are recorders: they log and keep what they
// would send, so the game's calls, their order and their once-only rules can
// be seen on the desktop and in tests.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/singleton.h"
#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "services/vantree_common.h"

namespace hearts {

// --- The recording SDKs -----------------------------------------------------

struct RecordedAppEvent {
    std::string name;
    std::optional<float> value;
    vantree::Parameters parameters;
};

class SocialSdk {
public:
    static bool IsInitialized();
    // Completes on the next frame's update of the bridge.
    static void Init(std::function<void()> onComplete);
    static void ActivateApp();
    static void LogAppEvent(const std::string& name, std::optional<float> value,
                            const vantree::Parameters& parameters);
    static const std::vector<RecordedAppEvent>& Sent();
    static int Activations();
    static void Poll();
    static void ResetForTests();
};

struct RecordedRichEvent {
    std::string name;
    std::map<std::string, std::string> parameters;
};

class AttributionSdk {
public:
    static void SetDeveloperKey(const std::string& key);
    static void SetAppId(const std::string& appId);
    static void Init(const std::string& developerKey, const std::string& callbackObject);
    static void GetConversionData();
    static void LoadConversionData(const std::string& callbackObject);
    static void TrackAppLaunch();
    static void TrackRichEvent(const std::string& name,
                               const std::map<std::string, std::string>& p);
    static const std::vector<RecordedRichEvent>& Sent();
    // Every call made, in order ("setDeveloperKey", "init", "trackAppLaunch", ...).
    static const std::vector<std::string>& Calls();
    static void ResetForTests();
};

class PushSdk {
public:
    static void StartInit(const std::string& appId);
    static void EndInit();
    static void SetInFocusDisplayNotification();
    static void SendTags(const std::map<std::string, std::string>& tags);
    static const std::vector<std::string>& Calls();
    static const std::vector<std::map<std::string, std::string>>& SentTags();
    static void ResetForTests();
};

// --- The bridges --------------------------------------------------------------

class AppsFlyerManager : public platform::Component {
public:
    class AppsFlyerImpl {
    public:
        virtual ~AppsFlyerImpl() = default;
        virtual void Start() {}
        void OnApplicationPause(bool pause);
        void TrackRichEvent(const std::string& eventName,
                            const std::map<std::string, std::string>& parameters);

    private:
        bool hasPaused_ = false;
    };
    class AppsFlyerAndroid : public AppsFlyerImpl {
    public:
        explicit AppsFlyerAndroid(std::string developerKey)
            : developerKey_(std::move(developerKey)) {}
        void Start() override;

    private:
        std::string developerKey_;
    };

    // A setting with an empty default: keys are never part of the source.
    std::string DeveloperKey;

    static AppsFlyerManager* sharedManager();
    static AppsFlyerImpl& sharedImpl();
    static bool HasImpl();
    // Dropped when no implementation exists yet.
    static void TrackEvent(const std::string& eventName,
                           const std::map<std::string, std::string>& parameters);
    static void ResetForTests();

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
};

class FacebookManager : public platform::Component {
public:
    static FacebookManager* sharedManager();
    static bool IsMobileRuntime();
    static void LogAppEvent(const std::string& eventName, std::optional<float> value,
                            const vantree::Parameters& parameters);
    static platform::Event<>& onInitialized();
    static platform::Event<>& onLoggedIn();
    static void ResetForTests();

    void OnFacebookInitComplete();
    void ActivateApp();

protected:
    void Awake() override;
    void Update(float) override;
    void OnDestroy() override;

private:
    bool shared_ = false;
};

class GameAnalyticsManager : public platform::Component {
protected:
    void Awake() override;
};

class PushNotificationManager : public Singleton<PushNotificationManager> {
public:
    // A setting with an empty default.
    std::string appIdentifier;

    void Initialize() override;
    void SetPlayerProperties();
    static void HandleNotificationOpened();
    static platform::Event<>& OnNotificationOpened();

private:
    platform::SubscriptionSet refresh_;
};

}  // namespace hearts
