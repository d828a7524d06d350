/*
 * Answers questions about the device, the build and the network through one shared component made
 * on first use, and checks a list of addresses to keep the reachability current. The frame update
 * moves requests on and starts a round of checks when one is due. Each answer counts the round
 * down, and the last one passes the result by name to the reachability handler, which raises the
 * change event only for a new value. The address list, the automatic switch and the version
 * override are kept in static state outside the component, so they can be set before it exists.
 */
#include "services/vantree_system_info.h"

#include <SDL.h>
#include <fmt/format.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "services/vantree_analytics.h"

namespace vantree {

namespace {

// Kept apart from the component, so subscribers and settings remain if the component goes away and
// Impl() builds another.
struct State {
    platform::WeakRef<SystemInfoImpl> impl;
    platform::Event<> changed;
    std::vector<std::string> addresses;
    // When false no new round starts, but Update still polls, so a round already under way
    // finishes and reports.
    bool automatic = true;
    std::string bundleVersion;
};

// Built on the first call, so setters also work from the static initialization of other source
// files.
State& SystemInfoState() {
    static State state;
    return state;
}

// Counted from the start of a round, not from its end. The shorter timeout below is meant to let a
// round finish before the next is due.
constexpr double kCheckInterval = 5.0;
constexpr double kCheckTimeout = 2.0;

}  // namespace

// These names are also what ParseDeviceType compares against, so changing a label changes which
// text it accepts.
std::string_view ToString(DeviceType type) {
    switch (type) {
        case DeviceType::Uninitialized:
            return "Uninitialized";
        case DeviceType::Phone:
            return "Phone";
        case DeviceType::Tablet:
            return "Tablet";
        case DeviceType::Desktop:
            return "Desktop";
        case DeviceType::Web:
            return "Web";
        case DeviceType::Unknown:
            return "Unknown";
    }
    // Reached only by a value outside the enumerators; leaving out a default case lets compilers
    // warn about an unhandled one.
    return "Unknown";
}

std::string_view ToString(Reachability value) {
    switch (value) {
        case Reachability::Unknown:
            return "Unknown";
        case Reachability::NotReachable:
            return "NotReachable";
        case Reachability::ReachableViaWiFi:
            return "ReachableViaWiFi";
        case Reachability::ReachableViaWWAN:
            return "ReachableViaWWAN";
    }
    return "Unknown";
}

DeviceType ParseDeviceType(std::string_view name) {
    // Unknown is the upper bound, so an enumerator placed after it would not be found. The match
    // is exact: "phone" gives a warning and Unknown, "Phone" gives Phone.
    for (int i = 0; i <= static_cast<int>(DeviceType::Unknown); ++i) {
        if (ToString(static_cast<DeviceType>(i)) == name) {
            return static_cast<DeviceType>(i);
        }
    }
    platform::Log::Warning(fmt::format("Unknown DeviceType name: {}", name));
    return DeviceType::Unknown;
}

Reachability ParseReachability(std::string_view name) {
    // The bound is ReachableViaWWAN; a value added after it needs the bound moved as well.
    for (int i = 0; i <= static_cast<int>(Reachability::ReachableViaWWAN); ++i) {
        if (ToString(static_cast<Reachability>(i)) == name) {
            return static_cast<Reachability>(i);
        }
    }
    platform::Log::Warning(fmt::format("Unknown Reachability name: {}", name));
    return Reachability::Unknown;
}

void SystemInfoImpl::Awake() {
    platform::GameObject::DontDestroyOnLoad(GetGameObject());
}

void SystemInfoImpl::Start() {
    platform::Log::Info(fmt::format(
        "*********\n{}\n{}\n{}\n{}\n{}\nApiLevel: {}\n", DeviceModel(), ToString(deviceType()),
        OperatingSystem(), SystemInfoManager::Platform(), PlatformIdentifer(), ApiLevel()));
    logHook_ = platform::Log::AddHook(
        [this](platform::LogLevel level, std::string_view message) { HandleLog(level, message); });
}

// Keeps the ten latest messages of level Error or above; the eleventh pushes out the oldest.
void SystemInfoImpl::HandleLog(platform::LogLevel level, std::string_view message) {
    if (level < platform::LogLevel::Error) {
        return;
    }
    loggedStatements_.push_back(fmt::format("<color=red>ERROR: {}\n{}</color>", message, ""));
    while (loggedStatements_.size() > 10) {
        loggedStatements_.erase(loggedStatements_.begin());
    }
}

void SystemInfoImpl::onReachabilityUpdated(const std::string& value) {
    platform::Log::Info("onReachabilityUpdated: " + value);
    const Reachability next = ParseReachability(value);
    // Rounds that repeat the same result end here, so listeners hear of changes only. Text that
    // does not parse counts as Unknown and can itself be a change.
    if (next == lastReachability_) {
        return;
    }
    platform::Log::Info(fmt::format("updating reachability: {}", ToString(next)));
    // Stored before the event is raised, so a listener that asks for the reachability gets the new
    // value.
    lastReachability_ = next;
    SystemInfoState().changed.Invoke();
}

std::string SystemInfoDesktop::locale() {
    const char* lang = std::getenv("LANG");
    std::string text = lang != nullptr ? lang : "en_US";
    // Cuts the encoding off: "de_DE.UTF-8" becomes "de_DE". Without a dot find() returns npos and
    // the whole text is kept.
    return text.substr(0, text.find('.'));
}

std::string SystemInfoDesktop::bundleVersion() {
    return SystemInfoState().bundleVersion.empty() ? platform::Application::Version()
                                                   : SystemInfoState().bundleVersion;
}

std::string SystemInfoDesktop::bundleIdentifier() {
    return "com.hearts.desktop";
}

bool SystemInfoDesktop::IsReachable() {
    // Unknown counts as not reachable.
    return lastReachabilty() == Reachability::ReachableViaWiFi ||
           lastReachabilty() == Reachability::ReachableViaWWAN;
}

std::string SystemInfoDesktop::DeviceModel() {
    // Looked up once and then kept. If the product name is unreadable or empty, the machine
    // architecture such as "x86_64" stands in, and "desktop" if uname fails too.
    if (!model_) {
        std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
        std::string name;
        if (!std::getline(in, name) || name.empty()) {
            utsname u{};
            name = uname(&u) == 0 ? std::string(u.machine) : "desktop";
        }
        model_ = name;
    }
    return *model_;
}

std::string SystemInfoDesktop::OperatingSystem() {
    utsname u{};
    if (uname(&u) != 0) {
        return SDL_GetPlatform();
    }
    return fmt::format("{} {}", u.sysname, u.release);
}

int SystemInfoDesktop::SystemMemoryMB() {
    return SDL_GetSystemRAM();
}

std::string SystemInfoDesktop::ScreenSize() {
    SDL_DisplayMode mode{};
    // The init test comes first and short-circuits, so the display is not queried while SDL's
    // video subsystem is down.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetCurrentDisplayMode(0, &mode) != 0) {
        return "headless";
    }
    return fmt::format("{}x{}", mode.w, mode.h);
}

