/*
 * Registers the installation with the analytics server, keeps the test variables it returns and
 * stamps game events for the queue. Analytics::Awake subscribes to the service's events and starts
 * RegistrationRoutine, which calls AnalyticsService::Initialize. The answer passes through
 * OnInitializationRequestComplete to HandleComplete, which merges and stores the variables that
 * GetVariable reads, or to HandleFailed, which retries with a growing delay or gives up. All of
 * this shares one SdkState reached through S(). Events logged before the service exists wait there
 * and are replayed when it is created.
 */
#include "services/vantree_analytics.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>
#include <stdexcept>

#include "platform/engine/game_object.h"
#include "platform/io/guid.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "services/vantree_data_logger.h"
#include "services/vantree_event_queue.h"
#include "services/vantree_system_info.h"

namespace vantree {

using internal::AnalyticsError;
using internal::AnalyticsResponse;
using internal::AnalyticsService;
using internal::RestResponse;
using internal::TestVariable;

namespace {

// Owns the service but only refers weakly to the two components, which belong to their game
// objects. The deferred list fills only while service is null, and gaveUp stays set until
// Shutdown.
struct SdkState {
    std::unique_ptr<AnalyticsService> service;
    std::vector<std::pair<std::string, Parameters>> deferred;
    platform::WeakRef<Analytics> shared;
    platform::WeakRef<internal::RestRequestHandler> rest;
    bool gaveUp = false;
};

SdkState& S() {
    static SdkState state;
    return state;
}

// The characters pass through as unsigned char because std::tolower is undefined for negative
// values, which a plain char can hold.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Accepts the type as a number from 0 to 3 or as the exact name ToString gives. A 4 or a
// lower-case "int" throws, and the callers that read whole documents then reject the document.
VariableType ParseVariableType(const Json& j) {
    if (j.is_number_integer()) {
        const int v = j.get<int>();
        if (v < 0 || v > 3) {
            throw std::runtime_error(fmt::format("unknown VariableType {}", v));
        }
        return static_cast<VariableType>(v);
    }
    const auto name = j.get<std::string>();
    for (int i = 0; i <= 3; ++i) {
        if (ToString(static_cast<VariableType>(i)) == name) {
            return static_cast<VariableType>(i);
        }
    }
    throw std::runtime_error("unknown VariableType " + name);
}

// A missing key and an explicit null both mean no value; another non-text value throws. The
// contains check must come first, since operator[] on a const Json needs an existing key.
std::optional<std::string> OptionalString(const Json& j, const char* key) {
    if (!j.contains(key) || j[key].is_null()) {
        return std::nullopt;
    }
    return j[key].get<std::string>();
}

// The flag is set before the event fires, so a listener that asks GaveUp() gets true, and code
// that subscribes too late can still find out.
void GiveUp() {
    S().gaveUp = true;
    Analytics::onInitializationGaveUp().Invoke();
}

}  // namespace

AnalyticsSettings& AnalyticsSettings::Current() {
    static AnalyticsSettings settings;
    return settings;
}

// These names are also the stored and transmitted form: TestVariable::ToJson writes them and
// ParseVariableType compares against them, so renaming one makes variables saved earlier
// unreadable.
std::string_view ToString(VariableType type) {
    switch (type) {
        case VariableType::Int:
            return "Int";
        case VariableType::Float:
            return "Float";
        case VariableType::String:
            return "String";
        case VariableType::Bool:
            return "Bool";
    }
    return "Int";
}

namespace internal {

// Converts by the JSON value's own kind, not by the declared type. True gives 1, and the text "12"
// gives 12.
int TestVariable::IntValue() const {
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    if (value.is_number_integer()) {
        return value.get<int>();
    }
    if (value.is_number_float()) {
        // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
        // 4.
        return static_cast<int>(std::nearbyint(value.get<double>()));
    }
    if (value.is_string()) {
        const auto text = value.get<std::string>();
        std::size_t used = 0;
        const int v = std::stoi(text, &used);
        // std::stoi stops at the first character it cannot use, so "12abc" would pass as 12; used
        // is 2 but the size is 5, and the text is refused.
        if (used != text.size()) {
            throw std::invalid_argument("not an integer: " + text);
        }
        return v;
    }
    throw std::runtime_error("value does not convert to Int");
}

// Follows IntValue, with whole numbers accepted as well and the same demand that the text be used
// up: "1.5" passes and "1.5x" throws.
float TestVariable::FloatValue() const {
    if (value.is_boolean()) {
        return value.get<bool>() ? 1.0f : 0.0f;
    }
    if (value.is_number()) {
        return value.get<float>();
    }
    if (value.is_string()) {
        const auto text = value.get<std::string>();
        std::size_t used = 0;
        const float v = std::stof(text, &used);
        if (used != text.size()) {
            throw std::invalid_argument("not a number: " + text);
        }
        return v;
    }
    throw std::runtime_error("value does not convert to Float");
}

// Numbers other than 0 are true, so 0.5 is too. Text must spell true or false in any letter case;
// "1" as text throws.
bool TestVariable::BoolValue() const {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number()) {
        return value.get<double>() != 0.0;
    }
    if (value.is_string()) {
        const auto text = Lower(value.get<std::string>());
        if (text == "true" || text == "false") {
            return text == "true";
        }
    }
    throw std::runtime_error("value does not convert to Bool");
}

// Does no conversion: a variable declared String that holds a number throws, and GetVariable then
// reports failure.
std::string TestVariable::StringValue() const {
    if (!value.is_string()) {
        throw std::runtime_error("value is not text");
    }
    return value.get<std::string>();
}

Json TestVariable::ToJson() const {
    return Json{{"name", name}, {"type", std::string(vantree::ToString(type))}, {"value", value}};
}

// Reads both the server's entries and the ones LoadStoredVariables finds, so the shape must stay
// in step with ToJson. A missing name or type throws, while a missing value becomes null, which
// none of the conversions accepts.
TestVariable TestVariable::FromJson(const Json& j) {
    TestVariable v;
    v.name = j.at("name").get<std::string>();
    v.type = ParseVariableType(j.at("type"));
    v.value = j.contains("value") ? j["value"] : Json(nullptr);
    return v;
}

Json AnalyticsError::ToJson() const {
    return Json{{"code", code},
                {"error", error},
                {"innerError", innerError ? Json(*innerError) : Json(nullptr)}};
}

// Absent parts are written as null and empty lists as [], so the logged answer shows the same keys
// each time.
Json AnalyticsResponse::ToJson() const {
    Json j;
    j["userId"] = userId ? Json(*userId) : Json(nullptr);
    j["variables"] = Json::array();
    for (const auto& v : variables) {
        j["variables"].push_back(v.ToJson());
    }
    j["joinedABTests"] = Json::array();
    for (const auto& t : joinedABTests) {
        j["joinedABTests"].push_back(
            {{"testName", t.testName}, {"cohortName", t.cohortName}, {"isNewUser", t.isNewUser}});
    }
    j["error"] = error ? error->ToJson() : Json(nullptr);
    return j;
}

// The handler is created on first need. As the reference is weak, a handler destroyed in the
// meantime is replaced at the next call.
RestRequestHandler& RestRequestHandler::Shared() {
    if (auto* handler = S().rest.Get()) {
        return *handler;
    }
    auto& handler =
        platform::GameObject::Create("RestRequestHandler").AddComponent<RestRequestHandler>();
    S().rest = &handler;
    return handler;
}

void RestRequestHandler::Awake() {
    platform::GameObject::DontDestroyOnLoad(GetGameObject());
}

// Hands the outcome to response in every branch. A simulated failure or an empty address calls it
// before this function returns, so callers must have their listeners in place beforehand.
void RestRequestHandler::MakePostRequest(const std::string& url, const std::string& body,
                                         std::function<void(const RestResponse&)> response) {
    const auto& settings = AnalyticsSettings::Current();
    if (settings.networkRequestFailureRate > 0.0f) {
        static std::mt19937 rng{std::random_device{}()};
        const float r = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
        // At a rate of 0.25 about a quarter of the requests fail here without being sent; at 0 the
        // whole block is skipped.
        if (r < settings.networkRequestFailureRate) {
            RestResponse simulated;
            simulated.isNetworkError = true;
            simulated.error = fmt::format("Simulated network failure {} < {}", r,
                                          settings.networkRequestFailureRate);
            response(simulated);
            return;
        }
    }
    // Reported as a network error, which HandleFailed answers with a retry, so setting the address
    // later lets a following attempt go through.
    if (url.empty()) {
        RestResponse missing;
        missing.isNetworkError = true;
        missing.error = "No address is set";
        response(missing);
        return;
    }
    platform::net::HttpRequest request;
    request.url = url;
    request.body = body;
    request.headers = {{"Content-Type", "application/json"}};
    request.timeoutSeconds = settings.requestTimeoutSeconds;
    // The callback is moved into the lambda because the answer can arrive after this function has
    // returned.
    Shared().http_.Send(std::move(request),
                        [response = std::move(response)](const platform::net::HttpResponse& r) {
                            RestResponse answer;
                            answer.code = r.status;
                            if (!r.error.empty()) {
                                answer.error = r.error;
                            }
                            answer.isHttpError = r.isHttpError;
                            answer.isNetworkError = r.isNetworkError;
                            // The body is passed on only for a success; after an error, json stays
                            // empty and the reader has just code and error.
                            if (!answer.isError()) {
                                answer.json = r.body;
                            }
                            response(answer);
                        });
}

AnalyticsService* AnalyticsService::service() {
    return S().service.get();
}

platform::Event<>& AnalyticsService::OnServiceAvailable() {
    static platform::Event<> event;
    return event;
}
platform::Event<const AnalyticsResponse&>& AnalyticsService::OnInitializationComplete() {
    static platform::Event<const AnalyticsResponse&> event;
    return event;
}
platform::Event<const AnalyticsError&>& AnalyticsService::OnInitializationFailed() {
    static platform::Event<const AnalyticsError&> event;
    return event;
}

// The first call builds the service, and later ones, such as retries from RegistrationRoutine,
// only send the registration again. That keeps the IDs and the data logger from being set up
// twice.
void AnalyticsService::Initialize(const std::string& appId) {
    if (auto* existing = service()) {
        existing->MakeRegistrationRequest();
        return;
    }
    auto created = std::make_unique<AnalyticsService>();
    created->applicationIdentifier_ = appId;
    // The installation ID is made once and saved at once, so later runs on the same preferences
    // register under the same ID.
    if (!platform::PlayerPrefs::HasKey(StoredUidKey)) {
        platform::PlayerPrefs::SetString(StoredUidKey, Lower(platform::Guid::NewGuid().ToString()));
        platform::PlayerPrefs::Save();
    }
    created->installationId_ = platform::PlayerPrefs::GetString(StoredUidKey);
    if (platform::PlayerPrefs::HasKey(StoredPlayerIdKey)) {
        created->playerId_ = platform::PlayerPrefs::GetString(StoredPlayerIdKey);
    }
    // The service must be in place before the event and the replay below: LogEvent looks it up and
    // would put the events back on the deferred list.
    S().service = std::move(created);
    OnServiceAvailable().Invoke();
    OnServiceAvailable().Clear();
    auto deferred = std::move(S().deferred);
    S().deferred.clear();
    for (auto& [name, parameters] : deferred) {
        // Replayed in the order they were logged. LogEvent stamps the date here, so these events
        // carry the time of the replay.
        LogEvent(name, std::move(parameters));
    }
    S().service->MakeRegistrationRequest();
    internal::DataLogger::Create(S().service->PartitionKey());
}

// Built anew for each attempt, so bundle and device values are read again while the application
// and installation IDs stay as Initialize set them.
std::string AnalyticsService::RegisterRequestJson() const {
    Json j;
    j["applicationId"] = applicationIdentifier_;
    j["installationId"] = installationId_;
    j["bundleId"] = SystemInfoManager::BundleIdentifier();
    j["bundleVersion"] = SystemInfoManager::BundleVersion();
    j["device"] = SystemInfoManager::DeviceModel();
    j["platform"] = "Android";
    j["playerId"] = nullptr;
    return j.dump();
}

void AnalyticsService::MakeRegistrationRequest() {
    const std::string body = RegisterRequestJson();
    platform::Log::Info("AnalyticsService: initializing");
    RestRequestHandler::MakePostRequest(AnalyticsSettings::Current().registerUrl, body,
                                        &AnalyticsService::OnInitializationRequestComplete);
}

// Turns the raw answer into one of two events. An answer is accepted whole or not at all: parsed
// is not handed on until the try block has ended without an exception.
void AnalyticsService::OnInitializationRequestComplete(const RestResponse& response) {
    if (response.isError()) {
        AnalyticsError error;
        // The HTTP status is kept so that HandleFailed can tell 503, which it retries, from 404,
        // which it does not. Other failures get the network code.
        error.code = response.isHttpError ? response.code : NetworkErrorCode;
        error.error = response.error.value_or("");
        OnInitializationFailed().Invoke(error);
        return;
    }
    // A missing body becomes empty text, which Json::parse refuses, so it ends in the catch block
    // like other unreadable answers.
    const std::string body = response.json.value_or("");
    platform::Log::Info(fmt::format("AnalyticsService: raw {}", body));
    AnalyticsResponse parsed;
    try {
        const Json j = Json::parse(body);
        if (!j.is_object()) {
            throw std::runtime_error("the answer is not an object");
        }
        parsed.userId = OptionalString(j, "userId");
        // A list that is absent or not an array is skipped, but one malformed entry inside an
        // array throws and discards the entire answer.
        if (j.contains("variables") && j["variables"].is_array()) {
            for (const auto& v : j["variables"]) {
                parsed.variables.push_back(TestVariable::FromJson(v));
            }
        }
        if (j.contains("joinedABTests") && j["joinedABTests"].is_array()) {
            for (const auto& t : j["joinedABTests"]) {
                parsed.joinedABTests.push_back({t.at("testName").get<std::string>(),
                                                t.at("cohortName").get<std::string>(),
                                                t.value("isNewUser", false)});
            }
        }
        if (j.contains("error") && !j["error"].is_null()) {
            const auto& e = j["error"];
            parsed.error =
                AnalyticsError{e.value("code", std::int64_t{0}), e.value("error", std::string()),
                               OptionalString(e, "innerError")};
        }
    } catch (const std::exception& e) {
        // An answer we cannot read is no answer: retried like a lost one.
        AnalyticsError error;
        error.code = NetworkErrorCode;
        error.error = fmt::format("Unreadable registration answer: {}", e.what());
        platform::Log::Warning(error.error);
        OnInitializationFailed().Invoke(error);
        return;
    }
    platform::Log::Info(fmt::format("AnalyticsService: {}", parsed.ToJson().dump()));
    // An error inside a readable answer wins over its variables, which are then not passed on. Its
    // code goes through the same retry rule as an HTTP status.
    if (parsed.error) {
        OnInitializationFailed().Invoke(*parsed.error);
        return;
    }
    DataLogger::InitializationComplete();
    OnInitializationComplete().Invoke(parsed);
}

// Without a service only the name and parameters are kept. With one, the event takes the IDs valid
// at this moment, so events logged before SetPlayerId carry the earlier player ID.
void AnalyticsService::LogEvent(const std::string& eventName, Parameters parameters) {
    auto* svc = service();
    if (svc == nullptr) {
        S().deferred.emplace_back(eventName, std::move(parameters));
        return;
    }
    AnalyticsEvent e;
    e.eventName = eventName;
    e.eventDate = UtcClock::FormatMillis(UtcClock::Now());
    e.eventData = std::move(parameters);
    e.applicationId = svc->applicationIdentifier_;
    e.installationId = svc->installationId_;
    e.bundleId = SystemInfoManager::BundleIdentifier();
    e.bundleVersion = SystemInfoManager::BundleVersion();
    e.device = SystemInfoManager::DeviceModel();
    e.playerId = svc->playerId_;
    AnalyticsEventQueue::Add(e);
}

// Needs a service, so it throws if called before Initialize. The ID is assigned before
// PartitionKey() is read, so the data logger receives a key computed from the current state.
void AnalyticsService::SetPlayerId(const std::string& playerId) {
    auto* svc = service();
    if (svc == nullptr) {
        throw std::logic_error("the analytics service does not exist yet");
    }
    svc->playerId_ = playerId;
    DataLogger::SetPartitionKey(svc->PartitionKey());
}

// Clears the shared state as well as the service, so a following run does not inherit waiting
// events, a set gaveUp flag or old listeners for the service's arrival.
void AnalyticsService::Shutdown() {
    S().service.reset();
    S().deferred.clear();
    S().gaveUp = false;
    OnServiceAvailable().Clear();
}

}  // namespace internal

