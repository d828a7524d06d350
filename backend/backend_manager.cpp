#include "backend/backend_manager.h"

namespace hearts {

void BackendManager::Initialize() {
    if (Initialized()) {
        return;
    }
    Singleton::Initialize();
    SetInitialized(true);
}

}  // namespace hearts
