/*
 * Gives the SDK its UTC clock, its time formats, its float-to-JSON conversion and the reachability
 * wait, with one optional pinned time that overrides the system clock wherever UtcClock::Now is
 * called.
 */
#include "services/vantree_common.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cmath>

#include "platform/engine/time.h"
#include "services/vantree_system_info.h"

namespace vantree {
namespace internal {

namespace {
std::optional<UtcClock::TimePoint>& PinnedNow() {
    static std::optional<UtcClock::TimePoint> now;
    return now;
}
}  // namespace

UtcClock::TimePoint UtcClock::Now() {
    return PinnedNow() ? *PinnedNow() : std::chrono::system_clock::now();
}

void UtcClock::SetNowForTests(std::optional<TimePoint> now) {
    PinnedNow() = now;
}

std::string UtcClock::FormatMillis(TimePoint t) {
    // Rounds down even for times before 1970, so the milliseconds stay within 0 to 999.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(t);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(t - seconds).count();
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03d}Z", seconds, millis);
}

std::string UtcClock::FormatFileStamp(TimePoint t) {
    return fmt::format("{:%Y-%m-%dT%H-%M-%S}", std::chrono::floor<std::chrono::seconds>(t));
}

Json Float32(float value) {
    // JSON has no form for NaN or infinity, and parsing the text "nan" would throw.
    if (!std::isfinite(value)) {
        return nullptr;
    }
    return Json::parse(fmt::format("{}", value));
}

double FrameTime() {
    return platform::Time::GameTimeExact();
}

}  // namespace internal

WaitForReachabilityChange::WaitForReachabilityChange()
    : subscription_(SystemInfoManager::OnReachabilityChanged().Add([this] { completed_ = true; })) {
}

}  // namespace vantree