Analytics& Analytics::Create() {
    return platform::GameObject::Create("Analytics").AddComponent<Analytics>();
}

Analytics* Analytics::sharedManager() {
    return S().shared.Get();
}

platform::Event<const ABTestDetails&>& Analytics::onJoinedABTest() {
    static platform::Event<const ABTestDetails&> event;
    return event;
}
platform::Event<>& Analytics::onVariablesUpdated() {
    static platform::Event<> event;
    return event;
}
platform::Event<>& Analytics::onInitializationComplete() {
    static platform::Event<> event;
    return event;
}
platform::Event<>& Analytics::onInitializationGaveUp() {
    static platform::Event<> event;
    return event;
}
bool Analytics::GaveUp() {
    return S().gaveUp;
}

// Sets up the shared instance. The identifier on the component wins over the one in
// AnalyticsSettings, and with neither the component gives up without subscribing or registering.
void Analytics::Awake() {
    if (vantreeAppIdentifier.empty()) {
        vantreeAppIdentifier = AnalyticsSettings::Current().appIdentifier;
    }
    if (vantreeAppIdentifier.empty()) {
        platform::Log::Error(
            fmt::format("{} is missing vantreeAppIdentifier", "Vantree.Analytics"));
        GiveUp();
        return;
    }
    // The duplicate leaves before isShared_ is set, so its OnDestroy does not shut down the
    // service that the first instance uses.
    if (auto* other = sharedManager(); other != nullptr && other != this) {
        platform::Log::Error(
            fmt::format("Multiple {} objects detected. Skipping dup initialization",
                        "Vantree.Analytics, Vantree"));
        platform::GameObject::Destroy(&GetGameObject());
        return;
    }
    S().shared = this;
    isShared_ = true;
    platform::GameObject::DontDestroyOnLoad(GetGameObject());
    // Values saved by an earlier run are loaded first, so GetVariable can answer before the server
    // does, or without it.
    LoadStoredVariables();
    // Both handlers are attached before the routine starts, because a request without an address
    // fails inside the call and its event would otherwise be missed.
    subscriptions_ +=
        AnalyticsService::OnInitializationComplete().Add(this, &Analytics::HandleComplete);
    subscriptions_ +=
        AnalyticsService::OnInitializationFailed().Add(this, &Analytics::HandleFailed);
    StartRoutine(RegistrationRoutine(0.0));
    // Needs no waiting for the registration: if the service does not exist yet, LogEvent defers
    // the event.
    LogSessionStart(SessionStartType::Launch);
}

