#include "backend/backend_manager.h"

#include "ai/ai_data.h"

namespace hearts {

void BackendManager::Initialize() {
    if (Initialized()) {
        return;
    }
    Singleton::Initialize();
    // Until the hosted service is connected, the records arrive from the
    // packaged title data and a fresh player record.
    AIData::LoadInto(titleData_);
    UserAIData::LoadInto(userData_);
    SetInitialized(true);
}

}  // namespace hearts
