/*
 * Sets the engine's target frame rate once, at initialization, and switches the screen sleep
 * timeout on request.
 */
#include "foundation/quality_manager.h"

#include "platform/engine/object_template.h"
#include "platform/engine/time.h"
#include "platform/io/application.h"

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

// True keeps the screen awake with NeverSleep; false hands the timeout back to the system setting.
void QualityManager::DisableSleepTimeout(bool disableSleepTimeout) {
    platform::Application::SetSleepTimeout(disableSleepTimeout ? NeverSleep : SystemSetting);
}

}  // namespace hearts