void Analytics::OnDestroy() {
    // The shared front ends with its run, and the service with it.
    if (isShared_) {
        AnalyticsService::Shutdown();
        S().shared.Reset();
    }
}

// The entries are read into a separate map and moved over only when all are good. One unreadable
// entry leaves variables_ empty, and callers get their defaults until the server answers.
void Analytics::LoadStoredVariables() {
    if (!platform::PlayerPrefs::HasKey(StoredVariablesKey)) {
        return;
    }
    try {
        const Json stored = Json::parse(platform::PlayerPrefs::GetString(StoredVariablesKey));
        std::map<std::string, TestVariable> loaded;
        for (const auto& [name, v] : stored.items()) {
            loaded[name] = TestVariable::FromJson(v);
        }
        variables_ = std::move(loaded);
    } catch (const std::exception& e) {
        platform::Log::Exception(
            fmt::format("Stored analytics variables unreadable: {}", e.what()));
        variables_.clear();
    }
}

// A delay of 0 goes straight to the registration. The wait object lives in the coroutine's frame,
// so the lambda's reference to it stays valid while the routine is suspended.
platform::Routine Analytics::RegistrationRoutine(double delay) {
    if (delay > 0.0) {
        internal::WaitForSeconds wait(delay);
        co_await platform::WaitWhile([&wait] { return wait.KeepWaiting(); });
    }
    AnalyticsService::Initialize(vantreeAppIdentifier);
}

