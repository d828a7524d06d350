#pragma once
// Frame rate and screen sleep.
#include "foundation/singleton.h"

namespace hearts {

class QualityManager : public Singleton<QualityManager> {
public:
    static constexpr int TargetFrameRate = 60;
    // The engine's sleep-timeout values.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    void Initialize() override;
    void DisableSleepTimeout(bool disableSleepTimeout);

    void LoadFields(platform::FieldReader& reader) override;

private:
    // Authored, and not read: the rate is the constant above.
    int targetFramerate_ = TargetFrameRate;
};

}  // namespace hearts