void SystemInfoDesktop::Update(float) {
    // Must run before the early return: answers arrive through polling, and without them pending_
    // would not fall to 0 and no further round could start.
    http_.Poll();
    // Rounds must not overlap, since they share pending_ and anyReached_.
    if (!SystemInfoState().automatic || SystemInfoState().addresses.empty() || pending_ > 0) {
        return;
    }
    const double now = platform::Time::RealtimeExact();
    if (now < nextCheck_) {
        return;
    }
    // A round started at 12.0 seconds puts the next at 17.0 at the earliest.
    nextCheck_ = now + kCheckInterval;
    Check();
}

void SystemInfoDesktop::Check() {
    anyReached_ = false;
    // The full count is set before the first Send, so an early answer cannot end the round while
    // requests are still to go out. The list must not be empty, as only an answer reports a
    // result; Update checks that.
    pending_ = static_cast<int>(SystemInfoState().addresses.size());
    for (const auto& url : SystemInfoState().addresses) {
        platform::net::HttpRequest request;
        request.method = "GET";
        request.url = url;
        request.timeoutSeconds = kCheckTimeout;
        http_.Send(std::move(request), [this](const platform::net::HttpResponse& response) {
            // Any HTTP answer, even an error status, means the host is there.
            anyReached_ = anyReached_ || !response.isNetworkError;
            // Only the last answer reports. With three addresses, two network errors and one reply
            // give "ReachableViaWiFi"; three errors give "NotReachable". The check does not tell
            // the kind of connection, so success is reported as WiFi.
            if (--pending_ == 0) {
                onReachabilityUpdated(anyReached_ ? "ReachableViaWiFi" : "NotReachable");
            }
        });
    }
}

