/*
 * Gives the device a lasting cohort index per test name. GetInt returns the stored index while it
 * fits the given cohort list; otherwise it draws one, saves it and reports the start to
 * AnalyticsManager.
 */
#include "services/simple_ab_test_manager.h"

#include "foundation/debug_logger.h"
#include "platform/core/random.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "services/analytics_manager.h"

namespace hearts {

int SimpleABTestDebugSettings::GetCohortOverrideIndexForTest(const std::string& testKey) const {
    for (const auto& o : cohortOverrides) {
        if (o.TestName() == testKey) {
            return o.CohortIndex();
        }
    }
    return -1;
}

SimpleABTestDebugSettings& SimpleABTestManager::DebugSettings() {
    static SimpleABTestDebugSettings settings;
    return settings;
}

int SimpleABTestManager::GetInt(const std::string& testName,
                                const std::vector<std::string>& cohortNames) {
    if (cohortNames.empty()) {
        platform::Log::Error("ABTestManager: no cohorts for test: " + testName);
        return 0;
    }
    const std::string key = GetPrefsKey(testName);
    const int cohortCount = static_cast<int>(cohortNames.size());
    if (platform::PlayerPrefs::HasKey(key)) {
        // The fallback of -1 lies outside the valid range. With three cohorts a stored 0, 1 or 2
        // is kept, while a 3 left from a longer list is not.
        const int stored = platform::PlayerPrefs::GetInt(key, -1);
        if (stored >= 0 && stored < cohortCount) {
            return stored;
        }
        // A stored index this list cannot name is drawn again.
        platform::Log::Warning("ABTestManager: stored bucket out of range for test: " + testName);
    }
    const int index = platform::Random::Range(0, cohortCount);
    DebugLogger::LogFormat("ABTestManager: Assigning new bucket: '{0}' for test: {1}",
                           cohortNames[static_cast<std::size_t>(index)], testName);
    // Saved before the report, so later calls return from the stored branch above and do not
    // report the start again.
    platform::PlayerPrefs::SetInt(key, index);
    platform::PlayerPrefs::Save();
    AnalyticsManager::LogABTestStart(testName, cohortNames[static_cast<std::size_t>(index)]);
    return index;
}

}  // namespace hearts
