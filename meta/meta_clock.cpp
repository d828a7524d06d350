/*
 * Gives the current instant, local dates and the time to local midnight, from the system clock or
 * from one process-wide fixed value. UtcNow and UtcOffset both check that value first, and the
 * date arithmetic builds on them, so Set switches them all together.
 */
#include "meta/meta_clock.h"

#include <ctime>

namespace hearts {

std::optional<MetaClock::Fixed>& MetaClock::Override() {
    static std::optional<Fixed> fixed;
    return fixed;
}

MetaClock::TimePoint MetaClock::UtcNow() {
    if (const auto& fixed = Override()) {
        return fixed->utc;
    }
    return std::chrono::system_clock::now();
}

std::chrono::minutes MetaClock::UtcOffset(TimePoint utc) {
    if (const auto& fixed = Override()) {
        return fixed->offset;
    }
    const std::time_t t = std::chrono::system_clock::to_time_t(utc);
    std::tm local{};
    localtime_r(&t, &local);
    return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::seconds(local.tm_gmtoff));
}

MetaClock::Days MetaClock::LocalDate(TimePoint utc) {
    // Shifting before flooring gives the local day: 23:30 UTC at +60 minutes falls on the next
    // date.
    return std::chrono::floor<std::chrono::days>(utc + UtcOffset(utc));
}

std::chrono::system_clock::duration MetaClock::UntilNextLocalMidnight() {
    const auto now = UtcNow();
    const auto local = now + UtcOffset(now);
    const auto midnight = std::chrono::floor<std::chrono::days>(local) + std::chrono::days(1);
    const auto left = midnight - local;
    return left > std::chrono::system_clock::duration::zero() ? left : std::chrono::days(1);
}

void MetaClock::Set(TimePoint utc, std::chrono::minutes offset) {
    Override() = Fixed{utc, offset};
}

void MetaClock::Advance(std::chrono::system_clock::duration by) {
    // While the system clock is in use there is nothing to move, so the call does nothing.
    if (auto& fixed = Override()) {
        fixed->utc += by;
    }
}

void MetaClock::UseSystemClock() {
    Override().reset();
}

}  // namespace hearts
