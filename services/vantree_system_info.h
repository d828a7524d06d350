#pragma once
// Device and build facts for the analytics SDK, the ads and the screens, and
// whether the outside services can be reached. A static facade over one
// component created on first use; on the desktop it asks SDL and the OS, and
// checks reachability by asking the service addresses themselves.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/io/log.h"
#include "platform/net/http_client.h"

namespace vantree {

enum class DeviceType {
    Uninitialized = 0,
    Phone = 1,
    Tablet = 2,
    Desktop = 3,
    Web = 4,
    Unknown = 5
};
enum class Reachability {
    Unknown = 0,
    NotReachable = 1,
    ReachableViaWiFi = 2,
    ReachableViaWWAN = 3
};

std::string_view ToString(DeviceType type);
std::string_view ToString(Reachability value);
// Exact, case-sensitive names; anything else is Unknown, logged.
DeviceType ParseDeviceType(std::string_view name);
Reachability ParseReachability(std::string_view name);

class SystemInfoImpl : public platform::Component {
public:
    virtual std::string locale() = 0;
    virtual DeviceType deviceType() = 0;
    virtual std::string bundleVersion() = 0;
    virtual std::string bundleIdentifier() = 0;
    virtual std::optional<std::string> advertisingIdentifier() { return std::nullopt; }
    virtual bool IsAmazonStore() { return false; }
    virtual bool IsGoogleStore() { return false; }
    virtual bool IsIPhoneStore() { return false; }
    virtual bool IsBuildWebGL() { return false; }
    virtual bool IsBuildAndroid() { return false; }
    virtual bool IsBuildIOS() { return false; }
    virtual bool IsBuildDesktop() { return false; }
    virtual bool CanOpenApp(const std::string&) { return false; }
    virtual bool IsReachable() { return true; }
    virtual std::string PlatformIdentifer() { return "Editor"; }
    virtual float ApiLevel() { return 0.0f; }
    virtual std::string DeviceModel() = 0;
    virtual std::string OperatingSystem() = 0;

    Reachability lastReachabilty() const { return lastReachability_; }
    const std::vector<std::string>& loggedStatements() const { return loggedStatements_; }

    // The connectivity report, by value name.
    void onReachabilityUpdated(const std::string& value);

protected:
    void Awake() override;
    void Start() override;

private:
    void HandleLog(platform::LogLevel level, std::string_view message);

    Reachability lastReachability_ = Reachability::Unknown;
    std::vector<std::string> loggedStatements_;
    platform::Subscription logHook_;
};

// The desktop host: SDL for memory and screen, the OS for the model, and a
// request to each service address every few seconds for reachability.
class SystemInfoDesktop : public SystemInfoImpl {
public:
    std::string locale() override;
    DeviceType deviceType() override { return DeviceType::Desktop; }
    std::string bundleVersion() override;
    std::string bundleIdentifier() override;
    bool IsBuildDesktop() override { return true; }
    bool IsReachable() override;
    std::string PlatformIdentifer() override { return "desk"; }
    std::string DeviceModel() override;
    std::string OperatingSystem() override;
    int SystemMemoryMB();
    std::string ScreenSize();

protected:
    void Update(float) override;

private:
    void Check();

    platform::net::HttpClient http_;
    double nextCheck_ = 0.0;
    int pending_ = 0;
    bool anyReached_ = false;
    std::optional<std::string> model_;
};

class SystemInfoManager {
public:
    // The one component, created on an object "SystemInfoManager" when missing.
    static SystemInfoImpl& Impl();

    static std::string BundleVersion() { return Impl().bundleVersion(); }
    static std::string BundleIdentifier() { return Impl().bundleIdentifier(); }
    static std::optional<std::string> AdvertisingIdentifier() {
        return Impl().advertisingIdentifier();
    }
    static std::string Locale() { return Impl().locale(); }
    static DeviceType deviceType() { return Impl().deviceType(); }
    static bool IsPhone() { return deviceType() == DeviceType::Phone; }
    static bool IsTablet() { return deviceType() == DeviceType::Tablet; }
    static std::string Platform();
    static std::string PlatformIdentifer() { return Impl().PlatformIdentifer(); }
    static bool IsAmazonStore() { return Impl().IsAmazonStore(); }
    static bool IsGooglePlay() { return Impl().IsGoogleStore(); }
    static bool IsBuildIOS() { return Impl().IsBuildIOS(); }
    static bool IsBuildAndroid() { return Impl().IsBuildAndroid(); }
    static bool IsBuildDesktop() { return Impl().IsBuildDesktop(); }
    static bool IsReachable() { return Impl().IsReachable(); }
    static Reachability CurrentReachability() { return Impl().lastReachabilty(); }
    static float ApiLevel() { return Impl().ApiLevel(); }
    static std::string DeviceModel() { return Impl().DeviceModel(); }
    // False for a missing minimum; the version compare otherwise.
    static bool CheckMinimumBundleVersion(const std::optional<std::string>& minimum);
    static std::string GetDiagnosticInfo();

    static platform::Event<>& OnReachabilityChanged();

    // The addresses whose answers decide reachability (the services' own).
    static void SetCheckAddresses(std::vector<std::string> urls);
    static const std::vector<std::string>& CheckAddresses();
    // Off: no requests are made and only reports move the reachability.
    static void SetAutomaticChecks(bool enabled);
    static bool AutomaticChecks();
    static void SetBundleVersion(std::string version);
};

}  // namespace vantree
