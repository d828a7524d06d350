#pragma once
// The analytics SDK's shared pieces: its JSON type, the UTC clock (settable
// by tests), 32-bit float values as JSON, and the waits its routines use.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/event.h"

namespace vantree {

using Json = nlohmann::ordered_json;
// An ordered parameter map (a JSON object), or null for none.
using Parameters = Json;

namespace internal {

class UtcClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    static TimePoint Now();
    // Tests pin or move the clock; nullopt returns to the system's.
    static void SetNowForTests(std::optional<TimePoint> now);
    // yyyy-MM-ddTHH:mm:ss.fffZ
    static std::string FormatMillis(TimePoint t);
    // yyyy-MM-ddTHH-mm-ss
    static std::string FormatFileStamp(TimePoint t);
};

// A 32-bit float as JSON in its shortest form (0.1f is 0.1, not 0.100000001).
Json Float32(float value);

// Seconds of frame time (the engine's game clock).
double FrameTime();

class WaitForSeconds {
public:
    explicit WaitForSeconds(double delay) { Reset(delay); }
    void Reset(double delay) { timestamp_ = FrameTime() + delay; }
    bool KeepWaiting() const { return FrameTime() < timestamp_; }

private:
    double timestamp_ = 0.0;
};

}  // namespace internal

// Ends at the first reachability report after creation or the last Reset.
class WaitForReachabilityChange {
public:
    WaitForReachabilityChange();
    void Reset() { completed_ = false; }
    void Complete() { completed_ = true; }
    bool KeepWaiting() const { return !completed_; }
    void Dispose() { subscription_.Reset(); }

private:
    bool completed_ = false;
    platform::Subscription subscription_;
};

}  // namespace vantree
