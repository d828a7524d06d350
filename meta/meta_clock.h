#pragma once
// The one clock the meta progression reads: now as a UTC instant and the
// device's offset from UTC. Goal days and login-calendar days follow the
// local calendar; tests set the clock and move it across midnights.
#include <chrono>
#include <optional>

namespace hearts {

class MetaClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Days = std::chrono::sys_days;

    static TimePoint UtcNow();
    // Local time minus UTC at the given instant.
    static std::chrono::minutes UtcOffset(TimePoint utc);
    static std::chrono::minutes UtcOffset() { return UtcOffset(UtcNow()); }

    // The local calendar date of an instant.
    static Days LocalDate(TimePoint utc);
    static Days Today() { return LocalDate(UtcNow()); }
    // The local date and clock reading of now as one time point (for display).
    static TimePoint LocalNow() { return UtcNow() + UtcOffset(); }
    // Time left until the next local midnight; never zero or less.
    static std::chrono::system_clock::duration UntilNextLocalMidnight();

    // A fixed clock in place of the system one (tests, benchmarks).
    static void Set(TimePoint utc, std::chrono::minutes offset);
    static void Advance(std::chrono::system_clock::duration by);
    static void UseSystemClock();

private:
    struct Fixed {
        TimePoint utc;
        std::chrono::minutes offset;
    };
    static std::optional<Fixed>& Override();
};

// Puts the system clock back when a test or benchmark ends.
class ScopedMetaClock {
public:
    ScopedMetaClock(MetaClock::TimePoint utc, std::chrono::minutes offset) {
        MetaClock::Set(utc, offset);
    }
    ~ScopedMetaClock() { MetaClock::UseSystemClock(); }
    ScopedMetaClock(const ScopedMetaClock&) = delete;
    ScopedMetaClock& operator=(const ScopedMetaClock&) = delete;
};

}  // namespace hearts
