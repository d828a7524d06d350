#pragma once
// Local A/B tests: a uniform draw puts the device into one cohort of a named
// test, kept in the preferences for good and reported once.
#include <string>
#include <vector>

namespace hearts {

struct CohortOverride {
    std::string testName;
    int cohortIndex = 0;
    const std::string& TestName() const { return testName; }
    int CohortIndex() const { return cohortIndex; }
};

struct SimpleABTestDebugSettings {
    std::vector<CohortOverride> cohortOverrides;
    bool overwriteExistingCohorts = true;
    const std::vector<CohortOverride>& CohortOverrides() const { return cohortOverrides; }
    bool OverwriteExistingCohorts() const { return overwriteExistingCohorts; }
    // The first override for the test (exact name); -1 when none.
    int GetCohortOverrideIndexForTest(const std::string& testKey) const;
};

class SimpleABTestManager {
public:
    static std::string GetPrefsKey(const std::string& testName) { return "sabt." + testName; }
    // The device's cohort index; 0 (logged, nothing stored) for no cohorts.
    static int GetInt(const std::string& testName, const std::vector<std::string>& cohortNames);
    static bool GetBool(const std::string& testName, const std::vector<std::string>& cohortNames) {
        return GetInt(testName, cohortNames) == 1;
    }
    static SimpleABTestDebugSettings& DebugSettings();
};

}  // namespace hearts
