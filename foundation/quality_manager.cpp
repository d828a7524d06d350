#include "foundation/quality_manager.h"

#include "platform/application.h"
#include "platform/object_template.h"
#include "platform/time.h"

namespace hearts {

void QualityManager::LoadFields(platform::FieldReader& reader) {
    reader.Field("targetFramerate", targetFramerate_);
}

void QualityManager::Initialize() {
    if (Initialized()) {
        return;
    }
    Singleton::Initialize();
    platform::Time::SetTargetFrameRate(TargetFrameRate);
    SetInitialized(true);
}

void QualityManager::DisableSleepTimeout(bool disableSleepTimeout) {
    platform::Application::SetSleepTimeout(disableSleepTimeout ? NeverSleep : SystemSetting);
}

}  // namespace hearts