// Calls that go through here create the component if it is missing, so even a plain query can add
// an object.
SystemInfoImpl& SystemInfoManager::Impl() {
    if (auto* impl = SystemInfoState().impl.Get()) {
        return *impl;
    }
    auto& object = platform::GameObject::Create("SystemInfoManager");
    auto& impl = object.AddComponent<SystemInfoDesktop>();
    SystemInfoState().impl = &impl;
    return impl;
}

std::string SystemInfoManager::Platform() {
    auto& impl = Impl();
    // The first flag that holds decides, so the order matters if an implementation sets more than
    // one. Only Android builds are split further, by store.
    if (impl.IsBuildIOS()) {
        return "ios";
    }
    if (impl.IsBuildWebGL()) {
        return "facebook";
    }
    if (impl.IsBuildAndroid()) {
        return impl.IsAmazonStore() ? "amazon" : "google";
    }
    if (impl.IsBuildDesktop()) {
        return "desktop";
    }
    return "unknown";
}

bool SystemInfoManager::CheckMinimumBundleVersion(const std::optional<std::string>& minimum) {
    // A missing minimum counts as not met, rather than as no requirement.
    if (!minimum) {
        return false;
    }
    return BundleVersionUtils::DoesVersionMeetMinimum(BundleVersion(), *minimum);
}

std::string SystemInfoManager::GetDiagnosticInfo() {
    // The ordered type keeps the keys in the order they are assigned; nlohmann's default type
    // would sort them by name.
    nlohmann::ordered_json info;
    info["bundleVersion"] = BundleVersion();
    info["bundleIdentifier"] = BundleIdentifier();
    info["deviceModel"] = DeviceModel();
    info["engineDeviceType"] = "Desktop";
    info["deviceType"] = std::string(ToString(deviceType()));
    info["operatingSystem"] = Impl().OperatingSystem();
    info["runtimePlatform"] = SDL_GetPlatform();
    info["platform"] = Platform();
    return info.dump();
}

platform::Event<>& SystemInfoManager::OnReachabilityChanged() {
    return SystemInfoState().changed;
}
void SystemInfoManager::SetCheckAddresses(std::vector<std::string> urls) {
    // Replaces the whole list. A round under way keeps the count it started with, and the new
    // addresses are used from the next round; an empty list stops further rounds.
    SystemInfoState().addresses = std::move(urls);
}
const std::vector<std::string>& SystemInfoManager::CheckAddresses() {
    return SystemInfoState().addresses;
}
void SystemInfoManager::SetAutomaticChecks(bool enabled) {
    SystemInfoState().automatic = enabled;
}
bool SystemInfoManager::AutomaticChecks() {
    return SystemInfoState().automatic;
}
void SystemInfoManager::SetBundleVersion(std::string version) {
    // An empty string removes the override, and bundleVersion() returns the application's own
    // version again.
    SystemInfoState().bundleVersion = std::move(version);
}

}  // namespace vantree