// Network errors and codes 500 to 599 are retried without a limit on attempts; other codes end in
// GiveUp.
void Analytics::HandleFailed(const AnalyticsError& error) {
    if (error.code == AnalyticsService::NetworkErrorCode ||
        (error.code >= 500 && error.code <= 599)) {
        // The count is used before it is raised. A count of 0 waits 1 second and 3 waits 8, while
        // 5 would give 32 and is cut to 30.
        const double delay = std::min(30.0, std::pow(2.0, initializationFailureCount_));
        ++initializationFailureCount_;
        StartRoutine(RegistrationRoutine(delay));
        return;
    }
    platform::Log::Error(
        fmt::format("Initialization Failed with unrecoverable error: {}", error.ToJson().dump()));
    GiveUp();
}

// Merges the answer into the known variables: a variable it does not name keeps its old value. An
// answer without variables skips the saving, the update event and the joined tests, but still
// fires onInitializationComplete.
void Analytics::HandleComplete(const AnalyticsResponse& response) {
    if (!response.variables.empty()) {
        std::string names;
        for (const auto& v : response.variables) {
            variables_[v.name] = v;
            names += fmt::format("\t{}\n", v.name);
        }
        Json store = Json::object();
        // Saves the whole merged map, not just the new answer, keyed by name as
        // LoadStoredVariables expects.
        for (const auto& [name, v] : variables_) {
            store[name] = v.ToJson();
        }
        platform::PlayerPrefs::SetString(StoredVariablesKey, store.dump());
        onVariablesUpdated().Invoke();
        platform::Log::Info(fmt::format("Variables loaded:\n{}", names));
        if (onJoinedABTest().HasListeners() && !response.joinedABTests.empty()) {
            // Tests are announced after the new values are in variables_ and saved, so a listener
            // can read its cohort's variables right away.
            for (const auto& test : response.joinedABTests) {
                onJoinedABTest().Invoke(test);
            }
        } else {
            platform::Log::Info("No AB tests found");
        }
    } else {
        platform::Log::Info("Analytics: no variables found.");
    }
    onInitializationComplete().Invoke();
}

