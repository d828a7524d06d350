/*
 * Decides whether an interstitial is held back, from the player's segment and the time of the last
 * display. Both live in one LimitStore, which Store() reads from the preferences on first use and
 * hands out from memory afterwards. The interstitial-displayed event and new segment data each
 * change that store and call Save(), which writes the whole of it back as JSON.
 * IsInterstitialCapped only reads the store, so checking does not restart the cooldown.
 */
#include "services/ad_limits_manager.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "services/ad_manager.h"

namespace hearts {

using vantree::Json;
using Clock = std::chrono::system_clock;
using vantree::internal::UtcClock;

Json PlayerSegmentData::ToJson() const {
    return Json{{"level", level},
                {"isPaying", isPaying},
                {"userCreationDate", AdLimitsManager::FormatDate(userCreationDate)},
                {"iapt", iapt},
                {"segmentName", segmentName ? Json(*segmentName) : Json(nullptr)}};
}

// Missing fields, and a date or name that is not a string, keep the defaults set here. A date
// string that ParseDate cannot read throws, and Store() then drops the whole saved state.
PlayerSegmentData PlayerSegmentData::FromJson(const Json& j) {
    PlayerSegmentData d;
    d.level = j.value("level", 1);
    d.isPaying = j.value("isPaying", false);
    if (j.contains("userCreationDate") && j["userCreationDate"].is_string()) {
        d.userCreationDate = AdLimitsManager::ParseDate(j["userCreationDate"].get<std::string>())
                                 .value_or(d.userCreationDate);
    }
    d.iapt = j.value("iapt", 0.0);
    if (j.contains("segmentName") && j["segmentName"].is_string()) {
        d.segmentName = j["segmentName"].get<std::string>();
    }
    return d;
}

Json AdLimitsManager::LimitStore::ToJson() const {
    return Json{{"lastInterstitialDisplayDate", FormatDate(lastInterstitialDisplayDate)},
                {"playerSegmentData", playerSegmentData.ToJson()}};
}

// Unlike the segment's fields, both entries are required: at() throws when one is missing, and
// Store() falls back to a fresh store.
AdLimitsManager::LimitStore AdLimitsManager::LimitStore::FromJson(const Json& j) {
    LimitStore s;
    s.lastInterstitialDisplayDate =
        ParseDate(j.at("lastInterstitialDisplayDate").get<std::string>());
    s.playerSegmentData = PlayerSegmentData::FromJson(j.at("playerSegmentData"));
    return s;
}

std::string AdLimitsManager::FormatDate(std::optional<Clock::time_point> t) {
    if (!t) {
        return "0001-01-01T00:00:00";
    }
    // Rounding down rather than toward zero keeps the remainder non-negative for times before
    // 1970. A remainder of 0.25 s becomes 2500000 ticks of 100 ns and prints as .2500000.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(*t);
    const auto ticks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(*t - seconds).count() / 100;
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:07d}Z", seconds, ticks);
}

std::optional<Clock::time_point> AdLimitsManager::ParseDate(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) {
        throw std::invalid_argument("not a date: " + text);
    }
    // Years up to 1 stand for no date, the counterpart of what FormatDate writes for an empty
    // value.
    if (y <= 1) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const sys_days date{year{y} / month{static_cast<unsigned>(mo)} /
                        std::chrono::day{static_cast<unsigned>(d)}};
    auto t = Clock::time_point(date) + hours{h} + minutes{mi} + seconds{s};
    if (auto dot = text.find('.'); dot != std::string::npos) {
        std::string digits;
        for (std::size_t i = dot + 1;
             i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            digits += text[i];
        }
        // Padding and then cutting gives exactly seven digits, so the number counts units of 100
        // ns: "5" becomes 5000000, half a second, and digits past the seventh are dropped.
        digits = (digits + "0000000").substr(0, 7);
        t += duration_cast<Clock::duration>(nanoseconds{std::stoll(digits) * 100});
    }
    return t;
}

AdLimitsManager::AdLimitsManager(AdManager& adManager) : adManager_(adManager) {
    displayed_ = adManager.Events().OnInterstitialDisplayed.Add(
        [this] { Handle_OnInterstitialDisplayed(); });
}

const AdLimitsManager::LimitStore& AdLimitsManager::limitStore() {
    return Store();
}

// A missing, unparsable or incomplete preference yields a default store, which reaches the
// preferences only at the next Save().
AdLimitsManager::LimitStore& AdLimitsManager::Store() {
    if (limitStore_) {
        return *limitStore_;
    }
    const std::string text = platform::PlayerPrefs::GetString(LimitStoreKey);
    if (!text.empty()) {
        platform::Log::Info(fmt::format("[AdManager] Found stored LimitStore: {}", text));
        try {
            limitStore_ = LimitStore::FromJson(Json::parse(text));
        } catch (const std::exception& e) {
            platform::Log::Exception(fmt::format("AdLimitsManager: {}", e.what()));
        }
    }
    if (!limitStore_) {
        platform::Log::Info("[AdManager] Initialization LimitStore");
        limitStore_ = LimitStore{};
    }
    return *limitStore_;
}

// Level 4 reads index 3, 300 seconds; levels past the table's end keep its last value, so level 20
// gives 240.
int AdLimitsManager::GetCooldownForLevel() {
    const int level = Store().playerSegmentData.level;
    // Levels below 1 are treated as level 1: capped.
    const int index = std::clamp(level - 1, 0, static_cast<int>(cooldownTimers_.size()) - 1);
    const int cooldown = cooldownTimers_[static_cast<std::size_t>(index)];
    if (adManager_.debugMode) {
        platform::Log::Info(fmt::format("[AdManager] Cooldown {} for level {}", cooldown, level));
    }
    return cooldown;
}

// Starts from capped, so a paying player or a cooldown of 0 ends there. At level 2 the cooldown is
// 360: 100 seconds after a display is capped, 360 seconds is not. With no display yet, 1e18
// exceeds every cooldown in the table.
bool AdLimitsManager::IsInterstitialCapped(InterstitialPlacement) {
    bool capped = true;
    if (!Store().playerSegmentData.isPaying) {
        const int c = GetCooldownForLevel();
        if (c != 0) {
            const auto& last = Store().lastInterstitialDisplayDate;
            const double t =
                last ? std::chrono::duration<double>(UtcClock::Now() - *last).count() : 1e18;
            capped = t < c;
            if (adManager_.debugMode) {
                platform::Log::Info(fmt::format(
                    "[AdManager] Evaluated isCapped: {}; timeSinceLastDisplay: {}; coolDown: {}",
                    capped, t, c));
            }
        }
    }
    if (adManager_.debugMode) {
        platform::Log::Info(fmt::format("[AdManager] IsInterstitialCapped: {}", capped));
    }
    return capped;
}

// The segment is replaced whole, so a field the caller leaves unset goes back to its default.
void AdLimitsManager::SetPlayerSegmentData(const PlayerSegmentData& data) {
    if (adManager_.debugMode) {
        platform::Log::Info(
            fmt::format("[AdManager] SetPlayerSegmentData: {}", data.ToJson().dump()));
    }
    Store().playerSegmentData = data;
    Save();
}

void AdLimitsManager::Handle_OnInterstitialDisplayed() {
    Store().lastInterstitialDisplayDate = UtcClock::Now();
    Save();
}

void AdLimitsManager::Save() {
    platform::PlayerPrefs::SetString(LimitStoreKey, Store().ToJson().dump());
}

}  // namespace hearts
