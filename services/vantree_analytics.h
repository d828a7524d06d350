#pragma once
// The front of the maker's analytics SDK: registration with the analytics
// service, the remote-variable store (kept between runs), joined A/B tests,
// and events wrapped in envelopes for the queue and the uploader.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/net/http_client.h"
#include "services/vantree_common.h"

namespace vantree {

// Where the service lives and who we are. The identifiers and the identity
// pool are settings with empty defaults; the host fills them in.
struct AnalyticsSettings {
    std::string appIdentifier;
    std::string registerUrl;  // ".../dev/prod"
    std::string streamUrl;    // the data stream's base address
    std::string identityPoolId;
    double requestTimeoutSeconds = 10.0;
    // A share of requests that fail without being sent (tests).
    float networkRequestFailureRate = 0.0f;

    static AnalyticsSettings& Current();
};

enum class VariableType { Int = 0, Float = 1, String = 2, Bool = 3 };
std::string_view ToString(VariableType type);

enum class RevenueEventType { Unknown = 0, Interstitial = 1, Banner = 2, RewardedVideo = 3 };
enum class SessionStartType { Launch = 0, Resume = 1 };

struct ABTestDetails {
    std::string testName;
    std::string cohortName;
    bool isNewUser = false;
};

namespace internal {

struct TestVariable {
    std::string name;
    VariableType type = VariableType::Int;
    Json value;

    // Each throws std::runtime_error when the value does not convert.
    int IntValue() const;
    float FloatValue() const;
    bool BoolValue() const;
    std::string StringValue() const;

    Json ToJson() const;
    // Throws on a record of another form.
    static TestVariable FromJson(const Json& j);
};

struct AnalyticsError {
    std::int64_t code = 0;
    std::string error;
    std::optional<std::string> innerError;
    Json ToJson() const;
};

struct AnalyticsResponse {
    std::optional<std::string> userId;
    std::vector<TestVariable> variables;
    std::vector<ABTestDetails> joinedABTests;
    std::optional<AnalyticsError> error;
    Json ToJson() const;
};

struct RestResponse {
    std::int64_t code = 0;
    std::optional<std::string> error;
    std::optional<std::string> json;
    bool isHttpError = false;
    bool isNetworkError = false;
    bool isError() const { return isHttpError || isNetworkError; }
};

// Performs the SDK's POSTs; answers arrive on a later frame.
class RestRequestHandler : public platform::Component {
public:
    static RestRequestHandler& Shared();
    static void MakePostRequest(const std::string& url, const std::string& body,
                                std::function<void(const RestResponse&)> response);

protected:
    void Awake() override;
    void Update(float) override { http_.Poll(); }

private:
    platform::net::HttpClient http_;
};

class AnalyticsService {
public:
    static constexpr std::int64_t NetworkErrorCode = 999;
    static constexpr const char* StoredUidKey = "Vantree.AnalyticsService.storedUid";
    static constexpr const char* StoredPlayerIdKey = "Vantree.AnalyticsService.storedPlayerId";

    static AnalyticsService* service();
    static void Initialize(const std::string& appId);
    static void LogEvent(const std::string& eventName, Parameters parameters);
    static void SetPlayerId(const std::string& playerId);
    // Forgets the service and every deferred event (the end of a run).
    static void Shutdown();

    const std::string& applicationIdentifier() const { return applicationIdentifier_; }
    const std::string& installationId() const { return installationId_; }
    const std::optional<std::string>& playerId() const { return playerId_; }
    std::string PartitionKey() const { return playerId_ ? *playerId_ : installationId_; }

    static platform::Event<>& OnServiceAvailable();
    static platform::Event<const AnalyticsResponse&>& OnInitializationComplete();
    static platform::Event<const AnalyticsError&>& OnInitializationFailed();

    // The answer handling, reachable for tests of odd bodies.
    static void OnInitializationRequestComplete(const RestResponse& response);
    std::string RegisterRequestJson() const;

private:
    void MakeRegistrationRequest();

    std::string applicationIdentifier_;
    std::string installationId_;
    std::optional<std::string> playerId_;
};

}  // namespace internal

class Analytics : public platform::Component {
public:
    static constexpr const char* StoredVariablesKey = "vantree.internal.analytics.storedVariables";

    // Creates the front on its own object "Analytics" with the app id setting.
    static Analytics& Create();
    static Analytics* sharedManager();

    static int GetVariable(const std::string& name, int defaultValue);
    static float GetVariable(const std::string& name, float defaultValue);
    static std::string GetVariable(const std::string& name, const std::string& defaultValue);
    static std::string GetVariable(const std::string& name, const char* defaultValue) {
        return GetVariable(name, std::string(defaultValue));
    }
    static bool GetVariable(const std::string& name, bool defaultValue);
    bool GetVariable(const std::string& name, VariableType type, Json& value) const;

    static void LogEvent(const std::string& eventName, Parameters parameters = nullptr);
    static void LogRevenueEvent(RevenueEventType eventType, const std::string& currency,
                                float value);
    static void LogSessionStart(SessionStartType sessionType);
    static void SetPlayerId(const std::string& playerId);
    // Alternating keys and values; an odd count logs and gives null.
    static Parameters ParametersOf(const std::vector<Json>& args);

    static platform::Event<const ABTestDetails&>& onJoinedABTest();
    static platform::Event<>& onVariablesUpdated();
    static platform::Event<>& onInitializationComplete();
    // Raised when registration will not complete in this run (no app id, or
    // an error that is not retried), so callers go on with what they have.
    static platform::Event<>& onInitializationGaveUp();
    static bool GaveUp();

    std::string vantreeAppIdentifier;
    int initializationFailureCount() const { return initializationFailureCount_; }
    const std::map<std::string, internal::TestVariable>& variables() const { return variables_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    platform::Routine RegistrationRoutine(double delay);
    void HandleFailed(const internal::AnalyticsError& error);
    void HandleComplete(const internal::AnalyticsResponse& response);
    void LoadStoredVariables();

    std::map<std::string, internal::TestVariable> variables_;
    int initializationFailureCount_ = 0;
    bool isShared_ = false;
    platform::SubscriptionSet subscriptions_;
};

class BundleVersionUtils {
public:
    // Throws std::invalid_argument for a part that is not a number.
    static std::uint64_t BundleVersionToInt(const std::string& version);
    static bool DoesVersionMeetMinimum(const std::string& version, const std::string& minimum);
};

}  // namespace vantree