// The requested type must equal the declared one; only then is the stored value converted. A
// variable declared Int that holds the text "12" gives 12, but asking for it as Float fails. On
// false the caller's value is left untouched.
bool Analytics::GetVariable(const std::string& name, VariableType type, Json& value) const {
    auto it = variables_.find(name);
    if (it == variables_.end()) {
        platform::Log::Warning(fmt::format("Test variable '{}' is not defined", name));
        return false;
    }
    if (it->second.type != type) {
        platform::Log::Error(fmt::format(
            "Test variable type mismatch. Requested type '{}' does not match actual type '{}'",
            ToString(type), ToString(it->second.type)));
        return false;
    }
    try {
        switch (type) {
            case VariableType::Int:
                value = it->second.IntValue();
                break;
            case VariableType::Float:
                value = it->second.FloatValue();
                break;
            case VariableType::String:
                value = it->second.StringValue();
                break;
            case VariableType::Bool:
                value = it->second.BoolValue();
                break;
        }
    } catch (const std::exception& e) {
        platform::Log::Exception(fmt::format("Test variable '{}': {}", name, e.what()));
        return false;
    }
    return true;
}

// This and the three overloads below return the default when there is no shared instance, the name
// is unknown, the type differs or the conversion fails.
int Analytics::GetVariable(const std::string& name, int defaultValue) {
    Json v;
    auto* a = sharedManager();
    return a != nullptr && a->GetVariable(name, VariableType::Int, v) ? v.get<int>() : defaultValue;
}
float Analytics::GetVariable(const std::string& name, float defaultValue) {
    Json v;
    auto* a = sharedManager();
    return a != nullptr && a->GetVariable(name, VariableType::Float, v) ? v.get<float>()
                                                                        : defaultValue;
}
std::string Analytics::GetVariable(const std::string& name, const std::string& defaultValue) {
    Json v;
    auto* a = sharedManager();
    return a != nullptr && a->GetVariable(name, VariableType::String, v) ? v.get<std::string>()
                                                                         : defaultValue;
}
bool Analytics::GetVariable(const std::string& name, bool defaultValue) {
    Json v;
    auto* a = sharedManager();
    return a != nullptr && a->GetVariable(name, VariableType::Bool, v) ? v.get<bool>()
                                                                       : defaultValue;
}

void Analytics::LogEvent(const std::string& eventName, Parameters parameters) {
    AnalyticsService::LogEvent(eventName, std::move(parameters));
}

void Analytics::LogRevenueEvent(RevenueEventType eventType, const std::string& currency,
                                float value) {
    // Indexed by the enum's numeric value, so the order must match RevenueEventType, and a new
    // enumerator needs a name here to keep the index within the array.
    static constexpr const char* names[] = {"Unknown", "Interstitial", "Banner", "RewardedVideo"};
    Parameters p;
    p["Type"] = names[static_cast<int>(eventType)];
    p["Currency"] = currency;
    p["Value"] = internal::Float32(value);
    LogEvent("Revenue", std::move(p));
}

void Analytics::LogSessionStart(SessionStartType sessionType) {
    LogEvent(
        "SessionStart",
        Parameters{{"SessionType", sessionType == SessionStartType::Launch ? "Launch" : "Resume"}});
}

void Analytics::SetPlayerId(const std::string& playerId) {
    AnalyticsService::SetPlayerId(playerId);
}

// Reads the list as key, value, key, value: "level", 3, "mode", "easy" becomes {"level": 3,
// "mode": "easy"}. An odd count gives null and an empty list {}. A repeated key keeps its last
// value, and a key that is not text throws.
Parameters Analytics::ParametersOf(const std::vector<Json>& args) {
    if (args.size() % 2 != 0) {
        platform::Log::Error(
            "AnalyticsManager Error: Parameters requires an even number of arguments!");
        return nullptr;
    }
    Parameters p = Json::object();
    for (std::size_t i = 0; i < args.size(); i += 2) {
        p[args[i].get<std::string>()] = args[i + 1];
    }
    return p;
}

std::uint64_t BundleVersionUtils::BundleVersionToInt(const std::string& version) {
    std::uint64_t total = 0;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        if (start > version.size()) {
            break;
        }
        const auto end = version.find('.', start);
        const std::string text =
            version.substr(start, end == std::string::npos ? end : end - start);
        // std::stoull alone would accept a leading sign or space, so each character is checked to
        // be a digit first.
        if (text.empty() || !std::all_of(text.begin(), text.end(),
                                         [](unsigned char c) { return std::isdigit(c); })) {
            throw std::invalid_argument("not a version part: '" + text + "'");
        }
        static constexpr int shifts[] = {48, 40, 32, 0};
        total += std::stoull(text) << shifts[part];
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return total;
}

// Parts compare as numbers, not text, so "1.10" meets a minimum of "1.9", and equal versions pass.
// A malformed string on either side throws.
bool BundleVersionUtils::DoesVersionMeetMinimum(const std::string& version,
                                                const std::string& minimum) {
    return BundleVersionToInt(version) >= BundleVersionToInt(minimum);
}

}  // namespace vantree
